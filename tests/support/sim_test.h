// Every test starts on an empty simulated machine with a virtual clock.
#ifndef QUENTAR_TESTS_SIM_TEST_H
#define QUENTAR_TESTS_SIM_TEST_H

#include <gtest/gtest.h>

#include "sim/native/sim.h"

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset();
    }
};

// Nothing the library obtained is still held, and nothing was released twice.
inline ::testing::AssertionResult NothingOutstanding()
{
    const sim::Accounting wlan = sim::WlanAccount();
    const struct {
        const char *what;
        std::size_t count;
    } checks[] = {
        {"adapter handles open", sim::OpenHandles()},
        {"closes of handles not open", sim::BadCloses()},
        {"client handles open", wlan.handlesOpen},
        {"API memory outstanding", wlan.memoryOutstanding},
        {"bad wireless LAN releases", wlan.badReleases},
        {"RPC strings outstanding", sim::RpcStringsOutstanding()},
        {"bad RPC string frees", sim::RpcBadFrees()},
        {"heap blocks outstanding", sim::HeapBlocksOutstanding()},
        {"frees of heap blocks not outstanding", sim::HeapBadFrees()},
    };
    for (const auto &check : checks) {
        if (check.count != 0)
            return ::testing::AssertionFailure() << check.what << ": expected 0, got " << check.count;
    }
    return ::testing::AssertionSuccess();
}

#endif
