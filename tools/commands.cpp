/*
 * Carries out the commands of the station program, from single measurements to continuous
 * monitoring, connecting and status. A command gets the shared context and the parsed arguments,
 * does its work through the library or a helper module, and writes either JSON lines or plain text
 * to standard output; its return value is the program's exit status. Progress goes to standard
 * error and is wiped before results are printed. The only state kept outside a call is the
 * interrupt flag, which the signal handler sets and the monitoring loop reads between rounds.
 */
#include "commands.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "chart.h"
#include "exit_status.h"
#include "measure.h"
#include "status.h"
#include "verdict.h"

namespace station {

namespace {

using Json = nlohmann::ordered_json;

// Text from the command line or the system need not be UTF-8 (a network name in the ANSI code
// page on Windows): such bytes become U+FFFD rather than ending the program.
void Emit(const Json &object)
{
    // An indent of -1 keeps the object on one line, so that a reader can take the output line by
    // line. The flush hands each object on at once, even into a pipe.
    std::fputs((object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Say(const std::string &line)
{
    // Written and flushed as a whole line, so that a reader behind a pipe sees each reading when
    // it is made.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// One line on standard error while the library works, cleared when it returns.
class ProgressLine {
public:
    // The carriage return goes back to the start of the line and the escape sequence clears what
    // follows the text, so a shorter text leaves nothing of a longer one. No newline is written,
    // because the destructor has to find the same line.
    ProgressLine(bool shown, const std::string &text) : shown_(shown)
    {
        if (shown_) {
            std::fprintf(stderr, "\r%s...\x1b[K", text.c_str());
            std::fflush(stderr);
        }
    }
    // Runs at the end of the enclosing scope, so callers that print afterwards keep the object in
    // a block of its own or in a function that returns first.
    ~ProgressLine()
    {
        if (shown_) {
            std::fputs("\r\x1b[K", stderr);
            std::fflush(stderr);
        }
    }
    // A copy would wipe the line a second time, perhaps when other text stands there.
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

private:
    bool shown_;
};

// The progress line is gone by the time the caller has the reading, so the caller may print
// straight away.
Reading MeasureShowing(const Context &context, int antenna)
{
    ProgressLine progress(context.progress, "measuring antenna " + std::to_string(antenna));
    return Measure(context.library, antenna);
}

// Gives null without an adapter, so that a missing reading cannot be taken for a measured number.
Json DbmOrNull(const Reading &reading)
{
    return reading.found ? Json(reading.dbm) : Json(nullptr);
}

// The fields that the rssi and monitor commands have in common for one antenna.
Json AntennaReading(const Reading &reading)
{
    return Json{{"antenna", reading.antenna}, {"adapter_found", reading.found}, {"rssi_dbm", DbmOrNull(reading)}};
}

template <typename T>
Json ValueOrNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Atomic because the handler can run at any moment, and on Windows it runs on a thread of its own.
std::atomic<bool> interrupted{false};

// Does no more than set the flag, as little else is permitted in a signal handler.
extern "C" void OnInterrupt(int)
{
    interrupted = true;
}

// While it lives, Ctrl-C only asks the loop to stop after the measurement under way.
class InterruptRequest {
public:
    InterruptRequest()
    {
        // Cleared before the handler is installed; in the other order a Ctrl-C arriving between
        // the two steps would be lost.
        interrupted = false;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    // Puts back the handler that was there before, so Ctrl-C has its former effect again after the
    // loop.
    ~InterruptRequest() { std::signal(SIGINT, previous_); }
    InterruptRequest(const InterruptRequest &) = delete;
    InterruptRequest &operator=(const InterruptRequest &) = delete;

private:
    void (*previous_)(int) = nullptr;
};

} // namespace

// Reports each antenna as soon as it is measured. One reading without an adapter makes the whole
// command return ExitNoAdapter, but the remaining antennas are still measured and shown.
int RunRssi(const Context &context, const Arguments &arguments)
{
    bool allFound = true;
    for (const int antenna : AntennasOf(arguments.antenna)) {
        const Reading reading = MeasureShowing(context, antenna);
        allFound = allFound && reading.found;
        if (context.json) {
            Json object{{"command", "rssi"}};
            object.update(AntennaReading(reading));
            Emit(object);
        } else {
            Say(Describe(reading));
        }
    }
    return allFound ? ExitSuccess : ExitNoAdapter;
}

// Judges antennas 0 and 1 against the limits given. The order is fixed: begin the record, get the
// readings, judge, commit the record, then show the outcome.
int RunCheck(const Context &context, const Arguments &arguments)
{
    log::CheckLog record;
    // Begin comes before the measurements, so a record that is refused ends the command before any
    // time is spent on them. A value other than 0 is passed on as the exit status.
    if (const int refused = record.Begin(arguments.record, context.library); refused != 0)
        return refused;
    // Readings that came with the arguments are used in place of new ones; the judging and the
    // record are the same for both.
    const Reading antenna0 = arguments.measured ? (*arguments.measured)[0] : MeasureShowing(context, 0);
    const Reading antenna1 = arguments.measured ? (*arguments.measured)[1] : MeasureShowing(context, 1);
    const Verdict verdict = Judge(antenna0, antenna1, arguments.minDbm, arguments.maxImbalanceDb);
    log::Limits limits;
    limits.minDbm = arguments.minDbm;
    limits.maxImbalanceDb = arguments.maxImbalanceDb;
    // What is shown is in the log: the record is committed first.
    if (const int failed = record.Finish(antenna0, antenna1, verdict, limits); failed != 0)
        return failed;
    if (context.json) {
        Json antennas = Json::array();
        // The list stays empty without an adapter, since there are no levels to show.
        if (verdict.adapterFound) {
            for (const Reading *reading : {&antenna0, &antenna1})
                antennas.push_back(Json{{"antenna", reading->antenna}, {"rssi_dbm", reading->dbm}});
        }
        Json reasons = Json::array();
        for (const Reason &reason : verdict.reasons) {
            Json object{{"code", reason.code}};
            // The extra fields depend on the code: "below_min" names the antenna and the
            // shortfall, "imbalance" gives the difference, and other codes carry only their text.
            if (reason.code == "below_min")
                object.update(Json{{"antenna", reason.antenna}, {"by_db", reason.byDb}});
            if (reason.code == "imbalance")
                object["imbalance_db"] = reason.imbalanceDb;
            object["text"] = reason.text;
            reasons.push_back(object);
        }
        Json object{{"command", "check"},
                    {"adapter_found", verdict.adapterFound},
                    {"pass", verdict.pass},
                    {"min_dbm", arguments.minDbm},
                    {"max_imbalance_db", ValueOrNull(arguments.maxImbalanceDb)},
                    {"antennas", antennas},
                    {"imbalance_db", ValueOrNull(verdict.imbalanceDb)},
                    {"reasons", reasons}};
        // The key is present only if the check was logged, so a reader must not count on it.
        if (record.Logged())
            object["record"] = record.Json();
        Emit(object);
    } else {
        if (verdict.adapterFound) {
            Say(Describe(antenna0));
            Say(Describe(antenna1));
        }
        if (verdict.pass)
            Say("PASS");
        for (const Reason &reason : verdict.reasons)
            Say("FAIL: " + reason.text);
        if (record.Logged())
            Say(record.Line());
    }
    // Tested before the verdict, so that the exit status tells a check that could not measure from
    // one that measured and failed.
    if (!verdict.adapterFound)
        return ExitNoAdapter;
    return verdict.pass ? ExitSuccess : ExitFail;
}

// Measures round after round until the count is reached or Ctrl-C is pressed; without a count only
// Ctrl-C stops it. The exit status speaks of the last round alone, so an adapter missing for a
// while does not spoil a run that ends with it present.
int RunMonitor(const Context &context, const Arguments &arguments)
{
    const std::vector<int> antennas = AntennasOf(arguments.antenna);
    const InterruptRequest stopAtCtrlC;
    std::ofstream csv;
    if (!arguments.csv.empty()) {
        // Opened before the first measurement, so that a path that cannot be written ends the
        // command at once. An existing file is emptied.
        csv.open(arguments.csv, std::ios::trunc);
        if (!csv) {
            std::fprintf(stderr, "quentar: monitor: cannot write %s\n", arguments.csv.c_str());
            return ExitUsage;
        }
        // Fifteen significant digits, not the stream's six: a run of days keeps its milliseconds.
        csv.precision(std::numeric_limits<double>::digits10);
        // For antennas 0 and 1 the header is "elapsed_s,antenna_0_dbm,antenna_1_dbm"; the rows
        // below follow the same order.
        csv << "elapsed_s";
        for (const int antenna : antennas)
            csv << ",antenna_" << antenna << "_dbm";
        csv << "\n" << std::flush;
    }
    // The chart is redrawn in place, which only a terminal can show; a pipe or a file gets one
    // plain line for each round.
    const bool chart = !context.json && IsTerminal(stdout);
    ChartState state = NewChart(antennas);
    // The number of chart lines now on the screen, which Redraw is given along with the new ones.
    // It is 0 until the first chart is drawn.
    std::size_t drawn = 0;
    bool lastFound = true;

    const double start = NowSeconds();
    // The flag is looked at between rounds, so a round under way is finished and reported in full.
    // Counting starts at 1: a count of 3 gives rounds 1, 2 and 3.
    for (unsigned index = 1; !interrupted && (!arguments.count || index <= *arguments.count); ++index) {
        std::vector<Reading> readings;
        // On a terminal the progress line stands below the chart, where the cursor waits.
        for (const int antenna : antennas)
            readings.push_back(MeasureShowing(context, antenna));
        // Taken after the round's measurements, so it includes their duration. Rounded to whole
        // milliseconds: 12.34567 becomes 12345.67, then 12346, then 12.346.
        const double elapsed = std::round((NowSeconds() - start) * 1000.0) / 1000.0;
        lastFound = true;
        for (const Reading &reading : readings)
            lastFound = lastFound && reading.found;

        if (csv.is_open()) {
            // A reading without an adapter leaves its field empty but keeps its comma, so the
            // columns stay in place. The flush after each row keeps the rows so far if the program
            // is ended abruptly.
            csv << elapsed;
            for (const Reading &reading : readings)
                csv << "," << (reading.found ? std::to_string(reading.dbm) : std::string());
            csv << "\n" << std::flush;
        }
        if (context.json) {
            Json list = Json::array();
            for (const Reading &reading : readings)
                list.push_back(AntennaReading(reading));
            Emit(Json{{"command", "monitor"}, {"index", index}, {"elapsed_s", elapsed}, {"antennas", list}});
        } else if (chart) {
            AddReadings(&state, readings, elapsed);
            const std::vector<std::string> lines = RenderChart(state);
            std::fputs(Redraw(lines, drawn).c_str(), stdout);
            std::fflush(stdout);
            drawn = lines.size();
        } else {
            char head[48];
            // Round 3 at 12.346 seconds begins "3 12.35 s"; the readings follow on the same line.
            std::snprintf(head, sizeof head, "%u %.2f s", index, elapsed);
            std::string line = head;
            for (const Reading &reading : readings)
                line += "  " + Describe(reading);
            Say(line);
        }
    }
    return lastFound ? ExitSuccess : ExitNoAdapter;
}

int RunConnect(const Context &context, const Arguments &arguments)
{
    int returned = 0;
    {
        // The library's own progress lines are on standard output; on a terminal they are progress enough.
        ProgressLine progress(context.progress && !IsTerminal(stdout), "connecting to " + arguments.network);
        // With JSON, what the library prints goes to standard error during the call, so that
        // standard output holds nothing but the object. The block must close before Emit, or the
        // object would be sent aside as well.
        std::optional<StdoutToStderr> aside;
        if (context.json)
            aside.emplace();
        returned = context.library.Wlan_Connect(arguments.network.c_str());
    }
    // Only 1 counts as connected. JSON also carries the raw value, so that other results remain
    // distinguishable.
    const bool connected = returned == 1;
    if (context.json)
        Emit(Json{{"command", "connect"}, {"network", arguments.network}, {"connected", connected}, {"returned", returned}});
    else
        Say(connected ? "connected to " + arguments.network
                      : "not connected to " + arguments.network + " after three attempts");
    return connected ? ExitSuccess : ExitFail;
}

// Says that the request was made, not that the connection has ended. The library's return value
// appears only in the JSON and does not affect the exit status.
int RunDisconnect(const Context &context, const Arguments &)
{
    int returned = 0;
    {
        ProgressLine progress(context.progress && !IsTerminal(stdout), "disconnecting");
        std::optional<StdoutToStderr> aside;
        if (context.json)
            aside.emplace();
        returned = context.library.Wlan_Disconnect();
    }
    if (context.json)
        Emit(Json{{"command", "disconnect"}, {"returned", returned}});
    else
        Say("disconnect requested");
    return ExitSuccess;
}

// Gathers everything in one survey before printing, so both forms of output describe the same
// moment. `chosen` is an index into `devices` and is empty when there is no adapter to use.
int RunStatus(const Context &context, const Arguments &)
{
    StatusReport report;
    {
        ProgressLine progress(context.progress, "looking for adapters and interfaces");
        report = Survey();
    }
    if (context.json) {
        Json devices = Json::array();
        for (const ListedDevice &device : report.devices)
            devices.push_back(Json{{"name", device.name},
                                   {"device_id", device.deviceId},
                                   {"supported", device.supported},
                                   {"chosen", device.chosen},
                                   {"opens", device.opens}});
        // Stays null when no device was chosen, so the key is there in either case.
        Json adapter = nullptr;
        if (report.chosen) {
            const ListedDevice &chosen = report.devices[*report.chosen];
            adapter = Json{{"device_id", chosen.deviceId}, {"name", chosen.name}, {"opens", chosen.opens}};
        }
        Json interfaces = Json::array();
        for (const InterfaceReport &entry : report.interfaces)
            interfaces.push_back(
                Json{{"guid", entry.guid}, {"description", entry.description}, {"state", StateName(entry.state)}});
        Emit(Json{{"command", "status"},
                  {"device_list_read", report.deviceListRead},
                  {"devices", devices},
                  {"adapter", adapter},
                  {"interfaces", interfaces},
                  {"wlan_error", ValueOrNull(report.wlanError)}});
    } else {
        char id[16];
        // A list that could not be read is told apart from one that was read and is empty.
        if (!report.deviceListRead)
            Say("devices of vendor 0x168C: the device list cannot be read");
        else if (report.devices.empty())
            Say("devices of vendor 0x168C: none listed");
        else
            Say("devices of vendor 0x168C:");
        for (const ListedDevice &device : report.devices) {
            std::snprintf(id, sizeof id, "0x%04X", device.deviceId);
            // The two texts of each pair are equally wide, so the device names line up. The id has
            // at least four digits for the same reason: 0x1C is shown as 0x001C.
            Say(std::string("  ") + id + (device.supported ? " supported  " : " not served ") +
                (device.opens ? "opens         " : "does not open ") + (device.chosen ? "<- measured  " : "             ") +
                device.name);
        }
        if (report.chosen) {
            std::snprintf(id, sizeof id, "0x%04X", report.devices[*report.chosen].deviceId);
            Say(std::string("adapter: device ") + id + ", " + report.devices[*report.chosen].name);
        } else {
            Say("adapter: none that opens");
        }
        if (report.wlanError)
            Say("wireless interfaces: the wireless LAN service cannot be asked (error " +
                std::to_string(*report.wlanError) + ")");
        else
            Say(report.interfaces.empty() ? "wireless interfaces: none listed" : "wireless interfaces:");
        for (const InterfaceReport &entry : report.interfaces)
            Say("  " + entry.guid + "  " + StateName(entry.state) + "  " + entry.description);
    }
    // Depends on the adapter alone: an error from the wireless LAN service is reported above but
    // does not change the exit status.
    return report.chosen ? ExitSuccess : ExitNoAdapter;
}

int RunLog(const Context &context, const Arguments &arguments)
{
    // Hands on only the output form and the log's own arguments; the library is not called here.
    return log::RunLog(context.json, arguments.logging);
}

int RunReport(const Context &context, const Arguments &arguments)
{
    // Like the log command, needs no adapter here; the exit status comes from the report module.
    return report::RunReport(context.json, arguments.report);
}

} // namespace station
