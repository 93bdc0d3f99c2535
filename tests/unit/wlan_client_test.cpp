// The client handle, the network-name record and the interface enumeration that every connection
// handler builds on.
#include <cstring>
#include <string>
#include <vector>

#include "src/module/buffers.h"
#include "tests/support/sim_test.h"
#include "src/wlan/command.h"

namespace {

using quentar::StatusCode;

// Exercises three building blocks directly: opening a client handle, filling a network-name record
// from text, and enumerating interfaces into the global CurrentInterfaceGuid. Each table row or
// test loads a scenario where it needs the service, makes the call, then compares the result with
// the simulation's log of calls and its account of handles and memory. Outputs are filled
// beforehand with values no correct result contains, so both a missing write and an unwanted one
// show. One test checks the simulation itself, since the leak checks are worth no more than its
// counting.
constexpr std::uint32_t Marker = 0xdeadbeef;
// Fills the name bytes before a call; none of the test names contains it, so a byte that was not
// copied stays recognisable.
constexpr unsigned char MarkerByte = 0xde;
constexpr char GuidA[] = "11111111-2222-3333-4444-555555555555";
// Letters are in lower case because the converted text is compared exactly, and UuidToStringA
// writes lower case.
constexpr char GuidB[] = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
// Longer than a GUID string, so that a write that does not clear the buffer's tail shows.
constexpr char Remembered[] = "remembered-by-an-earlier-call:0123456789abcdefghijklmnopqrstuvwxyz0123456789";

sim::InterfaceSpec Interface(const char *guid)
{
    sim::InterfaceSpec wireless;
    wireless.guid = sim::GuidFrom(guid);
    return wireless;
}

// Reduces the log to the kinds of call in the order they were made, so a whole sequence can be
// compared at once; handles and arguments have to be checked on the log itself.
std::vector<sim::Op> WlanOps()
{
    std::vector<sim::Op> ops;
    for (const sim::Call &call : sim::Calls())
        ops.push_back(call.op);
    return ops;
}

class OpenClientHandleTest : public SimTest {};

TEST_F(OpenClientHandleTest, OpenClientHandle)
{
    const struct {
        const char *row;
        bool serviceAvailable;
        DWORD scriptedFailure; // 0: none
        StatusCode status;
    } rows[] = {
        {"service running", true, 0, ERROR_SUCCESS},
        {"service unavailable", false, 0, ERROR_SERVICE_NOT_ACTIVE},
        {"open refused", true, ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        sim::Scenario scenario;
        scenario.serviceAvailable = row.serviceAvailable;
        // Zero is ERROR_SUCCESS, so it is free to mean that no failure is scripted for the row.
        if (row.scriptedFailure != 0)
            scenario.failures.push_back({sim::WlanOp::Open, 1, row.scriptedFailure});
        sim::LoadWlanScenario(scenario);

        // Starts as a non-null value, so the null expected in the failing rows proves that
        // OpenClientHandle cleared it rather than left it alone.
        HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(Marker));
        const StatusCode status = quentar::OpenClientHandle(&handle);

        EXPECT_EQ(status, row.status);
        const std::vector<sim::Call> opens = sim::CallsOf(sim::Op::WlanOpenHandle);
        // One entry is expected in the failing rows too, which rules out a retry after a refusal.
        // The assertion also guards the reads of the first entry below.
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].code, 1u) << "client version";
        EXPECT_TRUE(opens[0].nullArgument) << "reserved pointer";
        if (row.status == ERROR_SUCCESS) {
            // The caller must receive the very handle the service gave out, not merely some
            // non-null value.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handle), opens[0].handle);
            EXPECT_EQ(sim::WlanAccount().handlesOpen, 1u);
            WlanCloseHandle(handle, nullptr);
        } else {
            EXPECT_EQ(handle, nullptr) << "expected a null handle, got " << handle;
        }
        EXPECT_TRUE(NothingOutstanding());
    }
}

