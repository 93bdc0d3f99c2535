// Scenario files as the simulated machine serves them: each kind of answer, the antenna selection,
// the device list and the wireless LAN service's scripted behaviour, seen through the library.
#include <string>

#include "quentar.h"
#include "sim/native/scenario.h"
#include "tests/support/sim_test.h"

namespace {

// Runs JSON scenario texts through the simulated machine and checks what the exported calls make
// of them. The table tests reset the machine for each row, load its text, make one library call,
// and compare the value, the printed text and the resources left outstanding. The marker is the
// starting value of a measurement's result, so finding it afterwards means that nothing was
// measured. The other tests read the device list directly and check that a refused scenario
// changes nothing.
constexpr int Marker = static_cast<int>(0xdeadbeef);

class ScenarioTest : public SimTest {
protected:
    void Load(const std::string &text)
    {
        std::string error;
        // A failed ASSERT leaves Load but not the test that called it, so the row's own checks
        // still run. The file name is just a label for the error text; no file is opened.
        ASSERT_TRUE(sim::LoadScenario(text, "row.json", &error)) << error;
    }
};

TEST_F(ScenarioTest, AdapterAnswersReachTheMeasurement)
{
    const struct {
        const char *name;
        // A device id may be a number or a hexadecimal string: 28 is 0x001C, the device in the
        // name that does not open.
        const char *scenario;
        // Counted from 0, while the keys of antenna_answers are the driver's selection values. On
        // 0x002B, antenna 1 therefore gets the answers under "2", and 10 gives -86. With sets
        // rejected the general answers apply, and 30 gives -66.
        unsigned short antenna;
        // The rows for device 28 fit a mean of 15 answers less 6. One 0 and then -60 repeated is
        // 14 * -60 / 15 = -56, giving -62; with the two alternating, 7 * -60 / 15 = -28, giving
        // -34. The receive statistics fit the value less 96, so a failed query, at -96, counts as
        // 0.
        int result;
        // A list that cannot be read prints its line three times in one call, while a listed name
        // that does not open prints nothing.
        const char *err;
    } rows[] = {
        {"raw bytes", R"({"devices": [{"adapter": {"device_id": 28, "answers":
            {"OID_VENDOR_ANTENNA_RSSI": [{"bytes": "d8ffffff"}]}}}]})", 0, -46, ""},
        {"a failing query with a byte count", R"({"devices": [{"adapter": {"device_id": "0x002A", "answers":
            {"OID_VENDOR_RX_STATS": [{"fails": true, "reported": 56}]}}}]})", 0, -96, ""},
        {"the answers of the antenna selected", R"({"devices": [{"adapter": {"device_id": "0x002B",
            "answers": {"OID_VENDOR_RX_STATS": [{"rx_stats": [30, 0]}]},
            "antenna_answers": {"2": {"OID_VENDOR_RX_STATS": [{"rx_stats": [10, 0]}]}}}}]})", 1, -86, ""},
        {"sets rejected: no antenna selected", R"({"devices": [{"adapter": {"device_id": "0x002B", "rejects_sets": true,
            "answers": {"OID_VENDOR_RX_STATS": [{"rx_stats": [30, 0]}]},
            "antenna_answers": {"2": {"OID_VENDOR_RX_STATS": [{"rx_stats": [10, 0]}]}}}}]})", 1, -66, ""},
        {"an OID by number", R"({"devices": [{"adapter": {"device_id": "0x002A", "answers":
            {"0xFF100018": [{"rx_stats": [30, 20]}]}}}]})", 1, -76, ""},
        {"the last answer repeats", R"({"devices": [{"adapter": {"device_id": 28, "answers":
            {"OID_VENDOR_ANTENNA_RSSI": [{"value": 0}, {"value": -60}]}}}]})", 0, -62, ""},
        {"answers start over", R"({"devices": [{"adapter": {"device_id": 28, "cycle_answers": true, "answers":
            {"OID_VENDOR_ANTENNA_RSSI": [{"value": 0}, {"value": -60}]}}}]})", 0, -34, ""},
        {"a name listed that does not open", R"({"devices": [{"name": "PCI#VEN_168C&DEV_001C", "opens": false}]})", 0,
         Marker, ""},
        {"the device list does not read", R"({"device_list_fails": true,
            "devices": [{"adapter": {"device_id": 28, "answers": {"OID_VENDOR_ANTENNA_RSSI": [{"value": -60}]}}}]})", 0,
         Marker, "error: Query device list\nerror: Query device list\nerror: Query device list\n"},
    };
    for (const auto &row : rows) {
        // Clears the text and answers of the row before, which would otherwise mix with this
        // row's.
        sim::Reset();
        Load(row.scenario);
        int result = Marker;
        GetAntRSSI(row.antenna, &result);
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(sim::StandardErrorText(), row.err) << row.name;
        EXPECT_TRUE(NothingOutstanding()) << row.name;
    }
}

