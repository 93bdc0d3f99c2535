// The station program end to end on the example machines: each command's exit status, its JSON
// Lines, the library's text moved to standard error in JSON mode, and the text for people.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "run_tool.h"

namespace {

using nlohmann::json;

// The DEV_ part of these names is the device number in hexadecimal, which the JSON rows state in
// decimal: 002A is 42, 001C is 28 and 002B is 43. The names hold no quote or backslash, so they
// can be spliced into JSON text without escaping.
const std::string Atheros002A =
    "PCI#VEN_168C&DEV_002A&SUBSYS_3A6F1A3B&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}";
const std::string Atheros001C =
    "PCI#VEN_168C&DEV_001C&SUBSYS_204117AA&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}";
const std::string Atheros002B =
    "PCI#VEN_168C&DEV_002B&SUBSYS_E01F144F&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}";
// Written as JSON text so that it can be placed inside a larger expected object; the default
// laptop and the machine whose adapter does not open share it.
const std::string LaptopInterface =
    R"({"guid":"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f","description":"Atheros AR9280 Wireless Network Adapter","state":"disconnected"})";
const std::string ChosenDevice =
    R"({"name":")" + Atheros002A + R"(","device_id":42,"supported":true,"chosen":true,"opens":true})";
const std::string ChosenAdapter = R"({"device_id":42,"name":")" + Atheros002A + R"(","opens":true})";

// What the library prints when the first check finds no connection and the second does: 1 follows
// Disconnected, 0 follows Connected. JSON mode expects this on standard error, text mode on
// standard output ahead of the program's own line.
const std::string ConnectedOnSecondCheck = "check for connection...Disconnected\n"
                                           "Iscconect AP return value: 1\n"
                                           "check for connection...Connected\n"
                                           "Iscconect AP return value: 0\n";
// The limits part of a check object: the minimum and, where given, the imbalance, the default
// plausible window, no limits file.
std::string CheckLimits(const std::string &min, const std::string &maxImbalance)
{
    // A run of members without braces, so the caller supplies the commas around it. The arguments
    // are JSON text, which lets a row pass null for no imbalance limit. max_dbm and the window are
    // fixed here, so rows with a maximum or a window of their own write these members out.
    return R"("min_dbm":)" + min + R"(,"max_dbm":null,"max_imbalance_db":)" + maxImbalance +
           R"(,"plausible_min_dbm":-100,"plausible_max_dbm":-10,"limits_file":null)";
}

// Builds one whole antenna object. The limits stand in each antenna because a limits file can give
// one antenna its own: with plan.json antenna 1 is expected with a minimum of -60 beside a general
// one of -70.
std::string CheckAntenna(int antenna, int dbm, const std::string &min, const std::string &max = "null")
{
    return R"({"antenna":)" + std::to_string(antenna) + R"(,"rssi_dbm":)" + std::to_string(dbm) + R"(,"min_dbm":)" +
           min + R"(,"max_dbm":)" + max + "}";
}

// Begins with a space because the rows put it straight after the value, so that "antenna 0: -6"
// and this make one sentence within a JSON string.
const std::string EveryQueryFailed = " dBm is the value the library gives when every driver query fails";

// Serves output that the library goes through several times, such as the three rounds of a
// connection that does not come up. A count of zero gives an empty text.
std::string Repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Keeps one element per line, so an index still matches its line when one of them is not JSON. The
// fault is written only on a bad line, so the caller passes a valid pointer to an empty string and
// tests that it is still empty. With several bad lines the last one is named.
std::vector<json> JsonLines(const std::string &text, std::string *fault)
{
    std::vector<json> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // The third argument turns off exceptions: a line that does not parse gives a discarded
        // value instead of ending the test here. An empty line counts as bad too.
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_discarded())
            *fault = "not a JSON line: " + line;
        lines.push_back(parsed);
    }
    return lines;
}

// One run in JSON mode with what it must leave behind. The objects are compared as parsed values,
// so spacing and member order in a row do not matter, whereas a missing or additional member does.
struct JsonRow {
    const char *name;
    std::string scenario; // path
    std::vector<std::string> arguments; // after --json
    // 0 for success, 1 for a failed check or a connection that did not come up, 2 without a usable
    // adapter and 3 for an invalid measurement.
    int status;
    std::vector<std::string> objects;   // one expected JSON object per line of standard output
    std::string err;                    // standard error, whole
};

