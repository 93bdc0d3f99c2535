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

#include "adapters.h"
#include "quentar_version.h"
#include "pci_device_name.h"
#include "capture.h"
#include "child_process.h"
#include "report.h"

namespace {

using nlohmann::json;

constexpr char Program[] = "quentar.exe";
constexpr char ScenarioFile[] = "station-scenario.json";
constexpr char OutputFile[] = "station-stdout.txt";
constexpr char ErrorFile[] = "station-stderr.txt";
// A limit per child, well above the 1500 ms connect delay in the laptop scenario.
constexpr DWORD ChildTimeoutMs = 60000;
constexpr std::uint32_t OidRssi = 0x0D010206;
constexpr std::uint32_t OidAntennaRssi = 0xFF210004;
constexpr std::uint32_t OidRxStats = 0xFF100018;

// The network is in range but not yet connected, so status reports "disconnected" and the connect
// row sees one Disconnected check before the Connected one.
const char LaptopWlan[] = R"({"wlan": {
    "interfaces": [{"guid": "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f", "description": "Atheros AR9280 Wireless Network Adapter",
                    "connect_delay_ms": 1500}],
    "networks_in_range": ["QUENTAR-TEST"]}})";
// The status row run with this expects wlan_error 1062, the Windows code for a service that has
// not been started.
const char StoppedWlan[] = R"({"wlan": {"service_running": false}})";

std::string Folder()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string program(path, length);
    // The trailing backslash is kept, so file names can be appended directly. A path without a
    // backslash gives an empty folder, because npos + 1 wraps to 0.
    return program.substr(0, program.find_last_of('\\') + 1);
}

ChildRun RunProgram(const std::string &arguments)
{
    const std::string folder = Folder();
    // The program's path is quoted in case the folder contains spaces. The arguments go in as they
    // stand, so a row would have to quote its own.
    return RunChildProcess("\"" + folder + Program + "\" " + arguments, folder, OutputFile, ErrorFile, ChildTimeoutMs);
}

