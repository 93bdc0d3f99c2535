// Fault injection: the N-th call of any operation that can fail (counted over all of them from the
// last reset) fails the way that operation fails, or throws. Releases (CloseHandle, WlanCloseHandle,
// WlanFreeMemory, RpcStringFreeA) are never faulted: nothing can be done when they fail.
#ifndef QUENTAR_SIM_FAULTS_H
#define QUENTAR_SIM_FAULTS_H

#include <cstdint>
#include <stdexcept>

namespace sim {

enum class Fault { Fail, Throw };

struct InjectedFault : std::runtime_error {
    InjectedFault() : std::runtime_error("injected fault") {}
};

// n counts from 1; 0 switches injection off.
void InjectFault(std::uint32_t n, Fault kind);

// Calls that could have been faulted since the last reset.
std::uint32_t FaultableCalls();

// What became of the fault armed last: still waiting for its call, or gone off by making the call
// fail or by throwing. An allocation always fails, whichever kind was armed.
enum class FaultOutcome { Pending, Failed, Thrown };
FaultOutcome LastFaultOutcome();

// For the free store, which fails by answering null and never throws: true when this allocation
// must fail, whichever kind of fault was armed.
bool AllocationShouldFail();

namespace detail {
// Called on entry of every faultable operation: true when this call must fail; throws for Fault::Throw.
bool ShouldFail();
void ResetFaults();
} // namespace detail

} // namespace sim

#endif