// Holds exit status, standard output and standard error of each run against its row. RunTool gives
// the child a virtual clock, which makes the monitor times exact: one antenna takes 0.45 s, so two
// rounds on antenna 1 report 0.45 and 0.9.
TEST(StationJson, EachCommandOnTheExampleMachines)
{
    // Its rows end with status 2 like those of a machine without adapter, but the status command
    // tells the two apart through device_list_read, and rssi shows the library's error three times
    // on standard error.
    const std::string ListFails = WriteScratch("list-fails.json", R"({"device_list_fails": true})");
    // The figures of a check follow from the two readings. With the cable off, -92 is 22 below the
    // minimum of -70, and -57 and -92 differ by 35, over the limit of 10. A driver fault makes the
    // verdict invalid even where the readings meet the limits: the 0x002A machine whose answers
    // fail still shows -57 and -64, 7 apart and above -70, yet ends with 3 and not 0. On 0x001C a
    // reading is the answered value less 6, so -47 gives -53 and an unanswered 0 gives -6.
    const JsonRow rows[] = {
        {"rssi, default laptop", Example("default-laptop"), {"rssi"}, 0,
         {R"({"command":"rssi","antenna":0,"adapter_found":true,"rssi_dbm":-57})",
          R"({"command":"rssi","antenna":1,"adapter_found":true,"rssi_dbm":-64})"}, ""},
        {"rssi antenna 1, 0x001C laptop", Example("laptop-001c"), {"rssi", "--antenna", "1"}, 0,
         {R"({"command":"rssi","antenna":1,"adapter_found":true,"rssi_dbm":-58})"}, ""},
        {"rssi, 0x002B laptop", Example("laptop-002b"), {"rssi"}, 0,
         {R"({"command":"rssi","antenna":0,"adapter_found":true,"rssi_dbm":-59})",
          R"({"command":"rssi","antenna":1,"adapter_found":true,"rssi_dbm":-63})"}, ""},
        {"rssi, no adapter", Example("no-adapter"), {"rssi"}, 2,
         {R"({"command":"rssi","antenna":0,"adapter_found":false,"rssi_dbm":null})",
          R"({"command":"rssi","antenna":1,"adapter_found":false,"rssi_dbm":null})"}, ""},
        {"rssi, adapter listed that does not open", Example("adapter-does-not-open"), {"rssi", "--antenna", "0"}, 2,
         {R"({"command":"rssi","antenna":0,"adapter_found":false,"rssi_dbm":null})"}, ""},
        {"check passes", Example("default-laptop"), {"check", "--min", "-70", "--max-imbalance", "10"}, 0,
         {R"({"command":"check","verdict":"pass","adapter_found":true,"pass":true,)" + CheckLimits("-70", "10") +
          R"(,"antennas":[)" + CheckAntenna(0, -57, "-70") + "," + CheckAntenna(1, -64, "-70") +
          R"(],"imbalance_db":7,"reasons":[]})"}, ""},
        {"check, cable off", Example("antenna-cable-off"), {"check", "--min", "-70", "--max-imbalance", "10"}, 1,
         {R"({"command":"check","verdict":"fail","adapter_found":true,"pass":false,)" + CheckLimits("-70", "10") +
          R"(,"antennas":[)" + CheckAntenna(0, -57, "-70") + "," + CheckAntenna(1, -92, "-70") + R"(],"imbalance_db":35,
              "reasons":[{"code":"below_min","antenna":1,"by_db":22,"text":"antenna 1: -92 dBm is 22 dB below -70 dBm"},
                         {"code":"imbalance","imbalance_db":35,"text":"antennas differ by 35 dB, over 10 dB"}]})"},
         ""},
        {"check without an imbalance limit", Example("antenna-cable-off"), {"check", "--min=-95"}, 0,
         {R"({"command":"check","verdict":"pass","adapter_found":true,"pass":true,)" + CheckLimits("-95", "null") +
          R"(,"antennas":[)" + CheckAntenna(0, -57, "-95") + "," + CheckAntenna(1, -92, "-95") +
          R"(],"imbalance_db":35,"reasons":[]})"}, ""},
        {"check above the maximum", Example("laptop-001c"), {"check", "--min", "-70", "--max", "-55"}, 1,
         {R"({"command":"check","verdict":"fail","adapter_found":true,"pass":false,"min_dbm":-70,"max_dbm":-55,
              "max_imbalance_db":null,"plausible_min_dbm":-100,"plausible_max_dbm":-10,"limits_file":null,
              "antennas":[)" + CheckAntenna(0, -53, "-70", "-55") + "," + CheckAntenna(1, -58, "-70", "-55") +
          R"(],"imbalance_db":5,
              "reasons":[{"code":"above_max","antenna":0,"by_db":2,"text":"antenna 0: -53 dBm is 2 dB above -55 dBm"}]})"},
         ""},
        {"check, no adapter", Example("no-adapter"), {"check", "--min", "-70"}, 2,
         {R"({"command":"check","verdict":"no_adapter","adapter_found":false,"pass":false,)" +
          CheckLimits("-70", "null") +
          R"(,"antennas":[],"imbalance_db":null,"reasons":[{"code":"no_adapter","text":"no supported adapter"}]})"},
         ""},
        // INVALID on each device: a driver that answers nothing, one that fails its answers yet writes
        // them, one that refuses the antenna selection.
        {"check, 0x001C, every query fails", Example("driver-queries-fail"), {"check", "--min", "-70"}, 3,
         {R"({"command":"check","verdict":"invalid","adapter_found":true,"pass":false,)" + CheckLimits("-70", "null") +
          R"(,"antennas":[)" + CheckAntenna(0, -6, "-70") + "," + CheckAntenna(1, -6, "-70") + R"(],"imbalance_db":0,
              "reasons":[{"code":"signal_query_failed","oid":"0xFF210004",
                          "text":"the driver fails the signal query (OID 0xFF210004): the library would give -6 dBm"},
                         {"code":"every_query_failed","antenna":0,"text":"antenna 0: -6)" + EveryQueryFailed + R"("},
                         {"code":"every_query_failed","antenna":1,"text":"antenna 1: -6)" + EveryQueryFailed + R"("}]})"},
         ""},
        {"check, 0x002A, the answers fail but leave their records", Example("driver-fails-but-writes"),
         {"check", "--min", "-70", "--max-imbalance", "10"}, 3,
         {R"({"command":"check","verdict":"invalid","adapter_found":true,"pass":false,)" + CheckLimits("-70", "10") +
          R"(,"antennas":[)" + CheckAntenna(0, -57, "-70") + "," + CheckAntenna(1, -64, "-70") + R"(],"imbalance_db":7,
              "reasons":[{"code":"signal_query_failed","oid":"0xFF100018",
                          "text":"the driver fails the signal query (OID 0xFF100018): the library would give -96 dBm"}]})"},
         ""},
        {"check, 0x002B, the selection refused", Example("driver-refuses-selection"), {"check", "--min", "-70"}, 3,
         {R"({"command":"check","verdict":"invalid","adapter_found":true,"pass":false,)" + CheckLimits("-70", "null") +
          R"(,"antennas":[)" + CheckAntenna(0, -59, "-70") + "," + CheckAntenna(1, -59, "-70") + R"(],"imbalance_db":0,
              "reasons":[{"code":"selection_refused",
                          "text":"the driver refuses the antenna selection: both antennas would read the same one"}]})"},
         ""},
        {"check, a value outside a window of its own", Example("default-laptop"),
         {"check", "--min", "-70", "--plausible-max", "-60"}, 3,
         {R"({"command":"check","verdict":"invalid","adapter_found":true,"pass":false,"min_dbm":-70,"max_dbm":null,
              "max_imbalance_db":null,"plausible_min_dbm":-100,"plausible_max_dbm":-60,"limits_file":null,
              "antennas":[)" + CheckAntenna(0, -57, "-70") + "," + CheckAntenna(1, -64, "-70") + R"(],"imbalance_db":7,
              "reasons":[{"code":"implausible","antenna":0,
                          "text":"antenna 0: -57 dBm is outside the plausible window -100 to -60 dBm"}]})"},
         ""},
        {"check of readings a host measured", Example("default-laptop"), {"check", "--min", "-70", "--readings=-6,-80"},
         3,
         {R"({"command":"check","verdict":"invalid","adapter_found":true,"pass":false,)" + CheckLimits("-70", "null") +
          R"(,"antennas":[)" + CheckAntenna(0, -6, "-70") + "," + CheckAntenna(1, -80, "-70") + R"(],"imbalance_db":74,
              "reasons":[{"code":"implausible","antenna":0,
                          "text":"antenna 0: -6 dBm is outside the plausible window -100 to -10 dBm"}]})"},
         ""},
        {"check of readings a host found no adapter for", Example("default-laptop"),
         {"check", "--min", "-70", "--readings", "none,none"}, 2,
         {R"({"command":"check","verdict":"no_adapter","adapter_found":false,"pass":false,)" +
          CheckLimits("-70", "null") +
          R"(,"antennas":[],"imbalance_db":null,"reasons":[{"code":"no_adapter","text":"no supported adapter"}]})"},
         ""},
        {"diagnose, default laptop", Example("default-laptop"), {"diagnose"}, 0,
         {R"({"command":"diagnose","device_list_read":true,"adapter":{"device_id":42,"name":")" + Atheros002A + R"("},
              "requests":[{"request":"query","oid":"0xFF100018","selection":null,"accepted":true,"bytes":56,
                           "expected_bytes":56,"values":[38,31]}],
              "conclusion":{"code":"sound",
                            "text":"the driver accepts every request of the measurement and answers it in full"}})"},
         ""},
        {"diagnose, 0x001C laptop", Example("laptop-001c"), {"diagnose"}, 0,
         {R"({"command":"diagnose","device_list_read":true,"adapter":{"device_id":28,"name":")" + Atheros001C + R"("},
              "requests":[{"request":"select_antenna","oid":"0xFF500005","selection":1,"accepted":true},
                          {"request":"query","oid":"0xFF210004","selection":1,"accepted":true,"bytes":4,
                           "expected_bytes":4,"values":[-47]},
                          {"request":"select_antenna","oid":"0xFF500005","selection":2,"accepted":true},
                          {"request":"query","oid":"0xFF210004","selection":2,"accepted":true,"bytes":4,
                           "expected_bytes":4,"values":[-52]}],
              "conclusion":{"code":"sound",
                            "text":"the driver accepts every request of the measurement and answers it in full"}})"},
         ""},
        {"diagnose, the selection refused", Example("driver-refuses-selection"), {"diagnose"}, 3,
         {R"({"command":"diagnose","device_list_read":true,"adapter":{"device_id":43,"name":")" + Atheros002B + R"("},
              "requests":[{"request":"select_antenna","oid":"0xFF500005","selection":1,"accepted":false},
                          {"request":"query","oid":"0xFF100018","selection":1,"accepted":true,"bytes":56,
                           "expected_bytes":56,"values":[36,20]},
                          {"request":"select_antenna","oid":"0xFF500005","selection":2,"accepted":false},
                          {"request":"query","oid":"0xFF100018","selection":2,"accepted":true,"bytes":56,
                           "expected_bytes":56,"values":[37,20]}],
              "conclusion":{"code":"selection_refused",
                            "text":"the driver refuses the antenna selection: both antennas would read the same one"}})"},
         ""},
        {"diagnose, the answers fail but leave their records", Example("driver-fails-but-writes"), {"diagnose"}, 3,
         {R"({"command":"diagnose","device_list_read":true,"adapter":{"device_id":42,"name":")" + Atheros002A + R"("},
              "requests":[{"request":"query","oid":"0xFF100018","selection":null,"accepted":false,"bytes":0,
                           "expected_bytes":56,"values":[38,31]}],
              "conclusion":{"code":"signal_query_failed",
                            "text":"the driver fails the signal query (OID 0xFF100018): the library would give -96 dBm"}})"},
         ""},
        {"diagnose, no adapter", Example("no-adapter"), {"diagnose"}, 2,
         {R"({"command":"diagnose","device_list_read":true,"adapter":null,"requests":[],
              "conclusion":{"code":"no_adapter","text":"no supported adapter opens"}})"}, ""},
        {"status, default laptop", Example("default-laptop"), {"status"}, 0,
         {R"({"command":"status","device_list_read":true,"devices":[)" + ChosenDevice + R"(],"adapter":)" +
          ChosenAdapter + R"(,"interfaces":[)" + LaptopInterface + R"(],"wlan_error":null})"}, ""},
        {"status, adapter listed that does not open", Example("adapter-does-not-open"), {"status"}, 2,
         {R"({"command":"status","device_list_read":true,"devices":[{"name":")" + Atheros002A +
          R"(","device_id":42,"supported":true,"chosen":false,"opens":false}],"adapter":null,"interfaces":[)" +
          LaptopInterface + R"(],"wlan_error":null})"}, ""},
        {"status, no adapter", Example("no-adapter"), {"status"}, 2,
         {R"({"command":"status","device_list_read":true,"devices":[],"adapter":null,
              "interfaces":[{"guid":"1f0e2d3c-4b5a-4968-8776-a5b4c3d2e1f0","description":"Intel(R) WiFi Link 5100 AGN",
                             "state":"disconnected"}],"wlan_error":null})"}, ""},
        {"status, service not running", Example("service-not-running"), {"status"}, 0,
         {R"({"command":"status","device_list_read":true,"devices":[)" + ChosenDevice + R"(],"adapter":)" +
          ChosenAdapter + R"(,"interfaces":[],"wlan_error":1062})"}, ""},
        {"connect, default laptop", Example("default-laptop"), {"connect", "QUENTAR-TEST"}, 0,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":true,"returned":1})"}, ConnectedOnSecondCheck},
        {"connect, network up on the second attempt", Example("network-second-attempt"), {"connect", "QUENTAR-TEST"}, 0,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":true,"returned":1})"},
         "check for connection...Disconnected\nIscconect AP return value: 1\n" + ConnectedOnSecondCheck},
        {"connect, network not in range", Example("default-laptop"), {"connect", "Elsewhere"}, 1,
         {R"({"command":"connect","network":"Elsewhere","connected":false,"returned":0})"},
         Repeated("check for connection...Disconnected\nIscconect AP return value: 1\n", 3)},
        {"connect, a name that is not UTF-8", Example("default-laptop"), {"connect", "Caf\xe9"}, 1,
         {R"({"command":"connect","network":"Caf\ufffd","connected":false,"returned":0})"},
         Repeated("check for connection...Disconnected\nIscconect AP return value: 1\n", 3)},
        {"connect, service not running", Example("service-not-running"), {"connect", "QUENTAR-TEST"}, 1,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":false,"returned":0})"},
         // Without the service no interface is listed: the handlers get an empty GUID string.
         Repeated("Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n", 3)},
        {"disconnect", Example("default-laptop"), {"disconnect"}, 0, {R"({"command":"disconnect","returned":1})"}, ""},
        {"monitor one antenna twice", Example("default-laptop"), {"monitor", "--antenna", "1", "--count", "2"}, 0,
         {R"({"command":"monitor","index":1,"elapsed_s":0.45,
              "antennas":[{"antenna":1,"adapter_found":true,"rssi_dbm":-64}]})",
          R"({"command":"monitor","index":2,"elapsed_s":0.9,
              "antennas":[{"antenna":1,"adapter_found":true,"rssi_dbm":-64}]})"}, ""},
        {"status, the device list does not read", ListFails, {"status"}, 2,
         {R"({"command":"status","device_list_read":false,"devices":[],"adapter":null,"interfaces":[],
              "wlan_error":null})"}, ""},
        {"rssi, the device list does not read", ListFails, {"rssi", "--antenna", "1"}, 2,
         {R"({"command":"rssi","antenna":1,"adapter_found":false,"rssi_dbm":null})"},
         Repeated("error: Query device list\n", 3)},
        {"monitor, no adapter", Example("no-adapter"), {"monitor", "--count", "1"}, 2,
         {R"({"command":"monitor","index":1,"elapsed_s":0,
              "antennas":[{"antenna":0,"adapter_found":false,"rssi_dbm":null},
                          {"antenna":1,"adapter_found":false,"rssi_dbm":null}]})"}, ""},
    };
    for (const JsonRow &row : rows) {
        // The global options stand before the command, with which a row's arguments begin. RunTool
        // clears the scenario variable in the child, so the machine is named here.
        std::vector<std::string> arguments{"--json", "--scenario", row.scenario};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, row.status) << row.name << ": exit status, stderr: " << run.err;
        std::string fault;
        const std::vector<json> lines = JsonLines(run.out, &fault);
        EXPECT_EQ(fault, "") << row.name;
        // The loop below indexes row.objects by line, so the counts must agree first. A mismatch
        // leaves the whole test, and the later rows are not run.
        ASSERT_EQ(lines.size(), row.objects.size()) << row.name << ": expected " << row.objects.size()
                                                    << " JSON lines, got:\n" << run.out;
        // The expected text is parsed with exceptions on, so a mistyped row shows up as an error
        // of its own and not as a difference. Elapsed times must match as exact doubles.
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], json::parse(row.objects[i])) << row.name << ", line " << i + 1;
        // In JSON mode the library's lines belong here and not among the JSON Lines. The whole
        // text is compared, so a line lost, doubled or added fails the row.
        EXPECT_EQ(run.err, row.err) << row.name << ": standard error";
    }
}

