/*
 * Counts faultable calls and makes a chosen one fail: InjectFault arms a position, and the check
 * that reaches it disarms it first, so it strikes once.
 */
#include "faults.h"

namespace sim {

namespace {

std::uint32_t injectAt = 0;
Fault injectKind = Fault::Fail;
std::uint32_t callCount = 0;

} // namespace

void InjectFault(std::uint32_t n, Fault kind)
{
    // Relative to now: with callCount at 7, n = 3 strikes call 10.
    injectAt = n == 0 ? 0 : callCount + n;
    injectKind = kind;
}

std::uint32_t FaultableCalls()
{
    return callCount;
}

bool AllocationShouldFail()
{
    ++callCount;
    if (injectAt == 0 || callCount != injectAt)
        return false;
    injectAt = 0;
    return true;
}

namespace detail {

bool ShouldFail()
{
    ++callCount;
    if (injectAt == 0 || callCount != injectAt)
        return false;
    injectAt = 0;
    if (injectKind == Fault::Throw)
        throw InjectedFault();
    return true;
}

void ResetFaults()
{
    injectAt = 0;
    callCount = 0;
}

} // namespace detail

} // namespace sim
