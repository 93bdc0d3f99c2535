// Long runs of the real QUENTAR.dll in one process: 50 measurements across the supported devices with the
// driver's answers changing from one call to the next, 10 connect/disconnect cycles, then 100 loads
// and unloads with a call in between. After every call the library has given back every heap block
// and RPC string and every wireless LAN handle and block; at the end the driver has no open handle
// left and the process holds the handles it held before. Wine 8 answers 0 for the process's handle
// count, so handles are counted by probing every handle value with GetHandleInformation.
#include <rpc.h>
#include <winternl.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/wine/adapters.h"
#include "tests/wine/capture.h"
#include "tests/cases/connect_cases.h"
#include "tests/cases/connect_scenario.h"
#include "tests/cases/measurement_cases.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine/recorder.h"
#include "tests/wine/report.h"
#include "tests/wine/simulated_service.h"
#include "tests/wine/suite.h"

namespace cc = connect_cases;
namespace mc = measurement_cases;

namespace {

constexpr int Measurements = 50;
constexpr int ConnectCycles = 10;
constexpr int LoadCycles = 100;
constexpr int Untouched = static_cast<int>(0xdeadbeef);
constexpr ULONG_PTR LastHandleValue = 0x3FFC;
constexpr ULONGLONG CloseTimeoutMs = 2000;

using HandleValues = std::set<ULONG_PTR>;

HandleValues OpenProcessHandles()
{
    HandleValues open;
    for (ULONG_PTR value = 4; value <= LastHandleValue; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            open.insert(value);
    }
    return open;
}

// The object type of a handle ("Semaphore", "File", ...), for the failure message.
std::string TypeOf(ULONG_PTR value)
{
    using QueryObject = LONG(WINAPI *)(HANDLE, int, void *, ULONG, ULONG *);
    constexpr int ObjectTypeInformation = 2;
    const auto query = quentar_dll::Resolve<QueryObject>(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
    alignas(8) unsigned char buffer[512] = {};
    if (query == nullptr || query(reinterpret_cast<HANDLE>(value), ObjectTypeInformation, buffer, sizeof buffer,
                                  nullptr) != 0)
        return "?";
    const auto *name = reinterpret_cast<const UNICODE_STRING *>(buffer);
    std::string type;
    for (USHORT i = 0; name->Buffer != nullptr && i < name->Length / sizeof(WCHAR); ++i)
        type += static_cast<char>(name->Buffer[i]);
    return type;
}

// The driver's answer to sample `sample` of measurement `measurement` on one chain: it changes from
// sample to sample and from call to call; every fifth measurement has one failed query.
bool AnswerFails(int measurement, int sample)
{
    return measurement % 5 == 4 && sample == 7;
}

std::int32_t ChainValue(int measurement, int sample, int chain)
{
    return 20 + (measurement * 7 + sample * 3 + chain * 11) % 29;
}

// The measurements of the long run that fall to the device at `position` of the table: shared out
// evenly, the first devices taking one more where they do not divide.
int MeasurementsOf(int position)
{
    return Measurements / mc::DeviceProcedureCount + (position < Measurements % mc::DeviceProcedureCount ? 1 : 0);
}

// The device's sampling OID answers every measurement in turn: one value where it answers a value
// (whatever the antenna selected), a record of both chains where it answers the receive statistics.
AdapterSpec ChangingAdapter(const mc::DeviceProcedure &procedure, int measurements)
{
    AdapterSpec adapter{procedure.deviceId, sim::PciDeviceName(procedure.deviceId), false, {}};
    AnswerSequence samples{procedure.sampleOid, 0, {}};
    for (int m = 0; m < measurements; ++m) {
        for (int s = 0; s < mc::Samples; ++s) {
            if (AnswerFails(m, s))
                samples.answers.push_back(FailedAnswer());
            else if (procedure.sampleOid == mc::OidRxStats)
                samples.answers.push_back(RxStatsAnswer(ChainValue(m, s, 0), ChainValue(m, s, 1)));
            else
                samples.answers.push_back(ValueAnswer(ChainValue(m, s, 0)));
        }
    }
    adapter.sequences.push_back(samples);
    adapter.sequences.push_back({mc::Oid80211Rssi, 0, {ValueAnswer(-41)}});
    return adapter;
}

// By the measuring rule: the values as received plus -96 once, or each sample's field - 96, as the
// device's row says, a failed query counting as 0 received; the sum divided by 15, truncated.
int ExpectedValue(const mc::DeviceProcedure &procedure, int measurement, unsigned short antenna)
{
    const int chain = procedure.antennaNamesChain && antenna != 0 ? 1 : 0;
    int sum = procedure.rawSamples ? -96 : 0;
    for (int s = 0; s < mc::Samples; ++s) {
        const int received = AnswerFails(measurement, s) ? 0 : ChainValue(measurement, s, chain);
        sum += procedure.rawSamples ? received : received - 96;
    }
    return sum / mc::Samples;
}

// The device whose measurement waits least, for the load cycles, which measure fifty times.
const mc::DeviceProcedure &QuickestDevice()
{
    const mc::DeviceProcedure *quickest = &mc::DeviceProcedures[0];
    for (const mc::DeviceProcedure &procedure : mc::DeviceProcedures) {
        if (procedure.totalWait < quickest->totalWait)
            quickest = &procedure;
    }
    return *quickest;
}

std::string DeviceName(const mc::DeviceProcedure &procedure)
{
    char name[8];
    std::snprintf(name, sizeof name, "0x%04X", static_cast<unsigned>(procedure.deviceId));
    return name;
}

// Waits until every close has reached the driver (the host's own read of the log is open while it
// counts), then gives the handles still open on it.
long long DriverOpenCount(const RunningAdapters &adapters, std::string *why)
{
    ADAPTER_LOG log;
    const ULONGLONG until = GetTickCount64() + CloseTimeoutMs;
    while (adapters.ReadLog(0, &log, why) && log.closes + 1 < log.opens && GetTickCount64() < until)
        Sleep(10);
    return static_cast<long long>(log.opens) - 1 - log.closes;
}

void CheckLibraryGaveBack(Case &c, const std::string &when)
{
    c.Equal(when + "heap blocks outstanding", 0, HeapBlocksOutstanding());
    c.Equal(when + "RPC strings outstanding", 0, RpcStringsOutstanding());
    c.Equal(when + "bad RPC string frees", 0, RpcBadFrees());
}

GUID InterfaceGuid()
{
    GUID guid{};
    UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char *>(cc::InterfaceGuid)), &guid);
    return guid;
}