// The JSON Lines of standard output, each line ending in CR LF as msvcrt writes it.
std::vector<json> Lines(const std::string &text, std::string *fault)
{
    std::vector<json> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        // The unfinished rest is still parsed after the fault is noted; end then equals the text's
        // size, and start passes it, which ends the loop.
        if (end == std::string::npos) {
            *fault = "a line without CR LF at its end";
            end = text.size();
        }
        // The last argument turns exceptions off: bad text gives a discarded value instead of
        // ending the whole run.
        const json line = json::parse(text.substr(start, end - start), nullptr, false);
        if (line.is_discarded())
            *fault = "not JSON: " + text.substr(start, end - start);
        // Unparsable lines are kept too, so the number of elements still equals the number of
        // lines. The fault is written only when something is wrong, so the caller has to start
        // with an empty string.
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Wine lists MS-DOS device names in an order of its own: devices are compared by name.
std::string Comparable(json object)
{
    // The object was passed by value, so sorting changes only this copy. A device without a name
    // sorts as an empty string.
    if (object.contains("devices") && object["devices"].is_array())
        std::sort(object["devices"].begin(), object["devices"].end(),
                  [](const json &a, const json &b) { return a.value("name", "") < b.value("name", ""); });
    // The JSON library keeps object keys sorted and dump adds no whitespace, so key order and
    // layout do not affect the comparison. The order of other arrays, such as reasons, still does.
    return object.dump();
}

// Both chains come in one statistics answer. Rows using 40 and 30 expect -56 and -66, each 96
// lower; the -58 given for the other OID appears in no expected result.
AdapterSpec RxStatsAdapter(std::uint16_t deviceId, std::int32_t chain0, std::int32_t chain1)
{
    return AdapterSpec{deviceId, sim::PciDeviceName(deviceId), false,
                       {{OidRssi, 0, {ValueAnswer(-58)}}, {OidRxStats, 0, {RxStatsAnswer(chain0, chain1)}}}};
}

// Antennas 0 and 1 are answered by separate sequences, numbered 1 and 2. Values of -45 and -60 are
// expected back as -51 and -66, each 6 lower.
AdapterSpec AntennaAdapter(std::int32_t antenna0, std::int32_t antenna1)
{
    return AdapterSpec{0x001C, sim::PciDeviceName(0x001C, "4&2b8e0c1f&0&00E2"), false,
                       {{OidAntennaRssi, 1, {ValueAnswer(antenna0)}}, {OidAntennaRssi, 2, {ValueAnswer(antenna1)}}}};
}

struct Row {
    const char *name;
    std::vector<AdapterSpec> adapters;
    const char *scenario; // null: no scenario file, the stand-in's empty service
    std::string arguments;
    DWORD status;
    std::vector<std::string> objects; // expected JSON objects, one per line of standard output
    std::string err;                  // expected standard error as written (CR LF)
};

void RunRow(const Row &row)
{
    Case c(std::string("quentar.exe ") + row.arguments + " (" + row.name + ")");
    // Declared before the child runs and kept to the end of the function, because the child needs
    // the adapters throughout its run.
    RunningAdapters adapters;
    std::string why;
    if (!adapters.Start(row.adapters, &why)) {
        c.Expect(false, "adapters", "started", why);
        return;
    }
    const std::string scenario = Folder() + ScenarioFile;
    if (row.scenario != nullptr) {
        // CREATE_ALWAYS truncates the file left by an earlier row, so a shorter scenario leaves no
        // old text behind it.
        const HANDLE file = CreateFileA(scenario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, row.scenario, static_cast<DWORD>(std::strlen(row.scenario)), &written, nullptr);
        CloseHandle(file);
    }
    // The child inherits this environment, so the variable has to be set before it starts. Passing
    // null removes the variable for rows without a scenario.
    SetEnvironmentVariableA("QUENTAR_SIM_SCENARIO", row.scenario != nullptr ? scenario.c_str() : nullptr);
    const ChildRun run = RunProgram(row.arguments);
    // Removed again so that later runs, including the text rows and the logged check, do not pick
    // up this scenario.
    SetEnvironmentVariableA("QUENTAR_SIM_SCENARIO", nullptr);

    c.Equal("ran", "", run.why);
    c.Equal("exit status", static_cast<long long>(row.status), static_cast<long long>(run.exitCode));
    std::string fault;
    const std::vector<json> lines = Lines(run.output, &fault);
    c.Equal("standard output", "", fault);
    c.Equal("JSON lines", static_cast<long long>(row.objects.size()), static_cast<long long>(lines.size()));
    // The counts are compared above; the double bound keeps both lists in range when they differ,
    // and the lines they share still get checked.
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

void RunTextRow(const TextRow &row)
{
    Case c(std::string("quentar.exe ") + row.arguments + " (" + row.name + ")");
    const ChildRun run = RunProgram(row.arguments);
    c.Equal("ran", "", run.why);
    c.Equal("exit status", static_cast<long long>(row.status), static_cast<long long>(run.exitCode));
    // substr stops at the end of the output, so output shorter than the expected start shows up as
    // a mismatch.
    c.Equal("start of standard output", row.outStart, run.output.substr(0, row.outStart.size()));
    // An empty start matches everything, so a row that expects no output needs this stricter
    // comparison.
    if (row.outStart.empty())
        c.Equal("standard output", "", run.output);
    c.Equal("start of standard error", row.errLine, run.error.substr(0, row.errLine.size()));
    // An empty errLine demands silence. Otherwise, except for status 64, the first newline has to
    // be the last character, which allows exactly one line.
    if (row.errLine.empty())
        c.Equal("standard error", "", run.error);
    else if (row.status != 64) // bad usage is followed by the usage
        c.Expect(run.error.find('\n') == run.error.size() - 1, "standard error", "one line", run.error);
}

// A check that keeps its record in an SQLite file, read back by the program itself; the file stays
// in the folder for sqlite3 to read as well (the win32 suite's next test).
void RunLoggedCheck()
{
    Case c("quentar.exe check --serial SN-WINE --log station-log.db");
    const std::string log = Folder() + "station-log.db";
    // SQLite can keep recent writes in the -wal and -shm companions, so all three files go.
    // Records from an earlier run would break the expected count of 1 and attempt number 1.
    for (const char *suffix : {"", "-wal", "-shm"})
        DeleteFileA((log + suffix).c_str());
    RunningAdapters adapters;
    std::string why;
    if (!adapters.Start({AntennaAdapter(-45, -60)}, &why)) {
        c.Expect(false, "adapters", "started", why);
        return;
    }
    // The log is named without a folder, while the deletion above uses Folder(); both mean the
    // same file only because the child is run in that folder.
    const ChildRun check = RunProgram("--json check --min -70 --serial SN-WINE --operator Ada --log station-log.db");
    c.Equal("check exit status", 0LL, static_cast<long long>(check.exitCode));
    c.Equal("check standard error", "", check.error);
    std::string fault;
    const std::vector<json> result = Lines(check.output, &fault);
    c.Equal("check output", "", fault);
    // Checked before indexing: on a constant JSON value, operator[] requires the key to exist.
    if (result.size() != 1 || !result[0].contains("record")) {
        c.Expect(false, "check output", "one object with a record", check.output);
        return;
    }
    // dump writes a string with its JSON quotes, hence the quotes inside the expected text.
    c.Equal("kept", "\"file\"", result[0]["record"]["kept"].dump());
    const ChildRun show = RunProgram("--json log show --log station-log.db");
    c.Equal("show exit status", 0LL, static_cast<long long>(show.exitCode));
    const std::vector<json> records = Lines(show.output, &fault);
    c.Equal("show output", "", fault);
    c.Equal("records", 1LL, static_cast<long long>(records.size()));
    if (records.size() != 1)
        return;
    const json &record = records[0];
    // The same uuid in both outputs ties the stored record to this check, not merely to one with
    // equal values.
    c.Equal("uuid", result[0]["record"]["uuid"].dump(), record["uuid"].dump());
    // The numbers follow from the adapter: -45 and -60 read as -51 and -66, which are 15 apart.
    // Both are above the minimum of -70 and no maximum imbalance was given, so the verdict is pass
    // with no reasons.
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
    // A field absent from the record falls back to JSON null, so it is reported as a mismatch
    // instead of throwing.
    for (const auto &field : fields)
        c.Equal(field.field, field.expected.dump(), record.value(field.field, json()).dump());
    // Only the length is tested: ten characters of date, a T, twelve of time with milliseconds and
    // a Z make 24.
    c.Expect(record.value("start_utc", "").size() == 24, "start_utc", "a UTC time with milliseconds",
             record.value("start_utc", ""));
}

} // namespace

int main()
{
    const std::string ath002A = sim::PciDeviceName(0x002A);
    const std::string laptopInterface =
        R"({"guid":"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f","description":"Atheros AR9280 Wireless Network Adapter",
            "state":"disconnected"})";
    // Expected values follow from the adapters. In "both reasons", 40 and 30 read as -56 and -66:
    // antenna 1 is 6 dB below -60, and the gap of 10 exceeds 5. Device ids are decimal in JSON, so
    // 0x0030 is 48 and 0x002A is 42.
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
         {R"({"command":"check","adapter_found":true,"pass":false,"min_dbm":-60,"max_imbalance_db":5,
              "antennas":[{"antenna":0,"rssi_dbm":-56},{"antenna":1,"rssi_dbm":-66}],"imbalance_db":10,
              "reasons":[{"code":"below_min","antenna":1,"by_db":6,"text":"antenna 1: -66 dBm is 6 dB below -60 dBm"},
                         {"code":"imbalance","imbalance_db":10,"text":"antennas differ by 10 dB, over 5 dB"}]})"},
         ""},
        {"pass", {AntennaAdapter(-45, -60)}, nullptr, "--json check --min -70", 0,
         {R"({"command":"check","adapter_found":true,"pass":true,"min_dbm":-70,"max_imbalance_db":null,
              "antennas":[{"antenna":0,"rssi_dbm":-51},{"antenna":1,"rssi_dbm":-66}],"imbalance_db":15,
              "reasons":[]})"}, ""},
        {"a supported and an unsupported device", {RxStatsAdapter(0x0030, 40, 30), RxStatsAdapter(0x002A, 40, 30)},
         LaptopWlan, "--json status", 0,
         {R"({"command":"status","device_list_read":true,"devices":[{"name":")" + sim::PciDeviceName(0x0030) +
          R"(","device_id":48,"supported":false,"chosen":false,"opens":true},{"name":")" + ath002A +
          R"(","device_id":42,"supported":true,"chosen":true,"opens":true}],"adapter":{"device_id":42,"name":")" +
          ath002A + R"(","opens":true},"interfaces":[)" + laptopInterface + R"(],"wlan_error":null})"}, ""},
        {"service not running", {}, StoppedWlan, "--json status", 2,
         {R"({"command":"status","device_list_read":true,"devices":[],"adapter":null,"interfaces":[],"wlan_error":1062})"},
         ""},
        {"network in range", {}, LaptopWlan, "--json connect QUENTAR-TEST", 0,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":true,"returned":1})"},
         AsRedirected("check for connection...Disconnected\nIscconect AP return value: 1\n"
                      "check for connection...Connected\nIscconect AP return value: 0\n")},
        {"disconnect", {}, LaptopWlan, "--json disconnect", 0, {R"({"command":"disconnect","returned":1})"}, ""},
    };
    // Rows must run one at a time, because they share the scenario file, the output files and one
    // environment variable.
    for (const Row &row : rows)
        RunRow(row);
    // The DLL paths that do not exist prove the order of work: if the program loaded the DLL
    // before handling help, version or bad usage, those rows would end with status 69 instead of 0
    // or 64.
    const TextRow textRows[] = {
        {"a missing DLL", "--json --dll C:\\nowhere\\QUENTAR.dll rssi", 69, "",
         "quentar: cannot load C:\\nowhere\\QUENTAR.dll"},
        {"a DLL without the exports", "--json --dll wlanapi.dll rssi", 69, "",
         "quentar: wlanapi.dll lacks the export GetAntRSSI, Wlan_Connect, Wlan_Disconnect"},
        {"help before the DLL is loaded", "--dll C:\\nowhere\\QUENTAR.dll check --help", 0,
         "measure both antennas and judge them", ""},
        {"version", "--dll C:\\nowhere\\QUENTAR.dll --version", 0, "quentar " QUENTAR_VERSION "\r\n", ""},
        {"bad usage before the DLL is loaded", "--json --dll C:\\nowhere\\QUENTAR.dll check --min loud", 64, "",
         "quentar: Could not convert: --min = loud"},
    };
    for (const TextRow &row : textRows)
        RunTextRow(row);
    RunLoggedCheck();
    // Comes after the last case that starts adapters, since the logged check still needs one.
    RemoveAdapterServices();
    return FinishReport();
}