// Here scenario is the bare name of an example machine, which the test passes through Example;
// JsonRow takes a path because one of its machines is a scratch file. Standard error has no field,
// as it must be empty.
struct TextRow {
    const char *name;
    std::string scenario;
    std::vector<std::string> arguments;
    int status;
    std::string out;
};

// Without --json the output is for reading: devices appear in hexadecimal, a check ends in PASS,
// FAIL or INVALID lines, and the library's lines stay on standard output ahead of the result.
TEST(StationText, ForPeopleOnTheExampleMachines)
{
    // A failed check prints one line per reason after the readings, so the machine with the cable
    // off gets two FAIL lines. Without adapter there are no readings and the FAIL line stands
    // alone. Monitor reads both antennas at 0.45 s each, hence 0.90 s and 1.80 s. In the diagnose
    // row the driver accepts both selections but fails both queries, and the conclusion gives what
    // the library would make of that, -6 dBm.
    const TextRow rows[] = {
        {"rssi", "default-laptop", {"rssi"}, 0, "antenna 0: -57 dBm\nantenna 1: -64 dBm\n"},
        {"rssi, no adapter", "no-adapter", {"rssi", "--antenna", "0"}, 2, "antenna 0: no supported adapter\n"},
        {"check passes", "default-laptop", {"check", "--min", "-70"}, 0,
         "antenna 0: -57 dBm\nantenna 1: -64 dBm\nPASS\n"},
        {"check fails for every reason", "antenna-cable-off", {"check", "--min", "-70", "--max-imbalance", "10"}, 1,
         "antenna 0: -57 dBm\nantenna 1: -92 dBm\nFAIL: antenna 1: -92 dBm is 22 dB below -70 dBm\n"
         "FAIL: antennas differ by 35 dB, over 10 dB\n"},
        {"check, no adapter", "no-adapter", {"check", "--min", "-70"}, 2, "FAIL: no supported adapter\n"},
        {"check, the selection refused", "driver-refuses-selection", {"check", "--min", "-70"}, 3,
         "antenna 0: -59 dBm\nantenna 1: -59 dBm\n"
         "INVALID: the driver refuses the antenna selection: both antennas would read the same one\n"},
        {"diagnose, every query fails", "driver-queries-fail", {"diagnose"}, 3,
         "adapter: device 0x001C, " + Atheros001C +
             "\nselect antenna value 1 (OID 0xFF500005): accepted"
             "\nquery OID 0xFF210004 after selecting value 1: failed, 0 of 4 bytes, value 0"
             "\nselect antenna value 2 (OID 0xFF500005): accepted"
             "\nquery OID 0xFF210004 after selecting value 2: failed, 0 of 4 bytes, value 0"
             "\nconclusion: the driver fails the signal query (OID 0xFF210004): the library would give -6 dBm\n"},
        {"monitor off a terminal", "default-laptop", {"monitor", "--count", "2"}, 0,
         "1 0.90 s  antenna 0: -57 dBm  antenna 1: -64 dBm\n2 1.80 s  antenna 0: -57 dBm  antenna 1: -64 dBm\n"},
        {"connect, the library's lines on standard output", "default-laptop", {"connect", "QUENTAR-TEST"}, 0,
         ConnectedOnSecondCheck + "connected to QUENTAR-TEST\n"},
        {"status, service not running", "service-not-running", {"status"}, 0,
         "devices of vendor 0x168C:\n  0x002A supported  opens         <- measured  " + Atheros002A +
             "\nadapter: device 0x002A, " + Atheros002A +
             "\nwireless interfaces: the wireless LAN service cannot be asked (error 1062)\n"},
        {"status, no adapter", "no-adapter", {"status"}, 2,
         "devices of vendor 0x168C: none listed\nadapter: none that opens\nwireless interfaces:\n"
         "  1f0e2d3c-4b5a-4968-8776-a5b4c3d2e1f0  disconnected  Intel(R) WiFi Link 5100 AGN\n"},
    };
    for (const TextRow &row : rows) {
        std::vector<std::string> arguments{"--scenario", Example(row.scenario)};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, row.status) << row.name << ": exit status, stderr: " << run.err;
        EXPECT_EQ(run.out, row.out) << row.name;
        EXPECT_EQ(run.err, "") << row.name << ": no progress line off a terminal";
    }
}

