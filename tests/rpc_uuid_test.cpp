// The simulated RPC runtime's GUID text conversions answer as the system's do, since the handlers'
// "Invalid GUID" paths and the interface GUID strings depend on exactly these answers.
#include <cstring>
#include <string>

#include "sim_test.h"

namespace {

// No conversion below yields this value, so finding it again shows that a refused call left its
// output alone.
constexpr std::uint32_t Marker = 0xdeadbeef;

// Fills the bytes with 0xde before setting Data1, so the whole object has a known content to
// compare with.
GUID MarkedGuid()
{
    GUID guid;
    std::memset(&guid, 0xde, sizeof guid);
    guid.Data1 = Marker;
    return guid;
}

// A GUID is 4, 2, 2 and 8 bytes without padding, so comparing its bytes compares its fields.
bool SameGuid(const GUID &a, const GUID &b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

const GUID Sample = {0x6c2d4f8a, 0x1b3e, 0x4c5d, {0x9e, 0x7f, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}};

class RpcUuidTest : public SimTest {};

TEST_F(RpcUuidTest, UuidFromStringA)
{
    // Upper, lower and mixed case are accepted. Among the refused rows, the one with 6c2d4f8a1-b3e
    // keeps the right length of 36 but has its first hyphen one place late, and the last ends in a
    // space in place of a digit.
    const struct {
        const char *text;
        RPC_STATUS status;
    } rows[] = {
        {"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f", RPC_S_OK},
        {"6C2D4F8A-1B3E-4C5D-9E7F-0A1B2C3D4E5F", RPC_S_OK},
        {"6c2D4f8A-1b3E-4C5d-9e7F-0a1B2c3D4e5F", RPC_S_OK},
        {"", RPC_S_INVALID_STRING_UUID},
        {"{6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f}", RPC_S_INVALID_STRING_UUID},
        {"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5", RPC_S_INVALID_STRING_UUID},
        {"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f0", RPC_S_INVALID_STRING_UUID},
        {"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5g", RPC_S_INVALID_STRING_UUID},
        {"6c2d4f8a1-b3e-4c5d-9e7f-0a1b2c3d4e5f", RPC_S_INVALID_STRING_UUID},
        {"6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5 ", RPC_S_INVALID_STRING_UUID},
    };
    for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        GUID guid = MarkedGuid();
        const RPC_STATUS status = UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char *>(rows[i].text)), &guid);
        EXPECT_EQ(status, rows[i].status) << "row " << i << " \"" << rows[i].text << "\": expected " << rows[i].status
                                          << ", got " << status;
        // A refused text must leave the GUID as it was, Data1 and the rest alike.
        const GUID expected = rows[i].status == RPC_S_OK ? Sample : MarkedGuid();
        EXPECT_TRUE(SameGuid(guid, expected)) << "row " << i << " \"" << rows[i].text << "\": expected "
                                              << sim::GuidText(expected) << ", got " << sim::GuidText(guid);
    }
}

TEST_F(RpcUuidTest, UuidToStringAWritesLowerCaseAndIsFreedOnce)
{
    RPC_CSTR text = nullptr;
    ASSERT_EQ(UuidToStringA(&Sample, &text), RPC_S_OK);
    EXPECT_STREQ(reinterpret_cast<const char *>(text), "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f");
    EXPECT_EQ(sim::RpcStringsOutstanding(), 1u);

    // The first release sets text to null, so the old address is kept here for the second one.
    RPC_CSTR copy = text;
    EXPECT_EQ(RpcStringFreeA(&text), RPC_S_OK);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(NothingOutstanding());

    RpcStringFreeA(&copy);
    EXPECT_EQ(sim::RpcBadFrees(), 1u) << "a second release of the same text must be counted";
}

TEST_F(RpcUuidTest, UuidToStringARefusesAMarkedGuidAndWritesNothing)
{
    // Must come before the conversion below, which would otherwise succeed as in the test above.
    sim::RefuseToConvert(Sample);
    RPC_CSTR text = reinterpret_cast<RPC_CSTR>(static_cast<std::uintptr_t>(Marker));
    EXPECT_NE(UuidToStringA(&Sample, &text), RPC_S_OK);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(text), Marker);
    EXPECT_TRUE(NothingOutstanding());
}

} // namespace
