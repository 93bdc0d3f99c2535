// The station program refuses bad usage and unusable scenario files before anything runs (exit
// 64, one line of reason on standard error, nothing on standard output), and picks its machine
// from --scenario, else QUENTAR_SIM_SCENARIO, else the default laptop.
#include <gtest/gtest.h>

#include "run_tool.h"

namespace {

// Text without a newline comes back whole, since find then gives npos and substr takes everything;
// otherwise the newline is dropped, so the expected lines are written without one.
std::string FirstLine(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

// Each row is judged in two parts: the first line of standard error must hold the reason, while
// the usage may stand anywhere in the text. A row quotes just a fragment of the reason, so the
// wording around it can change without breaking the test.
TEST(StationUsage, BadUsageIsRefusedWithTheReasonAndTheUsage)
{
    // Limits can contradict each other or a value that was not given. With --min -70 and --max -80
    // no level could pass; --plausible-min -5 is set against an upper end of -10 that no argument
    // names, so that row also depends on the default.
    const struct {
        std::vector<std::string> arguments;
        const char *reason; // within the first line of standard error
    } rows[] = {
        {{}, "A subcommand is required"},
        {{"frobnicate"}, "A subcommand is required"},
        {{"check"}, "--min is required"},
        {{"check", "--min", "loud"}, "--min"},
        {{"check", "--min", "-70", "--max-imbalance", "-3"}, "--max-imbalance"},
        {{"check", "--min", "-70", "--max-imbalance", "2000"}, "--max-imbalance"},
        {{"check", "--min", "-70", "--max", "-80"}, "antenna 0: the minimum -70 dBm is above the maximum -80 dBm"},
        {{"check", "--min", "-70", "--plausible-min", "-5"}, "the plausible window -5 to -10 dBm is empty"},
        {{"check", "--min", "-70", "--readings", "-50"}, "--readings"},
        {{"check", "--min", "-70", "--readings", "-50,loud"}, "expected a level in dBm or none, got loud"},
        {{"check", "--limits", "/nonexistent/limits.json"}, "check: /nonexistent/limits.json: no such file"},
        {{"rssi", "--antenna", "2"}, "--antenna"},
        {{"rssi", "extra"}, "extra"},
        {{"monitor", "--count", "0"}, "--count"},
        {{"connect"}, "NAME is required"},
        {{"status", "--bogus"}, "--bogus"},
    };
    for (const auto &row : rows) {
        const ToolRun run = RunTool(row.arguments);
        // The rows have no names, so the printed argument list tells which one failed.
        const std::string shown = testing::PrintToString(row.arguments);
        EXPECT_EQ(run.status, 64) << shown;
        EXPECT_EQ(run.out, "") << shown;
        const std::string first = FirstLine(run.err);
        // A backward search from position 0 can match at the very start alone, which makes this a
        // prefix test: 0 when the line begins with the program's name, npos otherwise.
        EXPECT_EQ(first.rfind("quentar: ", 0), 0u) << shown << ": expected a reason, got " << first;
        EXPECT_NE(first.find(row.reason), std::string::npos) << shown << ": expected " << row.reason << " in " << first;
        EXPECT_NE(run.err.find("Usage: quentar"), std::string::npos) << shown << ": expected the usage, got " << run.err;
    }
}

// Help after a subcommand must win over that subcommand's own requirements: connect --help
// succeeds without the NAME, and check --help without the --min, that the refusal rows above
// demand.
TEST(StationUsage, HelpAndVersionComeBeforeAnythingRuns)
{
    const struct {
        std::vector<std::string> arguments;
        // QUENTAR_VERSION is joined to its neighbours as adjacent literals, so the build must
        // define it as a quoted string. The newline behind it keeps a version with something
        // appended from matching.
        const char *expected; // within standard output
    } rows[] = {
        {{"--help"}, "Usage: quentar [OPTIONS] SUBCOMMAND"},
        {{"--help"}, "Exit status: 0 success"},
        {{"rssi", "--help"}, "--antenna TEXT:{0,1,both}"},
        {{"check", "--help"}, "--max-imbalance DELTA"},
        {{"monitor", "--help"}, "--csv FILE"},
        {{"connect", "--help"}, "Usage: quentar connect [OPTIONS] NAME"},
        {{"disconnect", "--help"}, "Usage: quentar disconnect"},
        {{"--json", "status", "--help"}, "Usage: quentar status"},
        {{"--version"}, "quentar " QUENTAR_VERSION "\n"},
    };
    for (const auto &row : rows) {
        // A scenario that does not read shows that nothing was loaded or run.
        const ToolRun run = RunTool(row.arguments, {"QUENTAR_SIM_SCENARIO=/nonexistent.json"});
        const std::string shown = testing::PrintToString(row.arguments);
        // The same unreadable path ends a plain rssi run with 64 in the machine selection test
        // below, so a 0 here means that the help or version was answered first.
        EXPECT_EQ(run.status, 0) << shown << ": " << run.err;
        EXPECT_NE(run.out.find(row.expected), std::string::npos) << shown << ": expected " << row.expected << " in\n"
                                                                 << run.out;
        EXPECT_EQ(run.err, "") << shown;
    }
}

// The whole of standard error is compared, so a usage text or a second message after the reason
// would fail a row. The runs ask for --json, which must neither change the form of the refusal nor
// put anything on standard output.
TEST(StationUsage, MalformedScenarioFilesNameFilePlaceAndReason)
{
    // Several rows sit just past a rule. The network name has 33 bytes against a limit of 32,
    // 70000 exceeds the 65535 of a 16-bit device id, and the two GUIDs of duplicate.json differ
    // only in letter case yet count as the same, with the later one blamed.
    const struct {
        const char *file;
        std::string text;
        std::string message; // after "quentar: " and the file's path
    } rows[] = {
        {"syntax.json", "{\n  \"devices\": [\n    \"C:\",\n  ]\n}\n",
         ":4:3: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
        {"empty.json", "", ":1:1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"array.json", "[]", ": (the whole file): expected an object"},
        {"key.json", R"({"wlan": {"interfaces": [{"guid": "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f", "stat": "connected"}]}})",
         ": /wlan/interfaces/0/stat: unknown key \"stat\""},
        {"range.json", R"({"devices": [{"adapter": {"device_id": 70000}}]})",
         ": /devices/0/adapter/device_id: 70000 is out of range: expected an integer from 0 to 65535"},
        {"hex.json", R"({"devices": [{"adapter": {"device_id": "2A"}}]})",
         ": /devices/0/adapter/device_id: \"2A\" is not a number (write 42 or \"0x002A\")"},
        {"opens.json", R"({"devices": [{"name": "PCI#VEN_168C&DEV_002A", "opens": false, "adapter": {"device_id": 42}}]})",
         ": /devices/0: \"opens\" is false but an \"adapter\" is given"},
        {"unnamed.json", R"({"devices": [{"opens": false}]})", ": /devices/0: a device needs its \"name\""},
        {"emptyname.json", R"({"devices": ["C:", ""]})", ": /devices/1: an empty name would end the device list"},
        {"both.json",
         R"({"devices": [{"adapter": {"device_id": "0x002A", "answers": {"OID_VENDOR_RX_STATS": [{"value": 1, "rx_stats": [1, 2]}]}}}]})",
         ": /devices/0/adapter/answers/OID_VENDOR_RX_STATS/0: an answer has one of \"value\", \"rx_stats\" and \"bytes\", "
         "not several"},
        {"chains.json",
         R"({"devices": [{"adapter": {"device_id": "0x002A", "answers": {"OID_VENDOR_RX_STATS": [{"rx_stats": [1]}]}}}]})",
         ": /devices/0/adapter/answers/OID_VENDOR_RX_STATS/0/rx_stats: expected [chain 0, chain 1]"},
        {"oid.json", R"({"devices": [{"adapter": {"device_id": "0x002A", "answers": {"OID_BOGUS": []}}}]})",
         ": /devices/0/adapter/answers/OID_BOGUS: \"OID_BOGUS\" is not an OID: one of OID_802_11_RSSI, "
         "OID_VENDOR_ANTENNA_RSSI, OID_VENDOR_RX_STATS or a number such as \"0xFF100018\""},
        {"selection.json", R"({"devices": [{"adapter": {"device_id": 28, "antenna_answers": {"3": {}}}}]})",
         ": /devices/0/adapter/antenna_answers/3: unknown key \"3\""},
        {"guid.json", R"({"wlan": {"interfaces": [{"guid": "{6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f}"}]}})",
         ": /wlan/interfaces/0/guid: \"{6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f}\" is not a GUID (8-4-4-4-12 hexadecimal "
         "digits)"},
        {"state.json", R"({"wlan": {"interfaces": [{"guid": "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f", "state": "asleep"}]}})",
         ": /wlan/interfaces/0/state: unknown interface state \"asleep\" (one of not_ready, connected, "
         "ad_hoc_network_formed, disconnecting, disconnected, associating, discovering, authenticating)"},
        {"duplicate.json",
         R"({"wlan": {"interfaces": [{"guid": "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f"}, {"guid": "6C2D4F8A-1B3E-4C5D-9E7F-0A1B2C3D4E5F"}]}})",
         ": /wlan/interfaces/1/guid: the same GUID as interface 0"},
        {"ssid.json", R"({"wlan": {"networks_in_range": ["a-network-name-of-thirty-three-by"]}})",
         ": /wlan/networks_in_range/0: a network name has at most 32 bytes, \"a-network-name-of-thirty-three-by\" has 33"},
        {"failure.json", R"({"wlan": {"failures": [{"operation": "WlanFreeMemory", "code": 5}]}})",
         ": /wlan/failures/0/operation: \"WlanFreeMemory\" is not an operation that can fail"},
    };
    for (const auto &row : rows) {
        // The path is kept because the expected message must quote it exactly as it was given to
        // --scenario.
        const std::string path = WriteScratch(row.file, row.text);
        const ToolRun run = RunTool({"--json", "--scenario", path, "rssi"});
        EXPECT_EQ(run.status, 64) << row.file;
        EXPECT_EQ(run.out, "") << row.file << ": nothing may run";
        EXPECT_EQ(run.err, "quentar: " + path + row.message + "\n") << row.file;
    }
    const struct {
        std::string path;
        // This is the complete text, newline included. It names no place within the file, because
        // nothing could be read from it.
        std::string err;
    } unreadable[] = {
        {"/nonexistent/machine.json", "quentar: /nonexistent/machine.json: cannot be read\n"},
        {ScratchFolder(), "quentar: " + ScratchFolder() + ": is a folder, not a file\n"},
    };
    for (const auto &row : unreadable) {
        const ToolRun run = RunTool({"--scenario", row.path, "status"});
        EXPECT_EQ(run.status, 64) << row.path;
        EXPECT_EQ(run.out, "") << row.path;
        EXPECT_EQ(run.err, row.err) << row.path;
    }
}

// A limits file that cannot judge is refused before anything runs, with the file, the place and the reason.
TEST(StationUsage, MalformedLimitsFilesNameFilePlaceAndReason)
{
    // No row passes --min, so the refusal has to come from the file. The last row gives no usable
    // minimum at all and still expects the unknown key to be reported, so keys are checked before
    // a missing minimum is.
    const struct {
        const char *file;
        std::string text;
        // 1e309 is well-formed JSON but lies above the largest double, about 1.8e308, so it is
        // refused for the whole file without a line and column. In limits-twice.json the repeated
        // max_dbm is refused instead of letting -20 or -30 win silently.
        std::string message; // after "quentar: check: " and the file's path
    } rows[] = {
        {"limits-syntax.json", "{\"min_dbm\": -70,\n}\n",
         ":2:1: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"limits-overflow.json", "{\"min_dbm\": 1e309}", ": (the whole file): number overflow parsing '1e309'"},
        {"limits-array.json", "[]", ": (the whole file): expected an object"},
        {"limits-key.json", R"({"min_dbm": -70, "max_imbalance": 10})", ": /max_imbalance: unknown key \"max_imbalance\""},
        {"limits-twice.json", R"({"min_dbm": -70, "antenna_0": {"max_dbm": -20, "max_dbm": -30}})",
         ": /antenna_0/max_dbm: the key \"max_dbm\" is given twice"},
        {"limits-type.json", R"({"min_dbm": "-70"})",
         ": /min_dbm: expected an integer from -2147483648 to 2147483647"},
        {"limits-fraction.json", R"({"min_dbm": -70.5})",
         ": /min_dbm: expected an integer from -2147483648 to 2147483647"},
        {"limits-imbalance.json", R"({"min_dbm": -70, "max_imbalance_db": 2000})",
         ": /max_imbalance_db: 2000 is out of range: expected an integer from 0 to 1000"},
        {"limits-antenna.json", R"({"min_dbm": -70, "antenna_2": {}})", ": /antenna_2: unknown key \"antenna_2\""},
        {"limits-antenna-key.json", R"({"antenna_1": {"min": -70}})", ": /antenna_1/min: unknown key \"min\""},
    };
    for (const auto &row : rows) {
        const std::string path = WriteScratch(row.file, row.text);
        const ToolRun run = RunTool({"--json", "check", "--limits", path});
        EXPECT_EQ(run.status, 64) << row.file;
        EXPECT_EQ(run.out, "") << row.file << ": nothing may run";
        // Only the first line is compared, unlike for scenario files, so further text may follow
        // the reason.
        EXPECT_EQ(FirstLine(run.err), "quentar: check: " + path + row.message) << row.file;
    }
    // A minimum for antenna 0 does not carry over to antenna 1. With neither --min nor a top-level
    // min_dbm the file is well formed but incomplete, and the message names the antenna left
    // without a level.
    const std::string noMinimum = WriteScratch("limits-no-min.json", R"({"antenna_0": {"min_dbm": -70}})");
    const ToolRun run = RunTool({"check", "--limits", noMinimum});
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(FirstLine(run.err),
              "quentar: check: --min is required (or min_dbm in a --limits file): antenna 1 has no minimum level");
    const ToolRun folder = RunTool({"check", "--limits", ScratchFolder()});
    EXPECT_EQ(FirstLine(folder.err), "quentar: check: " + ScratchFolder() + ": not a regular file");
}

// The second and third rows set the same variable. The no-adapter scenario ends rssi with 2, so
// the 0 of the third row shows that the option replaced it.
TEST(StationUsage, TheMachineComesFromTheOptionThenTheEnvironmentThenTheDefault)
{
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        // Compared whole, so an empty string demands silence, even from the row that exits with 2.
        std::string err;
    } rows[] = {
        {"default laptop", {"rssi"}, {}, 0, ""},
        {"the variable's scenario", {"rssi"}, {"QUENTAR_SIM_SCENARIO=" + Example("no-adapter")}, 2, ""},
        {"the option over the variable", {"--scenario", Example("default-laptop"), "rssi"},
         {"QUENTAR_SIM_SCENARIO=" + Example("no-adapter")}, 0, ""},
        {"an unreadable scenario in the variable", {"rssi"}, {"QUENTAR_SIM_SCENARIO=/nonexistent.json"}, 64,
         "quentar: /nonexistent.json: cannot be read\n"},
        {"a clock that is neither", {"rssi"}, {"QUENTAR_SIM_CLOCK=sometimes"}, 64,
         "quentar: QUENTAR_SIM_CLOCK=sometimes: expected virtual or real\n"},
    };
    for (const auto &row : rows) {
        const ToolRun run = RunTool(row.arguments, row.environment);
        EXPECT_EQ(run.status, row.status) << row.name << ": " << run.err;
        EXPECT_EQ(run.err, row.err) << row.name;
    }
    // The folder of the CSV file does not exist, so the file cannot be created. The empty standard
    // output shows that the refusal comes before the first reading is printed.
    const ToolRun unwritable = RunTool({"monitor", "--count", "1", "--csv", "/nonexistent/monitor.csv"});
    EXPECT_EQ(unwritable.status, 64);
    EXPECT_EQ(unwritable.out, "");
    // The reason stands alone here, without the usage that follows bad arguments.
    EXPECT_EQ(unwritable.err, "quentar: monitor: cannot write /nonexistent/monitor.csv\n");
}

} // namespace