TEST(StationText, MonitorWritesTimeAndValuesToCsv)
{
    // A round reads both antennas at 0.45 s each on the virtual clock, so the rows stand at 0.9
    // and 1.8. Without adapter the rounds are still written: the time is 0 and the two values are
    // left empty.
    const struct {
        const char *scenario;
        int status;
        const char *csv;
    } rows[] = {
        {"default-laptop", 0, "elapsed_s,antenna_0_dbm,antenna_1_dbm\n0.9,-57,-64\n1.8,-57,-64\n"},
        {"no-adapter", 2, "elapsed_s,antenna_0_dbm,antenna_1_dbm\n0,,\n0,,\n"},
    };
    for (const auto &row : rows) {
        // Both rows use one path, so the second run finds the file of the first. The exact
        // comparison below therefore also requires that monitor replaces the content and does not
        // append.
        const std::string csv = ScratchFolder() + "/monitor.csv";
        const ToolRun run =
            RunTool({"--json", "--scenario", Example(row.scenario), "monitor", "--count", "2", "--csv", csv});
        EXPECT_EQ(run.status, row.status) << row.scenario << ": " << run.err;
        EXPECT_EQ(ReadWhole(csv), row.csv) << row.scenario;
    }
}

// Limits from a file, and options that override them; the result names the file and its SHA-256.
TEST(StationJson, CheckTakesItsLimitsFromAFile)
{
    // With the default laptop's -57 and -64 this file fails the check twice: antenna 1 lies 4
    // below its own minimum of -60, and the difference of 7 is over the limit of 5. Antenna 0
    // keeps the general minimum of -70.
    const std::string plan = WriteScratch(
        "plan.json", "{\"min_dbm\": -70, \"max_dbm\": -20, \"max_imbalance_db\": 5, \"antenna_1\": {\"min_dbm\": -60}}\n");
    // Belongs to the exact bytes written above: a change to the text, down to the line break at
    // its end, needs a new digest here.
    const std::string planDigest = "78953f5589e0e42114286c298e929bd5145606b1ade1c8cf9a1864c4247a41be";
    // An upper end of -60 puts antenna 0's -57 outside the plausible window while -64 stays
    // inside. The description must be accepted beside the limits.
    const std::string window = WriteScratch(
        "window.json", "{\"description\": \"station 3\", \"min_dbm\": -70, \"plausible_max_dbm\": -60}\n");
    const std::string windowDigest = "f2ff7353c5c5540d8b3cafc22241a38b910a839c1cb78d1260ea1ac7d6ee5fb3";
    // In the second row --min -80 replaces both the file's -70 and antenna 1's own -60, while the
    // maximum of -20, not given again, still comes from the file. Its imbalance limit of 7 equals
    // the measured difference, so a value on the limit passes. In the last row --plausible-max -10
    // widens the window again, and the check passes. The file stays named in the result even where
    // options override it.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string fields; // the fields of the result that the limits decide
    } rows[] = {
        {"the file's limits, antenna 1's own minimum", {"--limits", plan}, 1,
         R"({"verdict":"fail","min_dbm":-70,"max_dbm":-20,"max_imbalance_db":5,"plausible_max_dbm":-10,
             "limits_file":{"path":")" + plan + R"(","sha256":")" + planDigest + R"("},
             "antennas":[)" + CheckAntenna(0, -57, "-70", "-20") + "," + CheckAntenna(1, -64, "-60", "-20") + R"(],
             "reasons":["below_min","imbalance"]})"},
        {"the options over the file's", {"--limits", plan, "--min", "-80", "--max-imbalance", "7"}, 0,
         R"({"verdict":"pass","min_dbm":-80,"max_dbm":-20,"max_imbalance_db":7,"plausible_max_dbm":-10,
             "limits_file":{"path":")" + plan + R"(","sha256":")" + planDigest + R"("},
             "antennas":[)" + CheckAntenna(0, -57, "-80", "-20") + "," + CheckAntenna(1, -64, "-80", "-20") + R"(],
             "reasons":[]})"},
        {"the file's plausible window", {"--limits", window}, 3,
         R"({"verdict":"invalid","min_dbm":-70,"max_dbm":null,"max_imbalance_db":null,"plausible_max_dbm":-60,
             "limits_file":{"path":")" + window + R"(","sha256":")" + windowDigest + R"("},
             "antennas":[)" + CheckAntenna(0, -57, "-70") + "," + CheckAntenna(1, -64, "-70") + R"(],
             "reasons":["implausible"]})"},
        {"the window given again", {"--limits", window, "--plausible-max", "-10"}, 0,
         R"({"verdict":"pass","min_dbm":-70,"max_dbm":null,"max_imbalance_db":null,"plausible_max_dbm":-10,
             "limits_file":{"path":")" + window + R"(","sha256":")" + windowDigest + R"("},
             "antennas":[)" + CheckAntenna(0, -57, "-70") + "," + CheckAntenna(1, -64, "-70") + R"(],
             "reasons":[]})"},
    };
    for (const auto &row : rows) {
        // No --scenario is given and the child has no scenario variable, so the program measures
        // the default laptop.
        std::vector<std::string> arguments{"--json", "check"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, row.status) << row.name << ": " << run.err;
        // A check writes one object, so the whole output is parsed at once; a second object after
        // it would give a discarded value and fail the assertion below.
        json result = json::parse(run.out, nullptr, false);
        // Comes before the first lookup by key, which throws on a discarded value.
        ASSERT_TRUE(result.is_object()) << row.name << ": " << run.out;
        // Reduces each reason to its code, in the order reported; the texts and figures of the
        // reasons are compared in EachCommandOnTheExampleMachines.
        json codes = json::array();
        for (const json &reason : result["reasons"])
            codes.push_back(reason["code"]);
        result["reasons"] = codes;
        const json expected = json::parse(row.fields);
        // Walks the expected members, not the result's: what a row does not name, such as
        // imbalance_db, is not compared.
        for (const auto &field : expected.items())
            EXPECT_EQ(result[field.key()], field.value()) << row.name << ": " << field.key();
    }
}

