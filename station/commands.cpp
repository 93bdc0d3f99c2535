/*
 * Carries out the station's commands. Most of them gather all they need first, under a progress
 * line that is erased when its scope ends, and only then write the result through Emit as JSON or
 * through Say as text. RunCheck relies on PrepareCheck having resolved the limits beforehand, and
 * commits its record before it shows a verdict. RunMonitor repeats its round until the count is
 * reached, a write fails or the SIGINT handler sets the shared flag. The log and report commands
 * are handed on to their own modules.
 */
#include "station/commands.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "station/chart.h"
#include "station/connect_outcome.h"
#include "station/exit_status.h"
#include "station/limits_file.h"
#include "station/measure.h"
#include "station/probe.h"
#include "station/output.h"
#include "station/status.h"
#include "station/verdict.h"

namespace station {

namespace {

using Json = nlohmann::ordered_json;

// Text from the command line or the system need not be UTF-8 (a network name in the ANSI code
// page on Windows): such bytes become U+FFFD rather than ending the program.
void Emit(const Json &object)
{
    // An indent of -1 keeps the object on a single line, so a reader of the monitor's output can
    // take one object per line.
    Write(stdout, object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

void Say(const std::string &line)
{
    Write(stdout, line + "\n");
}

// One line on standard error while the library works, cleared when it returns.
class ProgressLine {
public:
    // The carriage return goes back to the start of the line and the escape sequence clears what
    // an earlier, longer text left behind. No newline is written, so the destructor can still
    // erase the line.
    ProgressLine(bool shown, const std::string &text) : shown_(shown)
    {
        if (shown_)
            Write(stderr, "\r" + text + "...\x1b[K");
    }
    ~ProgressLine()
    {
        if (shown_)
            Write(stderr, "\r\x1b[K");
    }
    // A copy would erase the line a second time, perhaps over output written since.
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

private:
    bool shown_;
};

// The reading is complete before `progress` is destroyed, and the line is erased before the caller
// gets the reading to print.
Reading MeasureShowing(const Context &context, int antenna)
{
    ProgressLine progress(context.progress, "measuring antenna " + std::to_string(antenna));
    return Measure(context.library, antenna);
}

// A level counts only when an adapter was found; null keeps a leftover number from passing for a
// measurement.
Json DbmOrNull(const Reading &reading)
{
    return reading.found ? Json(reading.dbm) : Json(nullptr);
}

Json AntennaReading(const Reading &reading)
{
    return Json{{"antenna", reading.antenna}, {"adapter_found", reading.found}, {"rssi_dbm", DbmOrNull(reading)}};
}

// An absent value becomes null, which stays distinct from a real 0.
template <typename T>
Json ValueOrNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Shared by the signal handler, which sets it, and the loop of RunMonitor, which reads it between
// rounds. It is atomic because the handler can run at any moment.
std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int)
{
    interrupted = true;
}

// While it lives, Ctrl-C only asks the loop to stop after the measurement under way.
class InterruptRequest {
public:
    InterruptRequest()
    {
        // Cleared before the handler is installed: in the other order a Ctrl-C arriving between
        // the two lines would be lost.
        interrupted = false;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    // Puts back the handler that was there before, so that after the monitor Ctrl-C acts as it
    // did.
    ~InterruptRequest() { std::signal(SIGINT, previous_); }
    InterruptRequest(const InterruptRequest &) = delete;
    InterruptRequest &operator=(const InterruptRequest &) = delete;

private:
    void (*previous_)(int) = nullptr;
};

} // namespace

int RunRssi(const Context &context, const Arguments &arguments)
{
    bool allFound = true;
    for (const int antenna : AntennasOf(arguments.antenna)) {
        const Reading reading = MeasureShowing(context, antenna);
        // One miss settles the exit status, but the loop goes on, so the other antenna is still
        // measured and shown.
        allFound = allFound && reading.found;
        if (context.json) {
            Json object{{"command", "rssi"}};
            // The ordered JSON type keeps keys as they are added, so "command" stays in front of
            // the antenna's own keys.
            object.update(AntennaReading(reading));
            Emit(object);
        } else {
            Say(Describe(reading));
        }
    }
    return allFound ? ExitSuccess : ExitNoAdapter;
}

namespace {

// Eight digits with leading zeros: 255 gives "0x000000FF". That is ten characters and the
// terminator, within the buffer of 16.
std::string HexOid(std::uint32_t oid)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", oid);
    return text;
}

ProbeReport ProbeShowing(const Context &context)
{
    ProgressLine progress(context.progress, "asking the adapter's driver");
    return ProbeDriver();
}

// A level given by --readings ("none": the host found no adapter).
Reading Given(int antenna, const std::string &text)
{
    // "-67" gives a found reading of -67 dBm. "none" gives one that is not found, and its level is
    // left as it was initialised.
    Reading reading;
    reading.antenna = antenna;
    reading.found = text != "none";
    if (reading.found)
        std::from_chars(text.data(), text.data() + text.size(), reading.dbm);
    return reading;
}

// Keys appear only where they mean something: a negative antenna or an OID of 0 stands for none. A
// level 3 dB under the minimum on antenna 1 gives code "below_min", antenna 1, by_db 3 and the
// text.
Json ReasonObject(const Reason &reason)
{
    Json object{{"code", reason.code}};
    if (reason.antenna >= 0)
        object["antenna"] = reason.antenna;
    if (reason.code == "below_min" || reason.code == "above_max")
        object["by_db"] = reason.byDb;
    if (reason.code == "imbalance")
        object["imbalance_db"] = reason.imbalanceDb;
    if (reason.oid != 0)
        object["oid"] = HexOid(reason.oid);
    if (reason.code == "signal_answer_size")
        object.update(Json{{"bytes", reason.bytes}, {"expected_bytes", reason.expectedBytes}});
    object["text"] = reason.text;
    return object;
}

} // namespace

// Builds `resolved` in layers: the values already there, then the file's, then the options'. A
// refusal can leave `resolved` partly changed, so the arguments are not to be used after a false
// result.
bool PrepareCheck(Arguments *arguments, std::string *why)
{
    Limits &limits = arguments->resolved;
    if (!arguments->limits.empty()) {
        // Filled only when a file was named; RunCheck later takes its presence as the sign to show
        // the file's path and hash.
        arguments->limitsFile.emplace();
        if (!ReadLimitsFile(arguments->limits, &limits, &*arguments->limitsFile, why))
            return false;
    }
    // An option given here stands for both antennas, over the file's values for either.
    if (arguments->minDbm) {
        // If the file gives antenna 1 a minimum of -70 and the option says -65, the -70 is dropped
        // and -65 is the only minimum left.
        limits.minDbm = arguments->minDbm;
        for (AntennaLimits &own : limits.antennas)
            own.minDbm.reset();
    }
    if (arguments->maxDbm) {
        limits.maxDbm = arguments->maxDbm;
        for (AntennaLimits &own : limits.antennas)
            own.maxDbm.reset();
    }
    if (arguments->maxImbalanceDb)
        limits.maxImbalanceDb = arguments->maxImbalanceDb;
    // The plausible bounds are plain values, not optional ones, so without an option the value
    // already in `limits` stays in force.
    limits.plausibleMinDbm = arguments->plausibleMinDbm.value_or(limits.plausibleMinDbm);
    limits.plausibleMaxDbm = arguments->plausibleMaxDbm.value_or(limits.plausibleMaxDbm);
    // Checked last, on the merged values: a minimum from an option and a maximum from the file
    // meet only here, though each may be fine alone.
    return ConsistentLimits(limits, why);
}

int RunCheck(const Context &context, const Arguments &arguments)
{
    log::CheckLog record;
    // Begins the record before the driver is asked or an antenna measured. A nonzero result is at
    // once the command's exit status.
    if (const int refused = record.Begin(arguments.record, context.library); refused != 0)
        return refused;
    const Limits &limits = arguments.resolved;
    const std::optional<LimitsFile> &file = arguments.limitsFile;
    // Both entries are read by index, so a list that is not empty must hold two. With "-60" and
    // "none", antenna 0 is judged at -60, antenna 1 as finding no adapter, and the driver is still
    // asked.
    const bool given = !arguments.readings.empty();
    // Readings of no adapter are judged so whatever the driver would say: nothing to ask it.
    const bool noneFound = given && arguments.readings[0] == "none" && arguments.readings[1] == "none";
    const ProbeReport probe = noneFound ? ProbeReport{} : ProbeShowing(context);
    const Reading antenna0 = given ? Given(0, arguments.readings[0]) : MeasureShowing(context, 0);
    const Reading antenna1 = given ? Given(1, arguments.readings[1]) : MeasureShowing(context, 1);
    const Verdict verdict = Judge(probe, antenna0, antenna1, limits);
    // Taken from the verdict, not from the two readings, so that the output agrees with what was
    // judged.
    const bool found = verdict.outcome != Outcome::NoAdapter;
    // What is shown is in the log: the record is committed first.
    if (const int failed = record.Finish(antenna0, antenna1, verdict, limits, file); failed != 0)
        return failed;
    if (context.json) {
        Json antennas = Json::array();
        // Without an adapter the list stays empty instead of holding entries with no level.
        if (found) {
            for (const Reading *reading : {&antenna0, &antenna1}) {
                // These are the limits for this one antenna. The min_dbm and max_dbm of the outer
                // object are the shared ones, and the two can differ when the file sets an
                // antenna's own.
                const AntennaLimits own = limits.Of(reading->antenna);
                antennas.push_back(Json{{"antenna", reading->antenna},
                                        {"rssi_dbm", reading->dbm},
                                        {"min_dbm", ValueOrNull(own.minDbm)},
                                        {"max_dbm", ValueOrNull(own.maxDbm)}});
            }
        }
        Json reasons = Json::array();
        for (const Reason &reason : verdict.reasons)
            reasons.push_back(ReasonObject(reason));
        Json limitsFile = nullptr;
        if (file)
            limitsFile = Json{{"path", file->path}, {"sha256", file->sha256}};
        Json object{{"command", "check"},
                    {"verdict", OutcomeName(verdict.outcome)},
                    {"adapter_found", found},
                    {"pass", verdict.outcome == Outcome::Pass},
                    {"min_dbm", ValueOrNull(limits.minDbm)},
                    {"max_dbm", ValueOrNull(limits.maxDbm)},
                    {"max_imbalance_db", ValueOrNull(limits.maxImbalanceDb)},
                    {"plausible_min_dbm", limits.plausibleMinDbm},
                    {"plausible_max_dbm", limits.plausibleMaxDbm},
                    {"limits_file", limitsFile},
                    {"antennas", antennas},
                    {"imbalance_db", ValueOrNull(verdict.imbalanceDb)},
                    {"reasons", reasons}};
        // The other keys of the object are present in each result, null where there is no value;
        // "record" is there only when the check was logged.
        if (record.Logged())
            object["record"] = record.Json();
        Emit(object);
    } else {
        if (found) {
            Say(Describe(antenna0));
            Say(Describe(antenna1));
        }
        if (file)
            Say("limits: " + file->path + ", SHA-256 " + file->sha256);
        // Only a pass has a line of its own; another outcome shows through the words in front of
        // its reasons.
        if (verdict.outcome == Outcome::Pass)
            Say("PASS");
        for (const Reason &reason : verdict.reasons)
            Say(std::string(OutcomeWord(reason.outcome)) + ": " + reason.text);
        if (record.Logged())
            Say(record.Line());
    }
    return ExitStatusOf(verdict.outcome);
}

int RunDiagnose(const Context &context, const Arguments &)
{
    ProbeReport probe;
    StatusReport survey;
    {
        // The inner block ends the progress line before the report is written, so the two do not
        // mix on a terminal.
        ProgressLine progress(context.progress, "asking the adapter's driver");
        survey = SurveyAdapters();
        probe = ProbeDriver();
    }
    // The name comes from the survey, the device number from the probe. The name stays empty when
    // the survey chose no device.
    std::string name;
    if (survey.chosen)
        name = survey.devices[*survey.chosen].name;
    std::string code;
    const std::string conclusion = Conclusion(probe, &code);
    // A missing adapter is decided first, as there is nothing to judge without one. With an
    // adapter, a single reason from the probe is enough for ExitInvalid.
    const int status = !probe.adapter ? ExitNoAdapter : ProbeReasons(probe).empty() ? ExitSuccess : ExitInvalid;
    if (context.json) {
        Json adapter = nullptr;
        if (probe.adapter)
            adapter = Json{{"device_id", probe.adapter->deviceId}, {"name", name}};
        Json requests = Json::array();
        for (const ProbeRequest &request : probe.requests) {
            Json object{{"request", request.selection ? "select_antenna" : "query"},
                        {"oid", HexOid(request.oid)},
                        {"selection", request.selected != 0 ? Json(request.selected) : Json(nullptr)},
                        {"accepted", request.accepted}};
            // Selecting an antenna returns no data, so its entry has no byte counts or values.
            if (!request.selection)
                object.update(Json{{"bytes", request.bytes},
                                   {"expected_bytes", request.expectedBytes},
                                   {"values", request.values}});
            requests.push_back(object);
        }
        Emit(Json{{"command", "diagnose"},
                  {"device_list_read", survey.deviceListRead},
                  {"adapter", adapter},
                  {"requests", requests},
                  {"conclusion", Json{{"code", code}, {"text", conclusion}}}});
    } else {
        char id[16];
        if (probe.adapter) {
            std::snprintf(id, sizeof id, "0x%04X", probe.adapter->deviceId);
            Say(std::string("adapter: device ") + id + ", " + name);
        } else {
            // Keeps apart a list that was read but offers nothing to open and a list that could
            // not be read at all.
            Say(survey.deviceListRead ? "adapter: none that opens" : "adapter: the device list cannot be read");
        }
        for (const ProbeRequest &request : probe.requests) {
            if (request.selection) {
                Say("select antenna value " + std::to_string(request.selected) + " (OID " + HexOid(request.oid) +
                    "): " + (request.accepted ? "accepted" : "refused"));
                continue;
            }
            std::string line = "query OID " + HexOid(request.oid);
            if (request.selected != 0)
                line += " after selecting value " + std::to_string(request.selected);
            line += request.accepted ? ": accepted, " : ": failed, ";
            line += std::to_string(request.bytes) + " of " + std::to_string(request.expectedBytes) + " bytes, ";
            // Two values are shown as a pair of chains; in the other case the first is read, so a
            // query must carry at least one value.
            line += request.values.size() == 2 ? "chains " + std::to_string(request.values[0]) + " and " +
                                                     std::to_string(request.values[1])
                                               : "value " + std::to_string(request.values[0]);
            Say(line);
        }
        Say("conclusion: " + conclusion);
    }
    return status;
}

int RunMonitor(const Context &context, const Arguments &arguments)
{
    const std::vector<int> antennas = AntennasOf(arguments.antenna);
    // Lives until the function returns, so a Ctrl-C during the setup below already counts and no
    // round is started.
    const InterruptRequest stopAtCtrlC;
    std::ofstream csv;
    if (!arguments.csv.empty()) {
        // An existing file is emptied. If it cannot be opened, the run ends here, before any
        // measurement.
        csv.open(arguments.csv, std::ios::trunc);
        if (!csv) {
            Complain("monitor: cannot write " + arguments.csv);
            return ExitUsage;
        }
        // Fifteen significant digits, not the stream's six: a run of days keeps its milliseconds.
        csv.precision(std::numeric_limits<double>::digits10);
        // For antennas 0 and 1 the header is "elapsed_s,antenna_0_dbm,antenna_1_dbm"; the rows
        // below follow the same order.
        csv << "elapsed_s";
        for (const int antenna : antennas)
            csv << ",antenna_" << antenna << "_dbm";
        // The flush pushes the text out now, so that a write error shows in the stream's state at
        // the test that follows.
        csv << "\n" << std::flush;
        if (!csv)
            NoteWriteFailure(arguments.csv, errno);
    }
    // The chart redraws itself, which only a terminal can show; output sent to a file or a pipe
    // gets plain lines.
    const bool chart = !context.json && IsTerminal(stdout);
    ChartState state = NewChart(antennas);
    // The height of the chart last drawn, which Redraw needs to go over it. It is 0 at first, when
    // there is nothing to replace.
    std::size_t drawn = 0;
    // Describes the latest round only. It stays true when no round runs, as with a count of 0, and
    // the command then returns ExitSuccess.
    bool lastFound = true;

    const double start = NowSeconds();
    // The first write that fails ends the run: nobody would see the rest.
    for (unsigned index = 1; !interrupted && !WritesFailed() && (!arguments.count || index <= *arguments.count);
         ++index) {
        // The whole round is measured before any of it is written, so the CSV row and the shown
        // result carry the same readings and one time.
        std::vector<Reading> readings;
        // On a terminal the progress line stands below the chart, where the cursor waits.
        for (const int antenna : antennas)
            readings.push_back(MeasureShowing(context, antenna));
        // Taken after the measurements and rounded to milliseconds: 1.23456 becomes 1234.56, then
        // 1235, then 1.235.
        const double elapsed = std::round((NowSeconds() - start) * 1000.0) / 1000.0;
        // Reset in each round: an adapter that was missing earlier but answers in the last round
        // still gives ExitSuccess.
        lastFound = true;
        for (const Reading &reading : readings)
            lastFound = lastFound && reading.found;

        if (csv.is_open()) {
            // A reading without an adapter leaves its cell empty, so the columns keep their
            // places: "12.5,-60," when antenna 1 has none.
            csv << elapsed;
            for (const Reading &reading : readings)
                csv << "," << (reading.found ? std::to_string(reading.dbm) : std::string());
            csv << "\n" << std::flush;
            if (!csv)
                NoteWriteFailure(arguments.csv, errno);
        }
        if (context.json) {
            Json list = Json::array();
            for (const Reading &reading : readings)
                list.push_back(AntennaReading(reading));
            Emit(Json{{"command", "monitor"}, {"index", index}, {"elapsed_s", elapsed}, {"antennas", list}});
        } else if (chart) {
            AddReadings(&state, readings, elapsed);
            const std::vector<std::string> lines = RenderChart(state);
            Write(stdout, Redraw(lines, drawn));
            // Updated only after the redraw, which must be given the height of the previous chart
            // and not of the new one.
            drawn = lines.size();
        } else {
            char head[48];
            // Round 3 at 12.346 seconds begins with "3 12.35 s"; the CSV and the JSON keep the
            // milliseconds.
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
        // Filled only for JSON, to keep the library's lines out of the object's stream. It is
        // destroyed at the end of the block, before Emit writes.
        std::optional<StdoutToStderr> aside;
        if (context.json)
            aside.emplace();
        returned = context.library.Wlan_Connect(arguments.network.c_str());
    }
    // Only 1 counts as connected; the JSON also carries the number itself.
    const bool connected = returned == 1;
    // Asked after the attempt, so the states it reports are those the attempt left behind.
    const ConnectOutcome outcome = ExplainConnect(connected);
    if (context.json) {
        Json usedInterface = nullptr;
        if (outcome.used)
            usedInterface = Json{{"guid", outcome.used->guid},
                                 {"description", outcome.used->description},
                                 {"state", StateName(outcome.used->state)}};
        Json reason = nullptr;
        if (!connected) {
            reason = Json{{"code", outcome.code}};
            // ExplainConnect gives this code only when it has an interface, so `used` can be read
            // here without a test.
            if (outcome.code == "not_connected")
                reason["state"] = StateName(outcome.used->state);
            if (outcome.wlanError)
                reason["wlan_error"] = *outcome.wlanError;
            reason["text"] = outcome.text;
        }
        Emit(Json{{"command", "connect"},
                  {"network", arguments.network},
                  {"connected", connected},
                  {"returned", returned},
                  {"interface", usedInterface},
                  {"reason", reason}});
    } else if (connected) {
        // Even a successful connection can come without an interface to name, if the survey
        // afterwards listed none.
        Say("connected to " + arguments.network +
            (outcome.used ? " on " + outcome.used->description + " (" + outcome.used->guid + ")" : ""));
    } else {
        Say("not connected to " + arguments.network + " after three attempts: " + outcome.text);
    }
    return connected ? ExitSuccess : ExitFail;
}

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
    // The returned number does not affect the exit status; it is shown in the JSON, while the text
    // says only that the request was made.
    return ExitSuccess;
}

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
        Json adapter = nullptr;
        // `chosen` is an index into `devices`, so the details are looked up there, and the adapter
        // stays null when no device was chosen.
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
        // Tested before the empty list, so that a list which could not be read is not reported as
        // holding no devices.
        if (!report.deviceListRead)
            Say("devices of vendor 0x168C: the device list cannot be read");
        else if (report.devices.empty())
            Say("devices of vendor 0x168C: none listed");
        else
            Say("devices of vendor 0x168C:");
        for (const ListedDevice &device : report.devices) {
            std::snprintf(id, sizeof id, "0x%04X", device.deviceId);
            // The two wordings in each column are padded to the same width, 12 characters in the
            // first, so the device names line up.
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
    // Only the chosen adapter decides the status: an error from the wireless service is shown but
    // does not change it.
    return report.chosen ? ExitSuccess : ExitNoAdapter;
}

int RunLog(const Context &context, const Arguments &arguments)
{
    // Only the JSON switch and the log's own arguments are handed on, and the status comes back
    // unchanged.
    return log::RunLog(context.json, arguments.logging);
}

int RunReport(const Context &context, const Arguments &arguments)
{
    return report::RunReport(context.json, arguments.report);
}

} // namespace station
