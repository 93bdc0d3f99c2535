// Wlan_Connect and Wlan_Disconnect on the simulated wireless LAN service (the wlanapi.dll beside
// this host, loaded by QUENTAR.dll in place of the system's), for every row of the shared connection
// table; then both on the system's own wireless LAN API, in a process of their own.
#include <cstdio>
#include <cstring>

#include "tests/wine/capture.h"
#include "tests/cases/connect_cases.h"
#include "tests/cases/connect_scenario.h"
#include "tests/wine/recorder.h"
#include "tests/wine/report.h"
#include "tests/wine/simulated_service.h"
#include "tests/wine/suite.h"
#include "sim/wine/wlanapi/wlan_control.h"

namespace cc = connect_cases;

namespace {

// Recorded waits of exactly this length count as pauses; other lengths only add to the total.
constexpr DWORD PauseMs = 1000;
constexpr std::size_t MaxCalls = 512;

// Takes the dashed form without braces. The last eight bytes are read two digits at a time, across
// the dash: a text ending in "0102-030405060708" gives Data4 the bytes 1 to 8. Where the text
// stops matching, the remaining fields stay 0.
GUID GuidFromText(const char *text)
{
    GUID guid{};
    unsigned long data1 = 0;
    // Each %x stores a whole unsigned int, so reading straight into the GUID's 16-bit and 8-bit
    // fields would overwrite their neighbours; the values are narrowed afterwards.
    unsigned data2 = 0, data3 = 0, bytes[8] = {};
    std::sscanf(text, "%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &data1, &data2, &data3, &bytes[0], &bytes[1],
                &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7]);
    guid.Data1 = data1;
    guid.Data2 = static_cast<unsigned short>(data2);
    guid.Data3 = static_cast<unsigned short>(data3);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<unsigned char>(bytes[i]);
    return guid;
}

// Scenarios made here share the one InterfaceGuid, which is why the tests can compare a request's
// GUID with that constant.
wlansim::Scenario ScenarioOf(const cc::Machine &machine)
{
    return cc::ScenarioOf(machine, GuidFromText(cc::InterfaceGuid));
}

std::vector<wlancontrol::CallRecord> CallsOf(const SimulatedService &service, wlansim::WlanOp op)
{
    std::vector<wlancontrol::CallRecord> all(MaxCalls);
    // Shrinks the vector to the records filled in. The min keeps a count above MaxCalls from
    // growing it with blank records.
    all.resize(std::min(service.calls(all.data(), all.size()), all.size()));
    std::vector<wlancontrol::CallRecord> chosen;
    for (const wlancontrol::CallRecord &call : all) {
        if (call.op == op)
            chosen.push_back(call);
    }
    return chosen;
}

// The client version is compared for Open calls alone, while the reserved argument is checked on
// all the records read. With no calls logged the answer is true.
bool AllReservedNull(const SimulatedService &service)
{
    std::vector<wlancontrol::CallRecord> all(MaxCalls);
    all.resize(std::min(service.calls(all.data(), all.size()), all.size()));
    for (const wlancontrol::CallRecord &call : all) {
        if (!call.reservedNull || (call.op == wlansim::WlanOp::Open && call.clientVersion != 1))
            return false;
    }
    return true;
}

// The library is loaded afresh, so that it remembers no interface, and made to remember
// `remembered` by a Wlan_Disconnect on a machine that lists that interface.
bool Prepare(quentar_dll::Library *library, SimulatedService *service, const char *remembered, std::string *why)
{
    // A failed Load stops the test before FindService runs, so `why` keeps the text of the step
    // that failed.
    if (!quentar_dll::Load(library, why) || !FindService(service, why))
        return false;
    if (remembered[0] != '\0') {
        cc::Machine listing{true, true, false, cc::TestNetwork, 0, 0};
        const wlansim::Scenario scenario = ScenarioOf(listing);
        service->load(&scenario);
        // Lives to the end of this block, so what the priming call prints stays out of the text
        // captured for the row.
        OutputCapture discarded;
        library->Wlan_Disconnect();
    }
    return true;
}

// Prepare, then the row's machine loaded; a failure to get there is the case's failure.
bool PrepareRow(Case &c, quentar_dll::Library *library, SimulatedService *service, const char *remembered,
                const cc::Machine &machine)
{
    std::string why;
    if (!Prepare(library, service, remembered, &why)) {
        c.Expect(false, "simulated service", "loaded", why);
        return false;
    }
    // Loaded after Prepare, whose priming call may have put its own listing machine in the
    // service; the other order would run the row on the wrong machine.
    const wlansim::Scenario scenario = ScenarioOf(machine);
    service->load(&scenario);
    return true;
}

// Run after each checked call. `when` is put before each label, so a failure names the call it
// belongs to, as in "request 3 failing: heap blocks outstanding".
void CheckNothingOutstanding(Case &c, const SimulatedService &service, const std::string &when)
{
    CheckServiceGaveBack(c, service, when);
    c.Equal(when + "RPC strings outstanding", 0, RpcStringsOutstanding());
    c.Equal(when + "bad RPC string frees", 0, RpcBadFrees());
    c.Equal(when + "heap blocks outstanding", 0, HeapBlocksOutstanding());
    c.Expect(AllReservedNull(service), when + "reserved arguments and client version", "null and 1", "otherwise");
}

