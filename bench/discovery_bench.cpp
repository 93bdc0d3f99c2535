// One pass of adapter discovery over a full device list, beside a walk of the same bytes that does
// nothing but find each name's end with memchr. Discovery's time is its own: the time the
// simulated machine takes to fill the list and open the device is taken out.
#include <benchmark/benchmark.h>

#include <cstring>

#include "src/adapter/discovery.h"
#include "bench/device_names.h"
#include "bench/platform_time.h"
#include "sim/native/sim.h"

namespace {

// About as much as the system's list may hold: 65,535 characters with the closing NUL.
constexpr std::size_t FullList = 65000;
constexpr std::uint16_t Served = 0x001C;

enum class Adapter { None, Last };

std::vector<std::string> Names(Adapter adapter)
{
    const std::string adapterName = sim::PciDeviceName(Served);
    std::vector<std::string> names =
        bench::OtherDeviceNames(adapter == Adapter::Last ? FullList - adapterName.size() - 1 : FullList);
    if (adapter == Adapter::Last)
        names.push_back(adapterName);
    return names;
}

void LoadMachine(const std::vector<std::string> &names, Adapter adapter)
{
    sim::Reset();
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        sim::ListDevice(names[i]);
    if (adapter == Adapter::Last)
        sim::ListDevice(names.back(), sim::AddAdapter(Served));
    else
        sim::ListDevice(names.back());
}

void Discovery(benchmark::State &state, Adapter adapter)
{
    const std::vector<std::string> names = Names(adapter);
    LoadMachine(names, adapter);
    const std::size_t bytes = bench::ListBytes(names).size();
    double platform = 0;
    for (auto _ : state) {
        HANDLE handle = INVALID_HANDLE_VALUE;
        int opened = 0;
        const bench::Split split = bench::Time([&] { opened = quentar::OpenAdapter(Served, &handle); });
        if (opened != (adapter == Adapter::Last ? 1 : 0)) {
            state.SkipWithError("the adapter was not found as listed");
            break;
        }
        state.SetIterationTime(split.ownSeconds);
        platform += split.platformSeconds;
        if (opened == 1)
            CloseHandle(handle);
        sim::detail::ClearLog();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["names"] = static_cast<double>(names.size());
    state.counters["platform"] = benchmark::Counter(platform, benchmark::Counter::kAvgIterations);
}

// Name by name to the list's closing NUL, looking at no name.
void MemchrWalk(benchmark::State &state, Adapter adapter)
{
    static char list[65536];
    const std::string bytes = bench::ListBytes(Names(adapter));
    std::memcpy(list, bytes.data(), bytes.size());
    for (auto _ : state) {
        std::size_t count = 0;
        const bench::Clock::time_point start = bench::Clock::now();
        for (const char *name = list; *name != '\0'; ++count)
            name = static_cast<const char *>(std::memchr(name, '\0', list + sizeof list - name)) + 1;
        benchmark::DoNotOptimize(count);
        state.SetIterationTime(std::chrono::duration<double>(bench::Clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(Discovery, no_match, Adapter::None)->UseManualTime();
BENCHMARK_CAPTURE(MemchrWalk, no_match, Adapter::None)->UseManualTime();
BENCHMARK_CAPTURE(Discovery, adapter_last, Adapter::Last)->UseManualTime();
BENCHMARK_CAPTURE(MemchrWalk, adapter_last, Adapter::Last)->UseManualTime();

} // namespace