// The cases the Python package runs too, both ways: the program is the one that judges.
TEST(StationJson, TheSharedCheckCases)
{
    const json table = json::parse(ReadWhole(QUENTAR_CHECK_CASES));
    // The option of each limit of a case.
    const std::pair<const char *, const char *> options[] = {{"min", "--min"},
                                                             {"max", "--max"},
                                                             {"max_imbalance", "--max-imbalance"},
                                                             {"plausible_min", "--plausible-min"},
                                                             {"plausible_max", "--plausible-max"}};
    // A table without cases would leave the loop nothing to do, and the test would pass without
    // having run the program.
    ASSERT_FALSE(table["cases"].empty());
    for (const json &row : table["cases"]) {
        const std::string name = row["name"];
        std::vector<std::string> arguments{"--json", "--scenario", Example(row["scenario"]), "check"};
        // Adds an option only for a limit the case has, so the program's default holds for the
        // others. dump gives the number as JSON text: a min of -70 becomes the two arguments --min
        // and -70.
        for (const auto &[key, option] : options) {
            if (row["limits"].contains(key))
                arguments.insert(arguments.end(), {option, row["limits"][key].dump()});
        }
        // The reverse check: a limit whose name is not in options would otherwise be dropped
        // without a word, and the case would be judged on fewer limits than it states.
        for (const auto &limit : row["limits"].items()) {
            EXPECT_TRUE(std::any_of(std::begin(options), std::end(options),
                                    [&](const auto &known) { return limit.key() == known.first; }))
                << name << ": a limit without an option: " << limit.key();
        }
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, row["status"]) << name << ": " << run.err;
        // 64 is the usage error of sysexits.h: the command line is refused without a result, so
        // standard output must be empty and there is no verdict or reason to compare.
        if (row["status"] == 64) {
            EXPECT_EQ(run.out, "") << name;
            continue;
        }
        const json result = json::parse(run.out, nullptr, false);
        ASSERT_TRUE(result.is_object()) << name << ": " << run.out;
        EXPECT_EQ(result["verdict"], row["verdict"]) << name;
        // The verdicts fail, invalid and no_adapter must give false here, so pass cannot disagree
        // with the verdict.
        EXPECT_EQ(result["pass"], row["verdict"] == "pass") << name;
        json codes = json::array();
        for (const json &reason : result["reasons"])
            codes.push_back(reason["code"]);
        EXPECT_EQ(codes, row["reasons"]) << name;
    }
}