void CheckHandlesKept(Case &c, const HandleValues &before, const std::string &when)
{
    const HandleValues now = OpenProcessHandles();
    std::string added;
    for (const ULONG_PTR value : now) {
        if (before.count(value) == 0)
            added += " " + TypeOf(value);
    }
    c.Expect(now.size() == before.size(), when + "open handles of the process", std::to_string(before.size()),
             std::to_string(now.size()) + (added.empty() ? "" : ", at values not open before:" + added));
}

void LongMeasurementRun(quentar_dll::Library *library, Case &c)
{
    for (int position = 0; position < mc::DeviceProcedureCount; ++position) {
        const mc::DeviceProcedure &procedure = mc::DeviceProcedures[position];
        const int count = MeasurementsOf(position);
        const std::string group = DeviceName(procedure) + " ";
        RunningAdapters adapters;
        std::string why;
        if (!adapters.Start({ChangingAdapter(procedure, count)}, &why)) {
            c.Expect(false, group + "simulated adapter", "running", why);
            return;
        }
        const HandleValues handlesBefore = OpenProcessHandles();
        for (int m = 0; m < count; ++m) {
            const std::string when = group + "measurement " + std::to_string(m + 1) + ": ";
            const auto antenna = static_cast<unsigned short>(m % 2);
            int result = Untouched;
            StartRecording();
            const int returned = library->GetAntRSSI(antenna, &result);
            c.Equal(when + "returned", 1, returned);
            c.Equal(when + "*result", ExpectedValue(procedure, m, antenna), result);
            c.Equal(when + "closes", 1, Recorded().closes.size());
            CheckLibraryGaveBack(c, when);
            CheckHandlesKept(c, handlesBefore, when);
        }
        c.Equal(group + "handles open on the driver", 0, DriverOpenCount(adapters, &why));
    }
}

// The connection rows whose machine lists the interface and answers within two seconds, in turn;
// on such a machine what the library remembers from earlier calls does not matter.
std::vector<const cc::ConnectCase *> CycleRows()
{
    std::vector<const cc::ConnectCase *> rows;
    for (const cc::ConnectCase &row : cc::Cases) {
        if (row.machine.serviceAvailable && row.machine.interfaceListed && row.totalWaitMs <= 2000)
            rows.push_back(&row);
    }
    return rows;
}

