// One GetAntRSSI per device on the virtual clock: the waits cost nothing, the time inside the
// simulated machine is taken out, and what remains is the library's own. The counters give the
// platform calls a measurement makes and the waits it asked for.
#include <benchmark/benchmark.h>

#include "src/adapter/driver_interface.h"
#include "bench/device_names.h"
#include "bench/platform_time.h"
#include "quentar.h"
#include "sim/native/sim.h"

namespace {

// A machine's usual list: a few hundred names, the adapter among the last.
constexpr std::size_t UsualList = 16384;

void LoadMachine(std::uint16_t deviceId)
{
    sim::Reset();
    for (const std::string &name : bench::OtherDeviceNames(UsualList))
        sim::ListDevice(name);
    const int id = sim::AddAdapter(deviceId);
    sim::ListDevice(sim::PciDeviceName(deviceId), id);
    sim::Adapter &adapter = sim::AdapterAt(id);
    adapter.Answers(quentar::OID_802_11_RSSI, {sim::Value(-58)})
        .AnswersForAntenna(quentar::OID_VENDOR_ANTENNA_RSSI, 1, {sim::Value(-57), sim::Value(-59), sim::Value(-58)})
        .AnswersForAntenna(quentar::OID_VENDOR_ANTENNA_RSSI, 2, {sim::Value(-65), sim::Value(-64), sim::Value(-66)})
        .RxStatsSamples({38, 40, 37, 39, 41, 38, 36, 39, 40, 38, 37, 39, 42, 38, 39},
                        {31, 33, 30, 32, 31, 34, 30, 31, 33, 32, 30, 31, 32, 33, 31});
}

void Measurement(benchmark::State &state, std::uint16_t deviceId)
{
    LoadMachine(deviceId);
    double platform = 0;
    std::size_t calls = 0;
    std::uint64_t waits = 0;
    for (auto _ : state) {
        int value = 0;
        const bench::Split split = bench::Time([&] { GetAntRSSI(0, &value); });
        state.SetIterationTime(split.ownSeconds);
        platform += split.platformSeconds;
        calls = sim::Calls().size();
        waits = sim::TotalWait();
        sim::detail::ClearLog();
        benchmark::DoNotOptimize(value);
    }
    if (sim::OpenHandles() != 0)
        state.SkipWithError("an adapter handle was left open");
    state.counters["platform"] = benchmark::Counter(platform, benchmark::Counter::kAvgIterations);
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["wait_ms"] = static_cast<double>(waits);
}

BENCHMARK_CAPTURE(Measurement, dev_001C, 0x001C)->UseManualTime();
BENCHMARK_CAPTURE(Measurement, dev_002A, 0x002A)->UseManualTime();
BENCHMARK_CAPTURE(Measurement, dev_002B, 0x002B)->UseManualTime();

} // namespace
