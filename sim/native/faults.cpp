/*
 * Keeps one call counter shared by ordinary operations and allocations, and sets off the armed
 * fault when the counter reaches its target. A fault disarms itself before it fails or throws, so
 * it goes off once.
 */
#include "sim/native/faults.h"

namespace sim {

namespace {

std::uint32_t injectAt = 0;
Fault injectKind = Fault::Fail;
std::uint32_t callCount = 0;
FaultOutcome outcome = FaultOutcome::Pending;

} // namespace

void InjectFault(std::uint32_t n, Fault kind)
{
    // The target is absolute: with 5 calls counted, n = 2 picks call 7.
    injectAt = n == 0 ? 0 : callCount + n;
    injectKind = kind;
    outcome = FaultOutcome::Pending;
}

std::uint32_t FaultableCalls()
{
    return callCount;
}

FaultOutcome LastFaultOutcome()
{
    return outcome;
}

bool AllocationShouldFail()
{
    ++callCount;
    if (injectAt == 0 || callCount != injectAt)
        return false;
    injectAt = 0;
    outcome = FaultOutcome::Failed;
    return true;
}

namespace detail {

bool ShouldFail()
{
    ++callCount;
    if (injectAt == 0 || callCount != injectAt)
        return false;
    injectAt = 0;
    outcome = injectKind == Fault::Throw ? FaultOutcome::Thrown : FaultOutcome::Failed;
    if (injectKind == Fault::Throw)
        throw InjectedFault();
    return true;
}

void ResetFaults()
{
    injectAt = 0;
    callCount = 0;
    outcome = FaultOutcome::Pending;
}

} // namespace detail

} // namespace sim
