// What a host sees of the library before and around its calls: the buffers and the variable at load,
// the library entry, and the exported class that carries no behaviour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "src/module/buffers.h"
#include "src/module/library_entry.h"
#include "quentar.h"
#include "tests/support/sim_test.h"

namespace {

// Checks the library's exported data, entry point and class from the host's side. One table gives
// the name, address and byte size of the exported buffers, and two tests walk it through AllZero,
// once before any call and once after a full round of DllMain calls. Those checks need storage
// that no measurement has used, so the test that measures stands last. It records a reference run
// through ObserveCalls, repeats it with other values in nQUENTAR, compares the records, and puts
// the shared variable back.
struct Buffer {
    const char *name;
    const void *bytes;
    std::size_t size;
};

// The entries point at the live exports, not at copies, so a later walk sees what the library has
// written since. Arrays convert to their address by themselves; the other objects need the
// ampersand.
const Buffer Buffers[] = {
    {"DosDeviceList", quentar::DosDeviceList, sizeof quentar::DosDeviceList},
    {"DebugLine", quentar::DebugLine, sizeof quentar::DebugLine},
    {"SampleCount", &quentar::SampleCount, sizeof quentar::SampleCount},
    {"SamplesChain0", quentar::SamplesChain0, sizeof quentar::SamplesChain0},
    {"SamplesChain1", quentar::SamplesChain1, sizeof quentar::SamplesChain1},
    {"RxStatsA", &quentar::RxStatsA, sizeof quentar::RxStatsA},
    {"RxStatsB", &quentar::RxStatsB, sizeof quentar::RxStatsB},
    {"CurrentInterfaceGuid", quentar::CurrentInterfaceGuid, sizeof quentar::CurrentInterfaceGuid},
};

::testing::AssertionResult AllZero(const Buffer &buffer)
{
    // Reading through unsigned char is allowed for an object of any type. It takes in padding as
    // well, so the structures must be zero in every byte, not just in their fields.
    const auto *bytes = static_cast<const unsigned char *>(buffer.bytes);
    for (std::size_t i = 0; i < buffer.size; ++i) {
        // The index reported is a byte offset, not an element: byte 5 of SamplesChain0 lies in
        // element 1.
        if (bytes[i] != 0) {
            return ::testing::AssertionFailure() << buffer.name << "[" << i << "]: expected 0, got "
                                                 << static_cast<int>(bytes[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

class ModuleTest : public SimTest {};

// Runs first in its process: nothing before it has called into the library.
TEST_F(ModuleTest, LoadState)
{
    for (const Buffer &buffer : Buffers)
        EXPECT_TRUE(AllZero(buffer));
    EXPECT_EQ(sizeof quentar::DosDeviceList, 65536u);
    EXPECT_EQ(sizeof quentar::DebugLine, 256u);
    EXPECT_EQ(sizeof quentar::SamplesChain0, 256 * sizeof(std::int32_t));
    EXPECT_EQ(sizeof quentar::SamplesChain1, 256 * sizeof(std::int32_t));
    EXPECT_EQ(sizeof quentar::RxStatsA, 56u);
    EXPECT_EQ(sizeof quentar::RxStatsB, 56u);
    EXPECT_EQ(sizeof quentar::CurrentInterfaceGuid, 128u);
    EXPECT_STREQ(quentar::CurrentInterfaceGuid, "");
    EXPECT_EQ(nQUENTAR, 1) << "nQUENTAR: expected 1, got " << nQUENTAR;
}

TEST_F(ModuleTest, DllMain)
{
    const struct {
        const char *name;
        DWORD reason;
    } rows[] = {
        {"process attach", DLL_PROCESS_ATTACH}, {"thread attach", DLL_THREAD_ATTACH},
        {"thread detach", DLL_THREAD_DETACH},   {"thread attach again", DLL_THREAD_ATTACH},
        {"thread detach again", DLL_THREAD_DETACH}, {"process detach", DLL_PROCESS_DETACH},
    };
    // Its address goes in as the reserved argument, so a write through that pointer would show as
    // a value other than 0.
    int marker = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const BOOL result = DllMain(reinterpret_cast<HINSTANCE>(0x10000000), row.reason, &marker);
        // Compared with TRUE itself, so another nonzero answer fails too.
        EXPECT_EQ(result, TRUE) << "expected TRUE, got " << result;
    }
    // Looked at once after the loop, so a platform call made for any of the six reasons is still
    // in the log.
    EXPECT_TRUE(sim::Calls().empty()) << "expected no platform call, got\n" << sim::Describe(sim::Calls());
    EXPECT_EQ(sim::HeapBlocksHandedOut(), 0u);
    EXPECT_EQ(marker, 0);
    for (const Buffer &buffer : Buffers)
        EXPECT_TRUE(AllZero(buffer));
    EXPECT_EQ(nQUENTAR, 1);
}

TEST_F(ModuleTest, ClassCarriesNothing)
{
    static_assert(std::is_empty<CQUENTAR>::value, "no data members");
    static_assert(!std::is_polymorphic<CQUENTAR>::value, "no virtual operations");

    CQUENTAR left;
    const CQUENTAR right;
    // The non-const reference binds only if assignment returns a reference; an operator returning
    // a copy would not compile here.
    CQUENTAR &assigned = (left = right);
    EXPECT_EQ(&assigned, &left) << "assignment: expected the object on its left";
    CQUENTAR &self = (left = left);
    EXPECT_EQ(&self, &left) << "self-assignment: expected the object itself";
    CQUENTAR chained;
    // Assignment groups from the right: left takes right first, then chained takes left, and the
    // reference must name chained.
    CQUENTAR &last = (chained = left = right);
    EXPECT_EQ(&last, &chained);

    EXPECT_TRUE(sim::Calls().empty()) << "expected no platform call, got\n" << sim::Describe(sim::Calls());
    EXPECT_EQ(sim::HeapBlocksHandedOut(), 0u);
}

// One measurement and one disconnection on the default machine, as the host sees them.
struct Observed {
    int measured;
    int result;
    int disconnected;
    std::string calls;
    std::string output;
};

Observed ObserveCalls()
{
    // Each observation starts from the same loaded machine, so two records can differ only through
    // nQUENTAR.
    sim::LoadDefaultMachine();
    Observed seen{};
    // A value no measurement is expected to give, so a result left unwritten shows up in the
    // record.
    seen.result = static_cast<int>(0xdeadbeef);
    seen.measured = GetAntRSSI(1, &seen.result);
    seen.disconnected = Wlan_Disconnect();
    seen.calls = sim::Describe(sim::Calls());
    seen.output = sim::StandardOutputText() + sim::StandardErrorText();
    return seen;
}

TEST_F(ModuleTest, VariableChangesNothing)
{
    const Observed reference = ObserveCalls();
    const int values[] = {0, -1, 2, 0x7FFFFFFF};
    for (const int value : values) {
        nQUENTAR = value;
        const Observed seen = ObserveCalls();
        // Checked before the next value is stored, while a write by the library would still be
        // visible.
        EXPECT_EQ(nQUENTAR, value) << "the library wrote nQUENTAR";
        EXPECT_EQ(seen.measured, reference.measured) << "nQUENTAR " << value;
        EXPECT_EQ(seen.result, reference.result) << "nQUENTAR " << value << ": expected " << reference.result
                                                 << ", got " << seen.result;
        EXPECT_EQ(seen.disconnected, reference.disconnected) << "nQUENTAR " << value;
        EXPECT_EQ(seen.calls, reference.calls) << "nQUENTAR " << value;
        EXPECT_EQ(seen.output, reference.output) << "nQUENTAR " << value;
    }
    // The variable outlives the test, and LoadState and DllMain expect 1. The EXPECT checks above
    // do not return on failure, so this line is still reached.
    nQUENTAR = 1;
}

} // namespace
