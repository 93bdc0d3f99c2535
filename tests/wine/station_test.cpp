// quentar.exe under Wine, as a 64-bit sequencer would call it: a child process with --json, its
// standard output parsed line by line, its exit status checked. The simulated adapter driver
// serves the adapters of each case; the wlanapi.dll stand-in beside the program serves the
// wireless LAN part of a scenario file named by QUENTAR_SIM_SCENARIO. Prints one line per failed
// case and ends with "N passed, N failed".
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/wine/adapters.h"
#include "quentar_version.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine/capture.h"
#include "tests/wine/child_process.h"
#include "tests/wine/host_path.h"
#include "tests/wine/report.h"

namespace {

using nlohmann::json;

constexpr char Program[] = "quentar.exe";
// The rows with a scenario share this one name: each overwrites the file just before its run. Two
// expected error texts in main contain the name as well.
constexpr char ScenarioFile[] = "station-scenario.json";
constexpr char OutputFile[] = "station-stdout.txt";
constexpr char ErrorFile[] = "station-stderr.txt";
constexpr char LimitsFile[] = "station-limits.json";
// The limits file and its SHA-256, as sha256sum gives it: the system's own digest is the one named.
constexpr char LimitsText[] = "{\"min_dbm\": -70, \"max_dbm\": -55}\n";
// WriteFolderFile puts LimitsText on disk byte for byte, and the program has to report this digest
// for it. Any change to the text, even to its final newline, needs a new digest here.
constexpr char LimitsDigest[] = "efb6e4444307d722f2c72e0628f9c5c8160107bedda21ef8f8a11f129d45e798";
// One minute, passed as the limit of each child. It has to stay well above the slowest run; the
// laptop scenario alone sets a connection delay of 1500 ms.
constexpr DWORD ChildTimeoutMs = 60000;
// The drivers that answer this query give -58, a number found in no expected output, so a reading
// taken from here instead of from the antenna values would fail its row.
constexpr std::uint32_t OidRssi = 0x0D010206;
constexpr std::uint32_t OidAntennaRssi = 0xFF210004;
// The check and diagnose rows spell this number out as the text 0xFF100018 in their expected JSON,
// so both have to change together.
constexpr std::uint32_t OidRxStats = 0xFF100018;

// The GUID and the description come back in the output of status and connect. They are repeated in
// laptopInterface and in the "network in range" row of main, which must match this text.
const char LaptopWlan[] = R"({"wlan": {
    "interfaces": [{"guid": "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f", "description": "Atheros AR9280 Wireless Network Adapter",
                    "connect_delay_ms": 1500}],
    "networks_in_range": ["QUENTAR-TEST"]}})";
// With the service stopped, status is expected to give error 1062 and an empty interface list, and
// connect the same error with a null interface.
const char StoppedWlan[] = R"({"wlan": {"service_running": false}})";

// The file name is appended directly, so HostFolder has to end in a separator. The quotes keep a
// folder with spaces in one piece; the arguments are passed as they stand, so a caller quotes its
// own. Relative file names among them are later looked up in this same folder.
ChildRun RunProgram(const std::string &arguments)
{
    const std::string folder = HostFolder();
    return RunChildProcess("\"" + folder + Program + "\" " + arguments, folder, OutputFile, ErrorFile, ChildTimeoutMs);
}