// The SSID is counted bytes, not a terminated string, so zero bytes inside it are kept. The length
// comes from the library under test and is cut to 32, the size of an SSID: a request claiming 40
// bytes is read as 32.
std::string SsidOf(const wlancontrol::CallRecord &call)
{
    const std::uint32_t length = std::min<std::uint32_t>(call.request.ssidLength, DOT11_SSID_MAX_LENGTH);
    return std::string(reinterpret_cast<const char *>(call.request.ssid.data()), length);
}

struct Connected {
    int result;
    Captured text;
};

// Recording starts anew for each call, so that the waits read afterwards are this call's own.
// Finish ends the redirection before the caller checks anything, which keeps the report's lines
// out of the captured text.
Connected Connect(quentar_dll::Library *library, const char *name)
{
    StartRecording();
    OutputCapture capture;
    const int result = library->Wlan_Connect(name);
    return {result, capture.Finish()};
}

} // namespace

// Each row gets a freshly loaded library and its own machine, then one Wlan_Connect whose result,
// text, requests, waits and leftovers are compared with the row. A row that cannot be prepared
// fails and the run goes on with the next.
void TestWlanConnect(quentar_dll::Library *library)
{
    for (const cc::ConnectCase &row : cc::Cases) {
        Case c(std::string("Wlan_Connect: ") + row.scenario);
        SimulatedService service;
        if (!PrepareRow(c, library, &service, row.remembered, row.machine))
            continue;

        const Connected first = Connect(library, row.name);
        c.Equal("returned", row.result, first.result);
        c.Equal("standard output", AsRedirected(row.output), first.text.output);
        c.Equal("standard error", "", first.text.error);
        const std::vector<wlancontrol::CallRecord> requests = CallsOf(service, wlansim::WlanOp::Connect);
        const GUID wireless = GuidFromText(cc::InterfaceGuid);
        c.Equal("connection requests", row.requests, requests.size());
        // A row that expects no requests relies on the count above, since this loop then has
        // nothing to visit.
        for (const wlancontrol::CallRecord &request : requests) {
            c.Equal("requested network", row.requestedSsid, SsidOf(request));
            c.Equal("connection mode", wlan_connection_mode_discovery_unsecure, request.request.mode);
            c.Equal("BSS type", dot11_BSS_type_infrastructure, request.request.bssType);
            c.Expect(!request.request.hasProfile && !request.request.hasBssidList && request.request.flags == 0,
                     "profile, BSSID list and flags", "none", "given");
            c.Expect(request.hasGuid && std::memcmp(&request.guid, &wireless, sizeof wireless) == 0,
                     "requested interface", cc::InterfaceGuid, "another");
        }
        // Read before the second Connect below, which starts the recording again.
        const Recording &recording = Recorded();
        std::size_t pauses = 0, totalWait = 0;
        for (const DWORD wait : recording.waits) {
            // The comparison adds 1 or 0: waits of 1000, 1000 and 200 give 2 pauses and a total of
            // 2200.
            pauses += wait == PauseMs;
            totalWait += wait;
        }
        c.Equal("pauses of 1000 ms", row.pauses, pauses);
        c.Equal("total wait in ms", row.totalWaitMs, totalWait);
        CheckNothingOutstanding(c, service, "");

        // A negative `nextResult` means the row has no second call. The second call runs on the
        // same load of the library and without reloading the scenario, so it meets the state the
        // first one left behind.
        if (row.nextResult >= 0) {
            const Connected next = Connect(library, row.name);
            c.Equal("next call returned", row.nextResult, next.result);
            c.Equal("next call's standard output", AsRedirected(row.nextOutput), next.text.output);
            CheckNothingOutstanding(c, service, "after the next call: ");
        }
    }
    quentar_dll::Unload(library);
}

namespace {

struct DisconnectCase {
    const char *scenario;
    cc::Machine machine;
    const char *remembered;
    const char *output;
    unsigned disconnects; // WlanDisconnect calls, each on InterfaceGuid
    // Compared only when the machine lists an interface; otherwise the value goes unread.
    std::int32_t stateAfter;
};

// As the row names show, a machine's first three flags are service available, interface listed and
// interface connected. In the last row the service is down, so no WlanDisconnect call is expected
// and the interface stays connected.
const DisconnectCase DisconnectCases[] = {
    {"connected interface", {true, true, true, cc::TestNetwork, 500, 0}, "", "", 1,
     wlan_interface_state_disconnected},
    {"interface not connected", {true, true, false, cc::TestNetwork, 500, 0}, "", "", 1,
     wlan_interface_state_disconnected},
    {"no interface listed, nothing remembered", {true, false, false, cc::TestNetwork, 500, 0}, "",
     "Invalid GUID \n", 0, wlan_interface_state_disconnected},
    {"service unavailable, interface remembered: still connected", {false, true, true, cc::TestNetwork, 500, 0},
     cc::InterfaceGuid, "", 0, wlan_interface_state_connected},
};

} // namespace