// Starts monitor without a count, interrupts it and checks that it ends by itself with its two
// outputs in step. The child is forked here because RunTool returns only after its child has
// ended, whereas the signal needs the process id while the program runs.
TEST(StationJson, MonitorStopsAtCtrlCAfterTheMeasurementUnderWay)
{
    const std::string out = ScratchFolder() + "/monitor-stdout", csv = ScratchFolder() + "/interrupted.csv";
    // A file left from before would end the wait below at once, and the signal could arrive before
    // the program handles it.
    std::remove(csv.c_str());
    const pid_t child = fork();
    if (child == 0) {
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(outFd, STDOUT_FILENO);
        // Real waits: the interrupt comes while a measurement is under way.
        SetChildEnvironment({"QUENTAR_SIM_CLOCK=real"});
        execl(QUENTAR_TOOL, QUENTAR_TOOL, "--json", "monitor", "--csv", csv.c_str(), nullptr);
        // Reached only when execl fails. The child must end here, or it would go on with the tests
        // as a second copy of the test program.
        _exit(127);
    }
    // The header of the CSV file is written once Ctrl-C is handled.
    for (int wait = 0; wait < 1000 && ReadWhole(csv).empty(); ++wait)
        usleep(10000);
    // Sent once the header is seen, or after 1000 waits of 10 ms, about 10 s, if it does not
    // appear.
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A process that SIGINT kills because no handler was in place has not exited in this sense,
    // and its exit status would mean nothing.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string fault;
    const std::vector<json> lines = JsonLines(ReadWhole(out), &fault);
    EXPECT_EQ(fault, "");
    // The interrupt may come during the first measurement, so one line is the least to expect. The
    // number depends on timing, so the checks below work from the count found.
    ASSERT_FALSE(lines.empty()) << "the measurement under way is reported";
    // index starts at 1 and has no gaps: the first line holds 1, the second 2.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["index"], i + 1);
    const std::string rows = ReadWhole(csv);
    // Counts line breaks: the header adds one to the measurements, so 3 JSON lines go with 4
    // breaks. A last row cut off before its line break would leave the count one short.
    EXPECT_EQ(static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n')), lines.size() + 1)
        << "one CSV row per measurement:\n" << rows;
}

} // namespace
