// The station program's driver probe, which `check` runs before it measures, per device on a
// machine's usual list: its wall time (the probe waits for nothing) and the library's share of it,
// the simulated machine taken out. The counters give the driver requests it sent.
#include <benchmark/benchmark.h>

#include "adapter/driver_interface.h"
#include "device_names.h"
#include "platform_time.h"
#include "probe.h"
#include "sim.h"

namespace {

constexpr std::size_t UsualList = 16384;

void DriverProbe(benchmark::State &state, std::uint16_t deviceId)
{
    sim::Reset();
    for (const std::string &name : bench::OtherDeviceNames(UsualList))
        sim::ListDevice(name);
    const int id = sim::AddAdapter(deviceId);
    sim::ListDevice(sim::PciDeviceName(deviceId), id);
    sim::AdapterAt(id)
        .AnswersForAntenna(quentar::OID_VENDOR_ANTENNA_RSSI, 1, {sim::Value(-57)})
        .AnswersForAntenna(quentar::OID_VENDOR_ANTENNA_RSSI, 2, {sim::Value(-65)})
        .RxStatsSamples({38}, {31});
    double platform = 0, wall = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        station::ProbeReport report;
        const bench::Clock::time_point start = bench::Clock::now();
        const bench::Split split = bench::Time([&] { report = station::ProbeDriver(); });
        wall += std::chrono::duration<double>(bench::Clock::now() - start).count();
        if (!report.adapter) {
            state.SkipWithError("no adapter probed");
            break;
        }
        requests = report.requests.size();
        state.SetIterationTime(split.ownSeconds);
        platform += split.platformSeconds;
        sim::detail::ClearLog();
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["platform"] = benchmark::Counter(platform, benchmark::Counter::kAvgIterations);
    state.counters["wall"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(DriverProbe, device_001C, 0x001C)->UseManualTime();
BENCHMARK_CAPTURE(DriverProbe, device_002A, 0x002A)->UseManualTime();
BENCHMARK_CAPTURE(DriverProbe, device_002B, 0x002B)->UseManualTime();

} // namespace
