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

const std::string Atheros002A =
    "PCI#VEN_168C&DEV_002A&SUBSYS_3A6F1A3B&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}";
const std::string LaptopInterface =
    R"({"guid":"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f","description":"Atheros AR9280 Wireless Network Adapter","state":"disconnected"})";
const std::string ChosenDevice =
    R"({"name":")" + Atheros002A + R"(","device_id":42,"supported":true,"chosen":true,"opens":true})";
const std::string ChosenAdapter = R"({"device_id":42,"name":")" + Atheros002A + R"(","opens":true})";
const std::string LaptopInterfaceConnected =
    R"({"guid":"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f","description":"Atheros AR9280 Wireless Network Adapter","state":"connected"})";

const std::string ConnectedOnSecondCheck = "check for connection...Disconnected\n"
                                           "Iscconect AP return value: 1\n"
                                           "check for connection...Connected\n"
                                           "Iscconect AP return value: 0\n";
std::string Repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

std::vector<json> JsonLines(const std::string &text, std::string *fault)
{
    std::vector<json> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_discarded())
            *fault = "not a JSON line: " + line;
        lines.push_back(parsed);
    }
    return lines;
}

struct JsonRow {
    const char *name;
    std::string scenario; // path
    std::vector<std::string> arguments; // after --json
    int status;
    std::vector<std::string> objects;   // one expected JSON object per line of standard output
    std::string err;                    // standard error, whole
};

TEST(StationJson, EachCommandOnTheExampleMachines)
{
    const std::string ListFails = WriteScratch("list-fails.json", R"({"device_list_fails": true})");
    const std::string NoInterface = WriteScratch("no-interface.json", R"({"wlan": {"interfaces": []}})");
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
         {R"({"command":"check","adapter_found":true,"pass":true,"min_dbm":-70,"max_imbalance_db":10,
              "antennas":[{"antenna":0,"rssi_dbm":-57},{"antenna":1,"rssi_dbm":-64}],"imbalance_db":7,
              "reasons":[]})"}, ""},
        {"check, cable off", Example("antenna-cable-off"), {"check", "--min", "-70", "--max-imbalance", "10"}, 1,
         {R"({"command":"check","adapter_found":true,"pass":false,"min_dbm":-70,"max_imbalance_db":10,
              "antennas":[{"antenna":0,"rssi_dbm":-57},{"antenna":1,"rssi_dbm":-92}],"imbalance_db":35,
              "reasons":[{"code":"below_min","antenna":1,"by_db":22,"text":"antenna 1: -92 dBm is 22 dB below -70 dBm"},
                         {"code":"imbalance","imbalance_db":35,"text":"antennas differ by 35 dB, over 10 dB"}]})"},
         ""},
        {"check without an imbalance limit", Example("antenna-cable-off"), {"check", "--min=-95"}, 0,
         {R"({"command":"check","adapter_found":true,"pass":true,"min_dbm":-95,"max_imbalance_db":null,
              "antennas":[{"antenna":0,"rssi_dbm":-57},{"antenna":1,"rssi_dbm":-92}],"imbalance_db":35,
              "reasons":[]})"}, ""},
        {"check, no adapter", Example("no-adapter"), {"check", "--min", "-70"}, 2,
         {R"({"command":"check","adapter_found":false,"pass":false,"min_dbm":-70,"max_imbalance_db":null,
              "antennas":[],"imbalance_db":null,"reasons":[{"code":"no_adapter","text":"no supported adapter"}]})"},
         ""},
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
        {"connect, default laptop: the interface used", Example("default-laptop"), {"connect", "QUENTAR-TEST"}, 0,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":true,"returned":1,"interface":)" +
          LaptopInterfaceConnected + R"(,"reason":null})"}, ConnectedOnSecondCheck},
        {"connect, network up on the second attempt", Example("network-second-attempt"), {"connect", "QUENTAR-TEST"}, 0,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":true,"returned":1,"interface":)" +
          LaptopInterfaceConnected + R"(,"reason":null})"},
         "check for connection...Disconnected\nIscconect AP return value: 1\n" + ConnectedOnSecondCheck},
        {"connect, network not in range: not connected, the interface's last state", Example("default-laptop"),
         {"connect", "Elsewhere"}, 1,
         {R"({"command":"connect","network":"Elsewhere","connected":false,"returned":0,"interface":)" + LaptopInterface +
          R"(,"reason":{"code":"not_connected","state":"disconnected",
                       "text":"the interface Atheros AR9280 Wireless Network Adapter is disconnected"}})"},
         Repeated("check for connection...Disconnected\nIscconect AP return value: 1\n", 3)},
        {"connect, a name that is not UTF-8", Example("default-laptop"), {"connect", "Caf\xe9"}, 1,
         {R"({"command":"connect","network":"Caf\ufffd","connected":false,"returned":0,"interface":)" + LaptopInterface +
          R"(,"reason":{"code":"not_connected","state":"disconnected",
                       "text":"the interface Atheros AR9280 Wireless Network Adapter is disconnected"}})"},
         Repeated("check for connection...Disconnected\nIscconect AP return value: 1\n", 3)},
        {"connect, no interface", NoInterface, {"connect", "QUENTAR-TEST"}, 1,
         {R"({"command":"connect","network":"QUENTAR-TEST","connected":false,"returned":0,"interface":null,
              "reason":{"code":"no_interface","text":"the wireless LAN service lists no wireless interface"}})"},
         Repeated("Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n", 3)},
        {"connect, service not running", Example("service-not-running"), {"connect", "QUENTAR-TEST"}, 1,
         {R"j({"command":"connect","network":"QUENTAR-TEST","connected":false,"returned":0,"interface":null,
              "reason":{"code":"service_not_running","wlan_error":1062,
                        "text":"the wireless LAN service is not running (error 1062)"}})j"},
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
        std::vector<std::string> arguments{"--json", "--scenario", row.scenario};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, row.status) << row.name << ": exit status, stderr: " << run.err;
        std::string fault;
        const std::vector<json> lines = JsonLines(run.out, &fault);
        EXPECT_EQ(fault, "") << row.name;
        ASSERT_EQ(lines.size(), row.objects.size()) << row.name << ": expected " << row.objects.size()
                                                    << " JSON lines, got:\n" << run.out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], json::parse(row.objects[i])) << row.name << ", line " << i + 1;
        EXPECT_EQ(run.err, row.err) << row.name << ": standard error";
    }
}

