/*
 * Holds a millisecond count that Advance moves on, after really sleeping if real time is on;
 * ResetClock returns to zero and virtual time.
 */
#include "sim/native/clock.h"

#include <chrono>
#include <thread>

namespace sim {

namespace {

bool realTime = false;
std::uint64_t now = 0;

} // namespace

void UseRealTime(bool real)
{
    realTime = real;
}

std::uint64_t NowMs()
{
    return now;
}

namespace detail {

void Advance(std::uint32_t ms)
{
    if (realTime)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    now += ms;
}

void ResetClock()
{
    realTime = false;
    now = 0;
}

} // namespace detail

} // namespace sim
