// The simulated RPC runtime's GUID text conversions answer as the system's do, since the handlers'
// "Invalid GUID" paths and the interface GUID strings depend on exactly these answers.
#include "tests/support/sim_test.h"

namespace {

constexpr std::uint32_t Marker = 0xdeadbeef;

const GUID Sample = {0x6c2d4f8a, 0x1b3e, 0x4c5d, {0x9e, 0x7f, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}};

class RpcUuidTest : public SimTest {};

TEST_F(RpcUuidTest, UuidToStringAWritesLowerCaseAndIsFreedOnce)
{
    RPC_CSTR text = nullptr;
    ASSERT_EQ(UuidToStringA(&Sample, &text), RPC_S_OK);
    EXPECT_STREQ(reinterpret_cast<const char *>(text), "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f");
    EXPECT_EQ(sim::RpcStringsOutstanding(), 1u);

    RPC_CSTR copy = text;
    EXPECT_EQ(RpcStringFreeA(&text), RPC_S_OK);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(NothingOutstanding());

    RpcStringFreeA(&copy);
    EXPECT_EQ(sim::RpcBadFrees(), 1u) << "a second release of the same text must be counted";
}

TEST_F(RpcUuidTest, UuidToStringARefusesAMarkedGuidAndWritesNothing)
{
    sim::RefuseToConvert(Sample);
    RPC_CSTR text = reinterpret_cast<RPC_CSTR>(static_cast<std::uintptr_t>(Marker));
    EXPECT_NE(UuidToStringA(&Sample, &text), RPC_S_OK);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(text), Marker);
    EXPECT_TRUE(NothingOutstanding());
}

} // namespace