void ConnectCycleRun(quentar_dll::Library *library, Case &c, const SimulatedService &service)
{
    const std::vector<const cc::ConnectCase *> rows = CycleRows();
    const HandleValues handlesBefore = OpenProcessHandles();
    for (int cycle = 0; cycle < ConnectCycles && !rows.empty(); ++cycle) {
        const cc::ConnectCase &row = *rows[cycle % rows.size()];
        const std::string when = "cycle " + std::to_string(cycle + 1) + " (" + row.scenario + "): ";
        const wlansim::Scenario scenario = cc::ScenarioOf(row.machine, InterfaceGuid());
        service.load(&scenario);
        StartRecording();
        OutputCapture capture;
        const int connected = library->Wlan_Connect(row.name);
        const int disconnected = library->Wlan_Disconnect();
        const Captured text = capture.Finish();
        c.Equal(when + "Wlan_Connect", row.result, connected);
        c.Equal(when + "Wlan_Disconnect", 1, disconnected);
        c.Equal(when + "standard output", AsRedirected(row.output), text.output);
        CheckServiceGaveBack(c, service, when);
        CheckLibraryGaveBack(c, when);
        CheckHandlesKept(c, handlesBefore, when);
    }
}

// One load, one call, the library's accounting, one unload. Even cycles measure `device`, taking the
// adapter's answers of measurement cycle / 2; odd ones disconnect.
void LoadCycle(quentar_dll::Library *library, Case &c, int cycle, const mc::DeviceProcedure &device,
               const SimulatedService &service)
{
    const std::string when = "load " + std::to_string(cycle) + ": ";
    std::string why;
    if (!quentar_dll::Load(library, &why)) {
        c.Expect(false, when + "library", "loaded", why);
        return;
    }
    StartRecording();
    if (cycle % 2 == 0) {
        int result = Untouched;
        library->GetAntRSSI(0, &result);
        c.Equal(when + "*result", ExpectedValue(device, cycle / 2, 0), result);
    } else {
        OutputCapture discarded;
        c.Equal(when + "Wlan_Disconnect", 1, library->Wlan_Disconnect());
    }
    CheckLibraryGaveBack(c, when);
    CheckServiceGaveBack(c, service, when);
    quentar_dll::Unload(library);
    c.Expect(GetModuleHandleA(quentar_dll::ModuleName) == nullptr, when + "QUENTAR.dll after FreeLibrary",
             "unloaded", "still loaded");
}

void LoadCycleRun(quentar_dll::Library *library, Case &c, const SimulatedService &service)
{
    const mc::DeviceProcedure &device = QuickestDevice();
    RunningAdapters adapters;
    std::string why;
    if (!adapters.Start({ChangingAdapter(device, LoadCycles / 2 + 1)}, &why)) {
        c.Expect(false, "simulated adapter", "running", why);
        return;
    }
    const wlansim::Scenario scenario = cc::ScenarioOf({true, true, true, cc::TestNetwork, 0, 0}, InterfaceGuid());
    service.load(&scenario);
    // The first cycle may leave what the system keeps once a module has been loaded.
    LoadCycle(library, c, 0, device, service);
    const HandleValues handlesBefore = OpenProcessHandles();
    for (int cycle = 1; cycle <= LoadCycles; ++cycle)
        LoadCycle(library, c, cycle, device, service);
    CheckHandlesKept(c, handlesBefore, "after " + std::to_string(LoadCycles) + " loads: ");
    c.Equal("handles open on the driver", 0, DriverOpenCount(adapters, &why));
}

} // namespace

void TestLongRuns(quentar_dll::Library *library)
{
    std::string why;
    SimulatedService service;
    {
        Case c("50 measurements and 10 connect/disconnect cycles in one process");
        if (!quentar_dll::Load(library, &why) || !FindService(&service, &why)) {
            c.Expect(false, "library and simulated service", "loaded", why);
            return;
        }
        LongMeasurementRun(library, c);
        ConnectCycleRun(library, c, service);
        quentar_dll::Unload(library);
    }
    // The simulated service stays loaded through the unloads, so its account spans them all.
    const HMODULE pinned = LoadLibraryA("wlanapi.dll");
    {
        Case c(std::to_string(LoadCycles) + " LoadLibrary/FreeLibrary cycles of QUENTAR.dll, a call in each");
        if (pinned == nullptr || !FindService(&service, &why))
            c.Expect(false, "simulated service", "loaded", why);
        else
            LoadCycleRun(library, c, service);
    }
    if (pinned != nullptr)
        FreeLibrary(pinned);
}