// There is no result column, because Wlan_Disconnect must return 1 in each row, even when it
// prints "Invalid GUID" or cannot reach the service. It must not wait either.
void TestWlanDisconnect(quentar_dll::Library *library)
{
    for (const DisconnectCase &row : DisconnectCases) {
        Case c(std::string("Wlan_Disconnect: ") + row.scenario);
        SimulatedService service;
        if (!PrepareRow(c, library, &service, row.remembered, row.machine))
            continue;
        // Started after PrepareRow, whose priming call is itself a Wlan_Disconnect and must not
        // count towards the row.
        StartRecording();
        OutputCapture capture;
        const int result = library->Wlan_Disconnect();
        const Captured text = capture.Finish();

        c.Equal("returned", 1, result);
        c.Equal("standard output", AsRedirected(row.output), text.output);
        c.Equal("standard error", "", text.error);
        c.Equal("waits", 0, Recorded().waits.size());
        const std::vector<wlancontrol::CallRecord> disconnects = CallsOf(service, wlansim::WlanOp::Disconnect);
        c.Equal("disconnection requests", row.disconnects, disconnects.size());
        const GUID expected = GuidFromText(cc::InterfaceGuid);
        for (const wlancontrol::CallRecord &call : disconnects)
            c.Expect(call.hasGuid && std::memcmp(&call.guid, &expected, sizeof expected) == 0, "interface",
                     cc::InterfaceGuid, "another");
        CheckNothingOutstanding(c, service, "");
        if (row.machine.interfaceListed)
            c.Equal("interface state afterwards", row.stateAfter, service.state(0));
    }
    quentar_dll::Unload(library);
}

namespace {

// Bounds the search over n, so that a call that never gets through without a failure ends as a
// failed case and not as an endless loop.
constexpr std::size_t MaxHeapRequests = 64;

struct HeapFaultCase {
    const char *name;
    bool connect; // Wlan_Connect(TestNetwork), else Wlan_Disconnect()
};

constexpr HeapFaultCase HeapFaultCases[] = {
    {"Wlan_Connect on an interface connected at once", true},
    {"Wlan_Disconnect on a connected interface", false},
};

} // namespace

// Makes one call with heap request n failing, or with each request from n on when `exhausted` is
// set. Requests count from 1, so 0 switches the failing off again; this happens before returning,
// so that the checks run with a working heap.
int CallUnderHeapFailure(quentar_dll::Library *library, const HeapFaultCase &row, std::size_t n, bool exhausted)
{
    StartRecording();
    FailHeapRequest(n, exhausted);
    OutputCapture discarded;
    const int result = row.connect ? library->Wlan_Connect(cc::TestNetwork) : library->Wlan_Disconnect();
    FailHeapRequest(0);
    return result;
}

// Fails the first heap request, then the second, and so on until a call makes fewer than n. A call
// that makes 3 requests is thus run four times: n = 1 to 3 each hit a request, and n = 4 finds 3 <
// 4 and ends the loop as the undisturbed run.
void TestWlanHeapFailures(quentar_dll::Library *library)
{
    const wlansim::Scenario scenario = ScenarioOf({true, true, true, cc::TestNetwork, 500, 0});
    for (const HeapFaultCase &row : HeapFaultCases) {
        for (const bool exhausted : {false, true}) {
            Case c(std::string(exhausted ? "heap exhausted from request n on, for each n: "
                                         : "heap request n failing, for each n: ") +
                   row.name);
            SimulatedService service;
            std::string why;
            if (!Prepare(library, &service, "", &why)) {
                c.Expect(false, "simulated service", "loaded", why);
                continue;
            }
            bool ranThrough = false;
            for (std::size_t n = 1; n <= MaxHeapRequests && !ranThrough; ++n) {
                // Loaded again for each n, as the previous call may have changed the interface's
                // state and each call must start from a connected one.
                service.load(&scenario);
                const int result = CallUnderHeapFailure(library, row, n, exhausted);
                ranThrough = HeapRequests() < n;
                const std::string at = "request " + std::to_string(n) + " failing: ";
                // Without the storage for its slots an entry point may give up; it says so in its result.
                const bool exact = ranThrough || !row.connect;
                // Wlan_Disconnect must return 1 whatever fails. Wlan_Connect may return 0 or 1
                // while a request fails, but must return 1 in the run that no failure reached.
                c.Expect(exact ? result == 1 : result == 0 || result == 1, at + "returned", exact ? "1" : "0 or 1",
                         std::to_string(result));
                CheckNothingOutstanding(c, service, at);
            }
            c.Expect(ranThrough, "heap requests", "at most " + std::to_string(MaxHeapRequests), "more");
        }
    }
    quentar_dll::Unload(library);
}
