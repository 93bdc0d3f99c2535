// The machine's clock. Virtual by default, so a test's waits cost no time: Sleep only moves it on.
// In real time Sleep also waits.
#ifndef QUENTAR_SIM_CLOCK_H
#define QUENTAR_SIM_CLOCK_H

#include <cstdint>

namespace sim {

void UseRealTime(bool real);
std::uint64_t NowMs();

namespace detail {
void Advance(std::uint32_t ms);
void ResetClock();
} // namespace detail

} // namespace sim

#endif
