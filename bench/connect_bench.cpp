// Wlan_Connect on an interface that is already connected (one check, no request, no wait), and
// one QueryInterface poll that finds it connected. As with a measurement, the time shown is the
// library's own; the simulated service's is counted apart.
#include <benchmark/benchmark.h>

#include <cstring>

#include "tests/cases/connect_cases.h"
#include "tests/cases/connect_scenario.h"
#include "bench/platform_time.h"
#include "quentar.h"
#include "sim/native/sim.h"
#include "src/wlan/command.h"

namespace {

namespace cc = connect_cases;

void LoadConnectedMachine()
{
    sim::Reset();
    const cc::Machine machine{true, true, true, cc::TestNetwork, 0, 0};
    sim::LoadWlanScenario(cc::ScenarioOf(machine, sim::GuidFrom(cc::InterfaceGuid)));
}

template <typename Call>
void Run(benchmark::State &state, Call &&call)
{
    LoadConnectedMachine();
    double platform = 0;
    std::size_t calls = 0;
    for (auto _ : state) {
        const bench::Split split = bench::Time(call);
        state.SetIterationTime(split.ownSeconds);
        platform += split.platformSeconds;
        calls = sim::Calls().size();
        sim::detail::ClearLog();
    }
    state.counters["platform"] = benchmark::Counter(platform, benchmark::Counter::kAvgIterations);
    state.counters["calls"] = static_cast<double>(calls);
}

void ConnectWhenConnected(benchmark::State &state)
{
    Run(state, [&] {
        if (Wlan_Connect(cc::TestNetwork) != 1)
            state.SkipWithError("Wlan_Connect did not answer connected");
    });
}

void QueryInterfacePoll(benchmark::State &state)
{
    char command[] = "QueryInterface";
    char guid[sizeof cc::InterfaceGuid];
    std::memcpy(guid, cc::InterfaceGuid, sizeof guid);
    char *argv[] = {command, guid};
    Run(state, [&] {
        if (quentar::QueryInterface(2, argv) != 0)
            state.SkipWithError("QueryInterface did not answer connected");
    });
}

BENCHMARK(ConnectWhenConnected)->UseManualTime();
BENCHMARK(QueryInterfacePoll)->UseManualTime();

} // namespace
