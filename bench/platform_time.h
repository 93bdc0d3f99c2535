// Time spent inside the platform calls the library makes. The benchmark is linked with the linker's
// --wrap for each Windows operation (bench/CMakeLists.txt), so the library's calls reach a timing
// wrapper here before the simulated machine: what the simulation costs is kept apart from what the
// library itself costs, as a host's import wrappers keep it apart on Windows.
#ifndef QUENTAR_BENCH_PLATFORM_TIME_H
#define QUENTAR_BENCH_PLATFORM_TIME_H

#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

struct PlatformTime {
    Clock::duration inside{};
    std::uint64_t calls = 0;
};

// Totals since the process started.
PlatformTime Platform();

// One call of the library, split into the library's own time (wall time less the time inside
// platform calls) and the platform's.
struct Split {
    double ownSeconds;
    double platformSeconds;
    std::uint64_t platformCalls;
};

template <typename Call>
Split Time(Call &&call)
{
    const PlatformTime before = Platform();
    const Clock::time_point start = Clock::now();
    call();
    const Clock::duration wall = Clock::now() - start;
    const PlatformTime after = Platform();
    const Clock::duration inside = after.inside - before.inside;
    return {std::chrono::duration<double>(wall - inside).count(), std::chrono::duration<double>(inside).count(),
            after.calls - before.calls};
}

} // namespace bench

#endif