// The JSON Lines of standard output, each line ending in CR LF as msvcrt writes it.
std::vector<json> Lines(const std::string &text, std::string *fault)
{
    std::vector<json> lines;
    std::size_t start = 0;
    // Empty text gives no lines and sets no fault, so a silent run shows up only in the caller's
    // count of lines.
    while (start < text.size()) {
        // For "{}\r\n" the end is found at 2, the text parsed is "{}", and start moves to 4, the
        // size of the text, which ends the loop.
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            *fault = "a line without CR LF at its end";
            // The unfinished rest still counts as a line and is parsed; start then lies past the
            // end of the text and the loop stops.
            end = text.size();
        }
        // The last argument turns exceptions off, so a bad line comes back as a discarded value.
        // It is kept in the list all the same, so that the lines after it keep their numbers.
        const json line = json::parse(text.substr(start, end - start), nullptr, false);
        if (line.is_discarded())
            *fault = "not JSON: " + text.substr(start, end - start);
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Wine lists MS-DOS device names in an order of its own: devices are compared by name.
std::string Comparable(json object)
{
    // The argument is a copy, so the sort leaves the caller's value alone. Only the devices are
    // reordered: the order of other arrays, such as requests or reasons, is still compared.
    if (object.contains("devices") && object["devices"].is_array())
        std::sort(object["devices"].begin(), object["devices"].end(),
                  [](const json &a, const json &b) { return a.value("name", "") < b.value("name", ""); });
    // dump writes the keys of an object in sorted order and without white space, so neither key
    // order nor the line breaks inside the raw strings of main make a difference.
    return object.dump();
}

// One answer carries the values of both antennas. The expected readings lie 96 below them: 40 and
// 30 become -56 and -66 dBm.
AdapterSpec RxStatsAdapter(std::uint16_t deviceId, std::int32_t chain0, std::int32_t chain1)
{
    return AdapterSpec{deviceId, sim::PciDeviceName(deviceId), false,
                       {{OidRssi, 0, {ValueAnswer(-58)}}, {OidRxStats, 0, {RxStatsAnswer(chain0, chain1)}}}};
}

// Here each antenna has an answer of its own, under 1 for antenna 0 and 2 for antenna 1. The
// expected readings lie 6 below the values given: -45 and -60 become -51 and -66 dBm.
AdapterSpec AntennaAdapter(std::int32_t antenna0, std::int32_t antenna1)
{
    // RunLoggedCheck expects this same name, instance part included, in the stored record.
    return AdapterSpec{0x001C, sim::PciDeviceName(0x001C, "4&2b8e0c1f&0&00E2"), false,
                       {{OidAntennaRssi, 1, {ValueAnswer(antenna0)}}, {OidAntennaRssi, 2, {ValueAnswer(antenna1)}}}};
}

// A driver whose every query fails.
AdapterSpec FailingAdapter(std::uint16_t deviceId)
{
    // The expected reading is then -96 dBm for both antennas, the same as a value of 0 would give.
    // Although that is below a minimum of -70, the verdict has to be invalid with status 3, not
    // fail with status 1.
    return AdapterSpec{deviceId, sim::PciDeviceName(deviceId), false,
                       {{OidRssi, 0, {FailedAnswer()}}, {OidRxStats, 0, {FailedAnswer()}}}};
}

// A 0x002B driver that refuses every set, the antenna selection among them.
AdapterSpec RefusingAdapter()
{
    // The flag set to true is what makes this driver refuse; the other adapters pass false. Its
    // queries still succeed and give 40 and 30 under either selection, so the refused requests
    // alone have to lead diagnose to status 3.
    return AdapterSpec{0x002B, sim::PciDeviceName(0x002B), true,
                       {{OidRssi, 0, {ValueAnswer(-58)}}, {OidRxStats, 0, {RxStatsAnswer(40, 30)}}}};
}

// One run with JSON output and everything it must yield. RunRow compares the objects by position,
// so they stand in the order in which the program writes them.
struct Row {
    const char *name;
    std::vector<AdapterSpec> adapters;
    const char *scenario; // null: no scenario file, the stand-in's empty service
    std::string arguments;
    // In the rows of main 0 stands for success, 1 for a failed check or connection, 2 for no
    // supported adapter, and 3 for a measurement that cannot be judged.
    DWORD status;
    std::vector<std::string> objects; // expected JSON objects, one per line of standard output
    std::string err;                  // expected standard error as written (CR LF)
};

void WriteFolderFile(const char *name, const char *text)
{
    // CREATE_ALWAYS empties a file left by an earlier row, so a shorter scenario does not keep the
    // tail of a longer one.
    const HANDLE file =
        CreateFileA((HostFolder() + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The length leaves out the terminating null, and nothing translates the line ends; the digest
    // of the limits file depends on both.
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    // The file was opened without sharing, so it has to be closed before the child can read it.
    CloseHandle(file);
}

// Serves the row's adapters, runs the program once, then checks its status, its JSON lines and its
// standard error. The adapters object lives until the function returns, so it outlasts the child.
void RunRow(const Row &row)
{
    Case c(std::string("quentar.exe ") + row.arguments + " (" + row.name + ")");
    RunningAdapters adapters;
    std::string why;
    // Without its adapters the run would fail every later expectation for the wrong reason, so the
    // case ends here with the cause alone.
    if (!adapters.Start(row.adapters, &why)) {
        c.Expect(false, "adapters", "started", why);
        return;
    }
    const std::string scenario = HostFolder() + ScenarioFile;
    if (row.scenario != nullptr)
        WriteFolderFile(ScenarioFile, row.scenario);
    // The child finds the scenario through its inherited environment. A null value removes the
    // variable, so a row without a scenario does not pick up the file that an earlier row left in
    // the folder.
    SetEnvironmentVariableA("QUENTAR_SIM_SCENARIO", row.scenario != nullptr ? scenario.c_str() : nullptr);
    const ChildRun run = RunProgram(row.arguments);
    // Removed again because the text, stream and log runs start children too and set no scenario
    // of their own.
    SetEnvironmentVariableA("QUENTAR_SIM_SCENARIO", nullptr);

    c.Equal("ran", "", run.why);
    c.Equal("exit status", static_cast<long long>(row.status), static_cast<long long>(run.exitCode));
    std::string fault;
    const std::vector<json> lines = Lines(run.output, &fault);
    c.Equal("standard output", "", fault);
    // The counts are compared separately because the loop below stops at the shorter list and
    // would pass over a missing or surplus line.
    c.Equal("JSON lines", static_cast<long long>(row.objects.size()), static_cast<long long>(lines.size()));
    // The expected text is parsed and written out again as well, so both sides reach the
    // comparison in the same form.
    for (std::size_t i = 0; i < lines.size() && i < row.objects.size(); ++i)
        c.Equal("line " + std::to_string(i + 1), Comparable(json::parse(row.objects[i])), Comparable(lines[i]));
    c.Equal("standard error", row.err, run.error);
}

// A run that writes no JSON: the library not loadable, bad usage, help and version.
struct TextRow {
    const char *name;
    std::string arguments;
    DWORD status;
    std::string outStart; // the start of standard output
    std::string errLine;  // the start of standard error, then nothing but the end of that one line
};

// Starts no adapters and names no scenario, since these runs are expected to end before anything
// is measured. Texts are compared by their beginning only, which leaves the help text and the
// system's own error wording free to vary.
void RunTextRow(const TextRow &row)
{
    Case c(std::string("quentar.exe ") + row.arguments + " (" + row.name + ")");
    const ChildRun run = RunProgram(row.arguments);
    c.Equal("ran", "", run.why);
    c.Equal("exit status", static_cast<long long>(row.status), static_cast<long long>(run.exitCode));
    // substr from position 0 accepts output shorter than the expected start: the comparison then
    // fails and shows what there was.
    c.Equal("start of standard output", row.outStart, run.output.substr(0, row.outStart.size()));
    // An empty start matches any text, so for such a row the whole output has to be empty.
    if (row.outStart.empty())
        c.Equal("standard output", "", run.output);
    c.Equal("start of standard error", row.errLine, run.error.substr(0, row.errLine.size()));
    // The same holds for standard error. Where a message is expected, the first line feed has to
    // be the last character, which allows exactly one line; status 64 is left out of this.
    if (row.errLine.empty())
        c.Equal("standard error", "", run.error);
    else if (row.status != 64) // bad usage is followed by the usage
        c.Expect(run.error.find('\n') == run.error.size() - 1, "standard error", "one line", run.error);
}

// Standard output that cannot take what is written (a pipe whose reader is gone) ends the program
// with exit status 74; standard output missing at the start is the null device, never the CSV file.
void RunStreamCases()
{
    const std::string folder = HostFolder();
    // Both cases build on this command. It has no --count, so the first case relies on the failed
    // write to end the program; the second adds a count of 2.
    const std::string command = "\"" + folder + Program + "\" --json monitor";
    {
        Case c("quentar.exe --json monitor into a pipe whose reader is gone");
        // TRUE makes the handles of the pipe inheritable, which the child needs to receive the
        // writing end as its standard output.
        SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
        HANDLE reader = nullptr, writer = nullptr;
        if (!CreatePipe(&reader, &writer, &security, 0)) {
            c.Expect(false, "pipe", "created", std::to_string(GetLastError()));
            return;
        }
        // This has to come before the child starts. While a reading end is open, here or as a copy
        // inherited by the child, a write into the pipe does not fail.
        CloseHandle(reader);
        const ChildRun run = RunChildProcessOnOutput(command, folder, writer, ErrorFile, ChildTimeoutMs);
        CloseHandle(writer);
        c.Equal("ran", "", run.why);
        c.Equal("exit status", 74LL, static_cast<long long>(run.exitCode));
        const std::string line = "quentar: cannot write standard output";
        c.Equal("standard error", line, run.error.substr(0, line.size()));
    }
    {
        Case c("quentar.exe --json monitor --csv FILE without standard output");
        const std::string csv = folder + "station-closed.csv";
        // The null handle gives the child no standard output at all, unlike the broken pipe above.
        const ChildRun run = RunChildProcessOnOutput(command + " --count 2 --csv station-closed.csv", folder, nullptr,
                                                     ErrorFile, ChildTimeoutMs);
        c.Equal("ran", "", run.why);
        // The same status as in the "no adapter" row. Were missing output taken for a write error,
        // it would be 74.
        c.Equal("exit status (no adapter is served here)", 2LL, static_cast<long long>(run.exitCode));
        c.Equal("standard error", "", run.error);
        const std::string rows = ReadFileBytes(csv);
        const std::string head = "elapsed_s,antenna_0_dbm,antenna_1_dbm\r\n";
        c.Equal("CSV header", head, rows.substr(0, head.size()));
        // The header and the two readings asked for by --count 2 make three line ends.
        c.Equal("CSV rows", 3LL, static_cast<long long>(std::count(rows.begin(), rows.end(), '\n')));
        // Every JSON object opens with a brace and the CSV text has none, so a single brace shows
        // that standard output went into the file.
        c.Expect(rows.find('{') == std::string::npos, "CSV file", "no JSON in it", rows);
    }
}

// A check that keeps its record in an SQLite file, read back by the program itself; the file stays
// in the folder for sqlite3 to read as well (the win32 suite's next test).
void RunLoggedCheck()
{
    Case c("quentar.exe check --serial SN-WINE --log station-log.db");
    const std::string log = HostFolder() + "station-log.db";
    // SQLite may keep recent changes in the two side files, so they go together with the database.
    // A record left by an earlier run would upset the count of one and the attempt number 1
    // expected below. A file that does not exist makes DeleteFileA fail, which does not matter
    // here.
    for (const char *suffix : {"", "-wal", "-shm"})
        DeleteFileA((log + suffix).c_str());
    RunningAdapters adapters;
    std::string why;
    // Expected to read as -51 and -66 dBm, both above the minimum of -70 given below, so the check
    // passes.
    if (!adapters.Start({AntennaAdapter(-45, -60)}, &why)) {
        c.Expect(false, "adapters", "started", why);
        return;
    }
    const ChildRun check = RunProgram("--json check --min -70 --serial SN-WINE --operator Ada --log station-log.db");
    c.Equal("check exit status", 0LL, static_cast<long long>(check.exitCode));
    c.Equal("check standard error", "", check.error);
    std::string fault;
    const std::vector<json> result = Lines(check.output, &fault);
    c.Equal("check output", "", fault);
    // The const operator[] used below requires its key to exist, so the record is looked for
    // first.
    if (result.size() != 1 || !result[0].contains("record")) {
        c.Expect(false, "check output", "one object with a record", check.output);
        return;
    }
    // dump keeps the quotes of a JSON string, hence the escaped ones in the expected text. The
    // value tells a record stored in the file from one stored in the server, which reads "server".
    c.Equal("kept", "\"file\"", result[0]["record"]["kept"].dump());
    // A second process reads the record back, so it has to have reached the file and not just the
    // memory of the first.
    const ChildRun show = RunProgram("--json log show --log station-log.db");
    c.Equal("show exit status", 0LL, static_cast<long long>(show.exitCode));
    const std::vector<json> records = Lines(show.output, &fault);
    c.Equal("show output", "", fault);
    c.Equal("records", 1LL, static_cast<long long>(records.size()));
    if (records.size() != 1)
        return;
    const json &record = records[0];
    // The identifier printed by the check ties the stored record to that very run.
    c.Equal("uuid", result[0]["record"]["uuid"].dump(), record["uuid"].dump());
    // The values follow from the command line and the adapter above: -45 and -60 are recorded as
    // -51 and -66, and the imbalance is -51 - (-66) = 15. The library version is the program's
    // version with ".0" appended by joining the literals.
    const struct {
        const char *field;
        json expected;
    } fields[] = {
        {"serial", "SN-WINE"},       {"operator", "Ada"},           {"purpose", "production"},
        {"attempt", 1},              {"library_version", QUENTAR_VERSION ".0"},
        {"program_version", QUENTAR_VERSION},                       {"adapter_device_id", 0x001C},
        {"adapter_name", sim::PciDeviceName(0x001C, "4&2b8e0c1f&0&00E2")},
        {"antenna0_dbm", -51},       {"antenna1_dbm", -66},         {"imbalance_db", 15},
        {"min_dbm", -70},            {"verdict", "pass"},           {"reasons", json::array()},
    };
    // A field missing from the record becomes null and fails its own comparison, so the others are
    // still checked.
    for (const auto &field : fields)
        c.Equal(field.field, field.expected.dump(), record.value(field.field, json()).dump());
    // Only the length is tested, as the time differs on each run: a form such as
    // 2000-01-02T03:04:05.678Z has 24 characters.
    c.Expect(record.value("start_utc", "").size() == 24, "start_utc", "a UTC time with milliseconds",
             record.value("start_utc", ""));
}

// With QUENTAR_LOG_SERVER_DIR (the Linux folder of the tests' PostgreSQL server, as
// scripts/log-test-server.sh leaves it), the same check into the server through the libpq inside
// quentar.exe; psql reads it back (the win32 suite's next test).
void RunCheckIntoServer()
{
    char folder[MAX_PATH] = {};
    // Without the variable the function returns before a Case exists, so a run without the server
    // counts neither a pass nor a failure.
    if (GetEnvironmentVariableA("QUENTAR_LOG_SERVER_DIR", folder, sizeof folder) == 0)
        return;
    Case c("quentar.exe check --serial SN-WINE-PG --log postgresql://...");
    // Wine shows the Linux root as drive Z:.
    std::string portFile = std::string("Z:") + folder + "/port";
    // Turns the Linux path into a Windows one: a folder /tmp/pg gives Z:\tmp\pg\port.
    std::replace(portFile.begin(), portFile.end(), '/', '\\');
    const HANDLE file = CreateFileA(portFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Zeroed, and read with one byte less than its size, so the text always ends in a null for
    // strcspn.
    char port[16] = {};
    DWORD got = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, port, sizeof port - 1, &got, nullptr);
        CloseHandle(file);
    }
    // Cuts the text at the first line end: "5432\n" gives "5432". If the file could not be opened
    // the buffer is still empty, and so is the number.
    const std::string number(port, std::strcspn(port, "\r\n"));
    c.Expect(!number.empty(), "the server's port", "in " + portFile, "nothing");
    RunningAdapters adapters;
    std::string why;
    if (number.empty() || !adapters.Start({AntennaAdapter(-45, -60)}, &why))
        return;
    // The same measurement as in RunLoggedCheck, but with a serial of its own and the server as
    // the log.
    const ChildRun check = RunProgram("--json check --min -70 --serial SN-WINE-PG --operator Ada --log "
                                      "postgresql://postgres@127.0.0.1:" + number + "/quentar_test");
    c.Equal("exit status", 0LL, static_cast<long long>(check.exitCode));
    c.Equal("standard error", "", check.error);
    std::string fault;
    const std::vector<json> result = Lines(check.output, &fault);
    c.Equal("output", "", fault);
    // Anything but exactly one result gives the text "no result", and a result without a record,
    // or a record without the field, gives null. Each of these differs from "server", so the case
    // fails without a lookup of a missing key.
    c.Equal("kept", "\"server\"", result.size() == 1 ? result[0].value("record", json::object()).value("kept", json()).dump()
                                                   : std::string("no result"));
}

} // namespace

int main()
{
    // These names are spliced into the JSON texts below as they stand, so they must not contain a
    // character that JSON requires to be escaped.
    const std::string ath002A = sim::PciDeviceName(0x002A);
    const std::string ath002B = sim::PciDeviceName(0x002B);
    // The interface of LaptopWlan before a connection or after a failed one. The row that does
    // connect writes out its own object with the state connected.
    const std::string laptopInterface =
        R"({"guid":"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f","description":"Atheros AR9280 Wireless Network Adapter",
            "state":"disconnected"})";
    // In "both reasons", -66 dBm is 6 below the minimum of -60, and the 10 dB between -56 and -66
    // exceed the 5 allowed, so one run gives two reasons in that order. The connect rows also fix
    // the trace on standard error: a connection that is never made shows three attempts, a
    // successful one stops at the second status check. One literal uses the delimiter j because
    // its text contains a closing parenthesis followed by a quote, which would end a plain raw
    // string.
    const Row rows[] = {
        {"0x002A adapter", {RxStatsAdapter(0x002A, 40, 30)}, nullptr, "--json rssi", 0,
         {R"({"command":"rssi","antenna":0,"adapter_found":true,"rssi_dbm":-56})",
          R"({"command":"rssi","antenna":1,"adapter_found":true,"rssi_dbm":-66})"}, ""},
        {"0x001C adapter", {AntennaAdapter(-45, -60)}, nullptr, "--json rssi --antenna 1", 0,
         {R"({"command":"rssi","antenna":1,"adapter_found":true,"rssi_dbm":-66})"}, ""},
        {"no adapter", {}, nullptr, "--json rssi", 2,
         {R"({"command":"rssi","antenna":0,"adapter_found":false,"rssi_dbm":null})",
          R"({"command":"rssi","antenna":1,"adapter_found":false,"rssi_dbm":null})"}, ""},
        {"both reasons", {RxStatsAdapter(0x002A, 40, 30)}, nullptr, "--json check --min -60 --max-imbalance 5", 1,
         {R"({"command":"check","verdict":"fail","adapter_found":true,"pass":false,"min_dbm":-60,"max_dbm":null,
              "max_imbalance_db":5,"plausible_min_dbm":-100,"plausible_max_dbm":-10,"limits_file":null,
              "antennas":[{"antenna":0,"rssi_dbm":-56,"min_dbm":-60,"max_dbm":null},
                          {"antenna":1,"rssi_dbm":-66,"min_dbm":-60,"max_dbm":null}],"imbalance_db":10,
              "reasons":[{"code":"below_min","antenna":1,"by_db":6,"text":"antenna 1: -66 dBm is 6 dB below -60 dBm"},
                         {"code":"imbalance","imbalance_db":10,"text":"antennas differ by 10 dB, over 5 dB"}]})"},
         ""},
        {"pass", {AntennaAdapter(-45, -60)}, nullptr, "--json check --min -70", 0,
         {R"({"command":"check","verdict":"pass","adapter_found":true,"pass":true,"min_dbm":-70,"max_dbm":null,
              "max_imbalance_db":null,"plausible_min_dbm":-100,"plausible_max_dbm":-10,"limits_file":null,
              "antennas":[{"antenna":0,"rssi_dbm":-51,"min_dbm":-70,"max_dbm":null},
                          {"antenna":1,"rssi_dbm":-66,"min_dbm":-70,"max_dbm":null}],"imbalance_db":15,
              "reasons":[]})"}, ""},
        {"the driver fails every query", {FailingAdapter(0x002A)}, nullptr, "--json check --min -70", 3,
         {R"({"command":"check","verdict":"invalid","adapter_found":true,"pass":false,"min_dbm":-70,"max_dbm":null,
              "max_imbalance_db":null,"plausible_min_dbm":-100,"plausible_max_dbm":-10,"limits_file":null,
              "antennas":[{"antenna":0,"rssi_dbm":-96,"min_dbm":-70,"max_dbm":null},
                          {"antenna":1,"rssi_dbm":-96,"min_dbm":-70,"max_dbm":null}],"imbalance_db":0,
              "reasons":[{"code":"signal_query_failed","oid":"0xFF100018",
                          "text":"the driver fails the signal query (OID 0xFF100018): the library would give -96 dBm"},
                         {"code":"every_query_failed","antenna":0,
                          "text":"antenna 0: -96 dBm is the value the library gives when every driver query fails"},
                         {"code":"every_query_failed","antenna":1,
                          "text":"antenna 1: -96 dBm is the value the library gives when every driver query fails"}]})"},
         ""},
        {"the driver refuses the selection", {RefusingAdapter()}, nullptr, "--json diagnose", 3,
         {R"({"command":"diagnose","device_list_read":true,"adapter":{"device_id":43,"name":")" + ath002B + R"("},
              "requests":[{"request":"select_antenna","oid":"0xFF500005","selection":1,"accepted":false},
                          {"request":"query","oid":"0xFF100018","selection":1,"accepted":true,"bytes":56,
                           "expected_bytes":56,"values":[40,30]},
                          {"request":"select_antenna","oid":"0xFF500005","selection":2,"accepted":false},
                          {"request":"query","oid":"0xFF100018","selection":2,"accepted":true,"bytes":56,
                           "expected_bytes":56,"values":[40,30]}],
              "conclusion":{"code":"selection_refused",
                            "text":"the driver refuses the antenna selection: both antennas would read the same one"}})"},
         ""},
        {"a sound driver", {RxStatsAdapter(0x002A, 40, 30)}, nullptr, "--json diagnose", 0,
         {R"({"command":"diagnose","device_list_read":true,"adapter":{"device_id":42,"name":")" + ath002A + R"("},
              "requests":[{"request":"query","oid":"0xFF100018","selection":null,"accepted":true,"bytes":56,
                           "expected_bytes":56,"values":[40,30]}],
              "conclusion":{"code":"sound",
                            "text":"the driver accepts every request of the measurement and answers it in full"}})"},
         ""},
        {"a supported and an unsupported device", {RxStatsAdapter(0x0030, 40, 30), RxStatsAdapter(0x002A, 40, 30)},
         LaptopWlan, "--json status", 0,
         {R"({"command":"status","device_list_read":true,"devices":[{"name":")" + sim::PciDeviceName(0x0030) +
          R"(","device_id":48,"supported":false,"chosen":false,"opens":true},{"name":")" + ath002A +
          R"(","device_id":42,"supported":true,"chosen":true,"opens":true}],"adapter":{"device_id":42,"name":")" +
          ath002A + R"(","opens":true},"interfaces":[)" + laptopInterface + R"(],"wlan_error":null})"}, ""},
        {"service not running", {}, StoppedWlan, "--json status", 2,
         {R"({"command":"status","device_list_read":true,"devices":[],"adapter":null,"interfaces":[],"wlan_error":1062})"},
         ""},
        // wlanapi.dll refuses the file (a number too large for a double) and serves a stopped service.
        {"a scenario number out of range", {}, R"({"wlan": {"interfaces": [], "connect_delay_ms": 1e309}})",
         "--json status", 2,
         {R"({"command":"status","device_list_read":true,"devices":[],"adapter":null,"interfaces":[],"wlan_error":1062})"},
         AsRedirected(HostFolder() + ScenarioFile + ": number overflow parsing '1e309'\n")},
        {"a scenario key given twice", {}, R"({"wlan": {}, "wlan": {}})", "--json status", 2,
         {R"({"command":"status","device_list_read":true,"devices":[],"adapter":null,"interfaces":[],"wlan_error":1062})"},
         AsRedirected(HostFolder() + ScenarioFile + ": /wlan: the key \"wlan\" is given twice\n")},
        {"network in range", {}, LaptopWlan, "--json connect QUENTAR-TEST", 0,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":true,"returned":1,
              "interface":{"guid":"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f",
                           "description":"Atheros AR9280 Wireless Network Adapter","state":"connected"},
              "reason":null})"},
         AsRedirected("check for connection...Disconnected\nIscconect AP return value: 1\n"
                      "check for connection...Connected\nIscconect AP return value: 0\n")},
        {"network not in range", {}, LaptopWlan, "--json connect Elsewhere", 1,
         {R"({"command":"connect","network":"Elsewhere","connected":false,"returned":0,"interface":)" + laptopInterface +
          R"(,"reason":{"code":"not_connected","state":"disconnected",
                       "text":"the interface Atheros AR9280 Wireless Network Adapter is disconnected"}})"},
         AsRedirected("check for connection...Disconnected\nIscconect AP return value: 1\n"
                      "check for connection...Disconnected\nIscconect AP return value: 1\n"
                      "check for connection...Disconnected\nIscconect AP return value: 1\n")},
        {"connect, service not running", {}, StoppedWlan, "--json connect QUENTAR-TEST", 1,
         {R"j({"command":"connect","network":"QUENTAR-TEST","connected":false,"returned":0,"interface":null,
              "reason":{"code":"service_not_running","wlan_error":1062,
                        "text":"the wireless LAN service is not running (error 1062)"}})j"},
         AsRedirected("Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n"
                      "Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n"
                      "Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n")},
        {"disconnect", {}, LaptopWlan, "--json disconnect", 0, {R"({"command":"disconnect","returned":1})"}, ""},
    };
    // Has to be on disk before limitsRow runs. The program is given the bare name and must report
    // it unchanged as the path.
    WriteFolderFile(LimitsFile, LimitsText);
    // Here -51 dBm is 4 above the maximum of -55, while -66 lies between -70 and -55, so antenna 0
    // alone gives a reason and the status is 1.
    const Row limitsRow = {
        "limits from a file", {AntennaAdapter(-45, -60)}, nullptr, std::string("--json check --limits ") + LimitsFile, 1,
        {R"({"command":"check","verdict":"fail","adapter_found":true,"pass":false,"min_dbm":-70,"max_dbm":-55,
             "max_imbalance_db":null,"plausible_min_dbm":-100,"plausible_max_dbm":-10,
             "limits_file":{"path":")" + std::string(LimitsFile) + R"(","sha256":")" + LimitsDigest + R"("},
             "antennas":[{"antenna":0,"rssi_dbm":-51,"min_dbm":-70,"max_dbm":-55},
                         {"antenna":1,"rssi_dbm":-66,"min_dbm":-70,"max_dbm":-55}],"imbalance_db":15,
             "reasons":[{"code":"above_max","antenna":0,"by_db":4,"text":"antenna 0: -51 dBm is 4 dB above -55 dBm"}]})"},
        ""};
    for (const Row &row : rows)
        RunRow(row);
    RunRow(limitsRow);
    // A DLL path that does not exist makes the order of the program's steps visible: loading it
    // gives 69, so help and version with 0 and bad usage with 64 show that the command line was
    // dealt with first. The network name in the last row has 33 characters, one more than allowed.
    const TextRow textRows[] = {
        {"a missing DLL", "--json --dll C:\\nowhere\\QUENTAR.dll rssi", 69, "",
         "quentar: cannot load C:\\nowhere\\QUENTAR.dll"},
        {"a DLL without the exports", "--json --dll wlanapi.dll rssi", 69, "",
         "quentar: wlanapi.dll lacks the export GetAntRSSI, Wlan_Connect, Wlan_Disconnect"},
        {"help before the DLL is loaded", "--dll C:\\nowhere\\QUENTAR.dll check --help", 0,
         "measure both antennas and judge them", ""},
        {"version", "--dll C:\\nowhere\\QUENTAR.dll --version", 0, "quentar " QUENTAR_VERSION "\r\n", ""},
        {"bad usage before the DLL is loaded", "--json --dll C:\\nowhere\\QUENTAR.dll check --min loud", 64, "",
         "quentar: --min: \"loud\" is not a decimal integer"},
        {"an unknown command named", "--dll C:\\nowhere\\QUENTAR.dll bogus", 64, "", "quentar: unknown command 'bogus'"},
        {"a network name over 32 bytes", "--dll C:\\nowhere\\QUENTAR.dll connect 123456789012345678901234567890123", 64,
         "", "quentar: NAME: a network name has at most 32 bytes"},
    };
    for (const TextRow &row : textRows)
        RunTextRow(row);
    // The cases in it serve no adapters, and the second depends on that for its exit status of 2.
    RunStreamCases();
    RunLoggedCheck();
    RunCheckIntoServer();
    // Comes after the last case that serves adapters, since the functions above start them again
    // as they need them.
    RemoveAdapterServices();
    // Each Case is local to a function that has returned by now, so the verdicts are complete when
    // they are counted, and the result becomes the exit status of the test.
    return FinishReport();
}