// Every leak check of the connection tests rests on the service telling a second release apart.
TEST_F(OpenClientHandleTest, ServiceCountsEveryReleaseOfWhatIsNotHeld)
{
    sim::Scenario scenario;
    scenario.interfaces = {Interface(GuidA)};
    sim::LoadWlanScenario(scenario);
    HANDLE handle = nullptr;
    DWORD version = 0;
    ASSERT_EQ(WlanOpenHandle(1, nullptr, &version, &handle), ERROR_SUCCESS);
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &list), ERROR_SUCCESS);
    EXPECT_EQ(sim::WlanAccount().memoryOutstanding, 1u);

    WlanFreeMemory(list);
    EXPECT_EQ(WlanCloseHandle(handle, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(NothingOutstanding());

    // Both releases are repeated on purpose. WlanFreeMemory returns nothing, so only the account
    // can reveal its second call; together with the second close that makes two bad releases.
    WlanFreeMemory(list);
    EXPECT_NE(WlanCloseHandle(handle, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(sim::WlanAccount().badReleases, 2u);
    EXPECT_FALSE(NothingOutstanding());
}

class SsidFromStringTest : public SimTest {};

TEST_F(SsidFromStringTest, SsidFromString)
{
    // These two lengths sit on either side of the limit: 32 bytes fill the name array completely,
    // while 33 must be refused rather than cut short.
    const std::string name32(32, 'N');
    const std::string name33(33, 'N');
    const struct {
        const char *row;
        const char *text;
        bool nullRecord;
        StatusCode status;
        std::uint32_t length; // Marker: left alone
    } rows[] = {
        {"null text", nullptr, false, ERROR_INVALID_PARAMETER, Marker},
        {"null record", "QUENTAR-TEST", true, ERROR_INVALID_PARAMETER, Marker},
        {"empty text", "", false, ERROR_SUCCESS, 0},
        {"ordinary name", "QUENTAR-TEST", false, ERROR_SUCCESS, 12},
        {"exactly 32 bytes", name32.c_str(), false, ERROR_SUCCESS, 32},
        {"33 bytes", name33.c_str(), false, ERROR_INVALID_PARAMETER, Marker},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        DOT11_SSID ssid;
        std::memset(&ssid, MarkerByte, sizeof ssid);
        // Set separately because the fill above would leave 0xdededede in the length, not the
        // Marker value that the rows compare with.
        ssid.uSSIDLength = Marker;

        const StatusCode status = quentar::SsidFromString(row.text, row.nullRecord ? nullptr : &ssid);

        EXPECT_EQ(status, row.status);
        EXPECT_EQ(ssid.uSSIDLength, row.length) << "expected length " << row.length << ", got "
                                                << ssid.uSSIDLength;
        // A refused row counts as zero bytes copied, so the whole array must still hold the
        // marker, and a null text is never read by the loop. For the 12-byte name, bytes 0 to 11
        // must match the text and bytes 12 to 31 must still be 0xde: neither a terminator nor
        // padding may be written.
        const std::size_t copied = row.length == Marker ? 0 : row.length;
        for (std::size_t i = 0; i < DOT11_SSID_MAX_LENGTH; ++i) {
            const unsigned char expected = i < copied ? static_cast<unsigned char>(row.text[i]) : MarkerByte;
            EXPECT_EQ(ssid.ucSSID[i], expected) << "byte " << i;
        }
    }
}

class EnumInterfaceTest : public SimTest {
protected:
    // Puts the global buffer into a known state: the text, then zeros up to the end. The text must
    // fit together with its terminator, since strcpy does not check the size.
    void Remember(const char *text)
    {
        std::memset(quentar::CurrentInterfaceGuid, 0, sizeof quentar::CurrentInterfaceGuid);
        std::strcpy(quentar::CurrentInterfaceGuid, text);
    }

    // Calls the handler as a command dispatcher would, with the command word in the first of five
    // slots. Only argc varies between rows; the other slots stay null, so with argc 2 the second
    // argument is a null pointer.
    static void Enumerate(int argc)
    {
        char word[] = "EnumInterface";
        char *argv[] = {word, nullptr, nullptr, nullptr, nullptr};
        quentar::EnumInterface(argc, argv);
    }
};

TEST_F(EnumInterfaceTest, EnumInterface)
{
    enum Refuse { NoneRefused, LastRefused, AllRefused };
    const struct {
        const char *row;
        int argc;
        bool serviceAvailable;
        std::vector<const char *> interfaces;
        Refuse refuse;
        bool enumFails;
        const char *expected; // the content of CurrentInterfaceGuid afterwards
        // Zero when the run ends before the list is asked for: on a wrong argc, or when no client
        // handle can be opened.
        std::size_t enumCalls;
    } rows[] = {
        {"argc 0", 0, true, {GuidA}, NoneRefused, false, Remembered, 0},
        {"argc 2", 2, true, {GuidA}, NoneRefused, false, Remembered, 0},
        {"one interface", 1, true, {GuidA}, NoneRefused, false, GuidA, 1},
        {"two interfaces, the last one kept", 1, true, {GuidA, GuidB}, NoneRefused, false, GuidB, 1},
        {"the last one does not convert", 1, true, {GuidA, GuidB}, LastRefused, false, GuidA, 1},
        {"none converts", 1, true, {GuidA, GuidB}, AllRefused, false, Remembered, 1},
        {"empty list", 1, true, {}, NoneRefused, false, Remembered, 1},
        {"service unavailable", 1, false, {GuidA}, NoneRefused, false, Remembered, 0},
        {"enumeration fails", 1, true, {GuidA}, NoneRefused, true, Remembered, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        // The log and the scripted refusals must not carry over, or the call counts of one row
        // would include those of the row before.
        sim::Reset();
        sim::Scenario scenario;
        scenario.serviceAvailable = row.serviceAvailable;
        for (const char *guid : row.interfaces)
            scenario.interfaces.push_back(Interface(guid));
        if (row.enumFails)
            scenario.failures.push_back({sim::WlanOp::Enum, 1, ERROR_NOT_ENOUGH_MEMORY});
        sim::LoadWlanScenario(scenario);
        for (std::size_t i = 0; i < row.interfaces.size(); ++i) {
            // With two interfaces, LastRefused matches only index 1. GuidA has then already been
            // stored and must remain, which shows that a failed conversion does not wipe an
            // earlier good one.
            if (row.refuse == AllRefused || (row.refuse == LastRefused && i + 1 == row.interfaces.size()))
                sim::RefuseToConvert(sim::GuidFrom(row.interfaces[i]));
        }
        Remember(Remembered);

        Enumerate(row.argc);

        EXPECT_STREQ(quentar::CurrentInterfaceGuid, row.expected);
        const std::size_t length = std::strlen(row.expected);
        // The tail must be zero in every row. A stored GUID takes 36 characters, so everything
        // from byte 36 on is checked, including where the longer remembered text used to be. The
        // assertion stops at the first wrong byte instead of reporting each one after it.
        for (std::size_t i = length; i < sizeof quentar::CurrentInterfaceGuid; ++i)
            ASSERT_EQ(quentar::CurrentInterfaceGuid[i], '\0') << "byte " << i;
        EXPECT_EQ(sim::CountOf(sim::Op::WlanEnumInterfaces), row.enumCalls);
        // A wrong argument count must be noticed before the handle is opened, so even an open
        // followed by a clean close would fail here.
        if (row.argc != 1) {
            EXPECT_TRUE(sim::Calls().empty()) << "expected no call, got\n" << sim::Describe(sim::Calls());
        }
        EXPECT_EQ(sim::StandardOutputText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
}

TEST_F(EnumInterfaceTest, ReleasesEachTextThenTheListThenTheHandle)
{
    sim::Scenario scenario;
    scenario.interfaces = {Interface(GuidA), Interface(GuidB)};
    sim::LoadWlanScenario(scenario);
    // Refusing the first interface, not the last, shows that the loop goes on after a failed
    // conversion.
    sim::RefuseToConvert(sim::GuidFrom(GuidA));

    Enumerate(1);

    using sim::Op;
    // Two conversions but one RpcStringFreeA: the refused conversion yields no text, so there is
    // nothing to free for it. The list is freed before the handle it was obtained through is
    // closed.
    const std::vector<Op> expected = {Op::WlanOpenHandle,  Op::WlanEnumInterfaces, Op::UuidToStringA,
                                      Op::UuidToStringA,   Op::RpcStringFreeA,     Op::WlanFreeMemory,
                                      Op::WlanCloseHandle};
    EXPECT_EQ(WlanOps(), expected) << sim::Describe(sim::Calls());
    const std::vector<sim::Call> &calls = sim::Calls();
    EXPECT_EQ(calls[1].handle, calls[0].handle) << "the list is asked for on the handle just opened";
    EXPECT_TRUE(calls[1].nullArgument) << "reserved pointer";
    EXPECT_EQ(calls[6].handle, calls[0].handle) << "the handle closed is the one opened";
    EXPECT_TRUE(calls[6].nullArgument) << "reserved pointer";
    EXPECT_STREQ(quentar::CurrentInterfaceGuid, GuidB);
    EXPECT_TRUE(NothingOutstanding());
}

} // namespace