struct TextRow {
    const char *name;
    std::string scenario;
    std::vector<std::string> arguments;
    int status;
    std::string out;
};

TEST(StationText, ForPeopleOnTheExampleMachines)
{
    const TextRow rows[] = {
        {"rssi", "default-laptop", {"rssi"}, 0, "antenna 0: -57 dBm\nantenna 1: -64 dBm\n"},
        {"rssi, no adapter", "no-adapter", {"rssi", "--antenna", "0"}, 2, "antenna 0: no supported adapter\n"},
        {"check passes", "default-laptop", {"check", "--min", "-70"}, 0,
         "antenna 0: -57 dBm\nantenna 1: -64 dBm\nPASS\n"},
        {"check fails for every reason", "antenna-cable-off", {"check", "--min", "-70", "--max-imbalance", "10"}, 1,
         "antenna 0: -57 dBm\nantenna 1: -92 dBm\nFAIL: antenna 1: -92 dBm is 22 dB below -70 dBm\n"
         "FAIL: antennas differ by 35 dB, over 10 dB\n"},
        {"check, no adapter", "no-adapter", {"check", "--min", "-70"}, 2, "FAIL: no supported adapter\n"},
        {"monitor off a terminal", "default-laptop", {"monitor", "--count", "2"}, 0,
         "1 0.90 s  antenna 0: -57 dBm  antenna 1: -64 dBm\n2 1.80 s  antenna 0: -57 dBm  antenna 1: -64 dBm\n"},
        {"connect, the library's lines on standard output", "default-laptop", {"connect", "QUENTAR-TEST"}, 0,
         ConnectedOnSecondCheck + "connected to QUENTAR-TEST on Atheros AR9280 Wireless Network Adapter "
                                  "(6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f)\n"},
        {"connect, why not", "service-not-running", {"connect", "QUENTAR-TEST"}, 1,
         Repeated("Invalid GUID \nIscconect AP return value: 87\nInvalid GUID \n", 3) +
             "not connected to QUENTAR-TEST after three attempts: the wireless LAN service is not running (error "
             "1062)\n"},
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
    const struct {
        const char *scenario;
        int status;
        const char *csv;
    } rows[] = {
        {"default-laptop", 0, "elapsed_s,antenna_0_dbm,antenna_1_dbm\n0.9,-57,-64\n1.8,-57,-64\n"},
        {"no-adapter", 2, "elapsed_s,antenna_0_dbm,antenna_1_dbm\n0,,\n0,,\n"},
    };
    for (const auto &row : rows) {
        const std::string csv = ScratchFolder() + "/monitor.csv";
        const ToolRun run =
            RunTool({"--json", "--scenario", Example(row.scenario), "monitor", "--count", "2", "--csv", csv});
        EXPECT_EQ(run.status, row.status) << row.scenario << ": " << run.err;
        EXPECT_EQ(ReadWhole(csv), row.csv) << row.scenario;
    }
}

TEST(StationJson, MonitorStopsAtCtrlCAfterTheMeasurementUnderWay)
{
    const std::string out = ScratchFolder() + "/monitor-stdout", csv = ScratchFolder() + "/interrupted.csv";
    std::remove(csv.c_str());
    const pid_t child = fork();
    if (child == 0) {
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(outFd, STDOUT_FILENO);
        // Real waits: the interrupt comes while a measurement is under way.
        SetChildEnvironment({"QUENTAR_SIM_CLOCK=real"});
        execl(QUENTAR_TOOL, QUENTAR_TOOL, "--json", "monitor", "--csv", csv.c_str(), nullptr);
        _exit(127);
    }
    // The header of the CSV file is written once Ctrl-C is handled.
    for (int wait = 0; wait < 1000 && ReadWhole(csv).empty(); ++wait)
        usleep(10000);
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string fault;
    const std::vector<json> lines = JsonLines(ReadWhole(out), &fault);
    EXPECT_EQ(fault, "");
    ASSERT_FALSE(lines.empty()) << "the measurement under way is reported";
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["index"], i + 1);
    const std::string rows = ReadWhole(csv);
    EXPECT_EQ(static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n')), lines.size() + 1)
        << "one CSV row per measurement:\n" << rows;
}

} // namespace