TEST_F(ScenarioTest, AnAdapterWithoutNameIsListedUnderItsPciName)
{
    Load(R"({"devices": ["C:", {"adapter": {"device_id": "0x002B"}}]})");
    char list[512] = {};
    ASSERT_NE(QueryDosDeviceA(nullptr, list, sizeof list), 0u);
    // With a null name, QueryDosDeviceA returns all names one after another, each ending in a zero
    // byte. "C:" and its zero take 3 characters, so the adapter's name starts at offset 3.
    EXPECT_EQ(std::string(list + 3), sim::PciDeviceName(0x002B));
}

TEST_F(ScenarioTest, TheServiceFollowsItsScript)
{
    // The JSON object is left open on purpose: each row adds its own keys, or none, and then the
    // closing brace.
    const std::string interface = R"({"guid": "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f")";
    const struct {
        const char *name;
        std::string wlan;
        int connected;
        // Each check prints one pair of lines, so three pairs mean that every check ran without
        // success. The scripted states expect a single pair although "connected" comes third, so
        // one check reads the state repeatedly. The code 1168 of a failed request does not appear
        // in this text; the check reports 1. State answers of the wrong size give 13 and no state
        // word.
        std::string out;
    } rows[] = {
        {"connected from the start", R"({"interfaces": [)" + interface + R"(, "state": "connected"}]})", 1,
         "check for connection...Connected\nIscconect AP return value: 0\n"},
        {"a request that fails every time",
         R"({"interfaces": [)" + interface + R"(}], "networks_in_range": ["QUENTAR-TEST"],
             "failures": [{"operation": "WlanConnect", "code": 1168}]})", 0,
         "check for connection...Disconnected\nIscconect AP return value: 1\n"
         "check for connection...Disconnected\nIscconect AP return value: 1\n"
         "check for connection...Disconnected\nIscconect AP return value: 1\n"},
        {"a connection that comes up late", R"({"interfaces": [)" + interface + R"(, "connect_delay_ms": 2500}],
             "networks_in_range": ["QUENTAR-TEST"]})", 0,
         "check for connection...Disconnected\nIscconect AP return value: 1\n"
         "check for connection...Disconnected\nIscconect AP return value: 1\n"
         "check for connection...Disconnected\nIscconect AP return value: 1\n"},
        {"state answers of the wrong size", R"({"interfaces": [)" + interface + R"(}], "state_answer_size": 8})", 0,
         "check for connection...Iscconect AP return value: 13\n"
         "check for connection...Iscconect AP return value: 13\n"
         "check for connection...Iscconect AP return value: 13\n"},
        {"scripted states", R"({"interfaces": [)" + interface +
                                R"(, "states": ["associating", "authenticating", "connected"]}]})", 1,
         "check for connection...Connected\nIscconect AP return value: 0\n"},
    };
    for (const auto &row : rows) {
        sim::Reset();
        Load(R"({"wlan": )" + row.wlan + "}");
        EXPECT_EQ(Wlan_Connect("QUENTAR-TEST"), row.connected) << row.name;
        EXPECT_EQ(sim::StandardOutputText(), row.out) << row.name;
        EXPECT_TRUE(NothingOutstanding()) << row.name;
    }
}

TEST_F(ScenarioTest, ARefusedFileLeavesTheMachineAsItWas)
{
    Load(R"({"devices": [{"adapter": {"device_id": 28, "answers": {"OID_VENDOR_ANTENNA_RSSI": [{"value": -60}]}}}]})");
    std::string error;
    // The devices part is acceptable and the fault comes later, under wlan. A loader that applied
    // parts as it read them would already have replaced the adapter with one that has no answers.
    EXPECT_FALSE(sim::LoadScenario(R"({"devices": [{"adapter": {"device_id": 28}}], "wlan": {"bogus": 1}})", "bad.json",
                                   &error));
    EXPECT_EQ(error, "bad.json: /wlan/bogus: unknown key \"bogus\"");
    int result = Marker;
    GetAntRSSI(0, &result);
    // The first scenario's answer of -60 still gives -66, so its adapter is in place.
    EXPECT_EQ(result, -66);
}

} // namespace
