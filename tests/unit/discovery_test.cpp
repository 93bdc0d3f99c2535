// Finding and opening the adapter among the MS-DOS device names: which names match, the order in
// which names and device ids are tried, what is opened and how, and what is reported.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/adapter/discovery.h"
#include "src/module/buffers.h"
#include "tests/support/sim_test.h"

namespace {

// Drives the library's discovery against device lists set up in the simulated machine and reads
// the result from three places: the return value, the handle and the log of system calls.
// OpenAdapter takes one device id and tries its matching names in list order; FindAdapter does
// this for each supported id in turn and returns the id's position. The lower-level tests work
// directly on DosDeviceList, the global buffer the list is read into, and clear it when done.
// Handles start as Marker, which differs from INVALID_HANDLE_VALUE, so an untouched handle can be
// told from one set to "none".
const HANDLE Marker = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0xdeadbeef));
constexpr char Pattern1C[] = "PCI#VEN_168C&DEV_001C";

// Adds the four-character device namespace prefix that a listed name needs before CreateFileA can
// open it.
std::string Path(const std::string &name)
{
    return "\\\\.\\" + name;
}

// Lists each path handed to CreateFileA in call order, failed attempts included, so a test can see
// names that were tried in vain as well as the one that opened.
std::vector<std::string> OpenedPaths()
{
    std::vector<std::string> paths;
    for (const sim::Call &call : sim::CallsOf(sim::Op::CreateFileA))
        paths.push_back(call.text);
    return paths;
}

class OpenAdapterTest : public SimTest {};

TEST_F(OpenAdapterTest, NameMatching)
{
    // The pattern has 21 characters, so 234 more make a name of 255. With the four-character
    // prefix and the closing NUL the path then takes 260 bytes, and one character more is refused.
    // Matching is case-sensitive and anchored at the start of the name, and anything may follow
    // the pattern.
    const struct {
        const char *row;
        std::string name;
        bool opens;
    } rows[] = {
        {"the pattern alone", Pattern1C, true},
        {"the pattern and more", sim::PciDeviceName(0x001C), true},
        {"the pattern and one character", std::string(Pattern1C) + "#", true},
        {"lower case", "pci#ven_168c&dev_001c&subsys_3a6f1a3b", false},
        {"lower-case hex digits", "PCI#VEN_168c&DEV_001c", false},
        {"another vendor", "PCI#VEN_8086&DEV_001C&SUBSYS_00008086", false},
        {"another device", sim::PciDeviceName(0x002A), false},
        {"one character short of the pattern", "PCI#VEN_168C&DEV_001", false},
        {"the pattern behind a space", std::string(" ") + Pattern1C, false},
        {"the pattern inside the name", std::string("ROOT#") + Pattern1C, false},
        {"255 characters, the longest that fits the path", std::string(Pattern1C) + std::string(234, 'x'), true},
        {"256 characters, too long for the path", std::string(Pattern1C) + std::string(235, 'x'), false},
        {"1000 characters", std::string(Pattern1C) + std::string(979, 'x'), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        // The fixture resets the machine only once per test, so each row needs its own reset to
        // drop the devices and the call log of the row before.
        sim::Reset();
        sim::ListDevice("C:");
        // An adapter stands behind the name in every row, so a row that expects no open can only
        // pass because the name was rejected, not because opening it failed.
        sim::ListDevice(row.name, sim::AddAdapter(0x001C));
        HANDLE adapter = Marker;

        const int result = quentar::OpenAdapter(0x001C, &adapter);

        EXPECT_EQ(result, row.opens ? 1 : 0);
        const std::vector<sim::Call> opens = sim::CallsOf(sim::Op::CreateFileA);
        if (row.opens) {
            // This must hold before opens[0] is read; a failure here ends the whole test, not just
            // the row.
            ASSERT_EQ(opens.size(), 1u);
            EXPECT_EQ(opens[0].text, Path(row.name));
            EXPECT_EQ(adapter, reinterpret_cast<HANDLE>(opens[0].handle));
            EXPECT_EQ(sim::OpenHandles(), 1u);
            CloseHandle(adapter);
        } else {
            EXPECT_TRUE(opens.empty()) << "expected no open, got\n" << sim::Describe(opens);
            // The list was read but gave no adapter, so the handle is set to INVALID_HANDLE_VALUE.
            // This differs from a list that cannot be read, where it keeps its old value.
            EXPECT_EQ(adapter, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(sim::StandardErrorText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
}

TEST_F(OpenAdapterTest, ArgumentsOfTheSystemCalls)
{
    sim::ListDevice(sim::PciDeviceName(0x002B), sim::AddAdapter(0x002B));
    HANDLE adapter = Marker;

    ASSERT_EQ(quentar::OpenAdapter(0x002B, &adapter), 1);

    // The log is examined before the adapter is closed, because the close is logged as well and
    // would make a third call.
    const std::vector<sim::Call> &calls = sim::Calls();
    ASSERT_EQ(calls.size(), 2u) << sim::Describe(calls);
    EXPECT_EQ(calls[0].op, sim::Op::QueryDosDeviceA);
    // Without a device name QueryDosDeviceA returns the names of all devices, each ended by a NUL,
    // instead of the target of a single one.
    EXPECT_TRUE(calls[0].nullArgument) << "QueryDosDeviceA: expected no device name";
    // The capacity is one less than the size of DosDeviceList, so the call never writes the
    // buffer's last byte. RawLists shows what that byte decides.
    EXPECT_EQ(calls[0].code, 65535u) << "capacity: expected 65535, got " << calls[0].code;
    EXPECT_EQ(calls[1].op, sim::Op::CreateFileA);
    EXPECT_EQ(calls[1].text, Path(sim::PciDeviceName(0x002B)));
    EXPECT_EQ(calls[1].access, GENERIC_READ);
    EXPECT_EQ(calls[1].share, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(calls[1].disposition, OPEN_EXISTING);
    EXPECT_EQ(calls[1].attributes, FILE_ATTRIBUTE_READONLY);
    CloseHandle(adapter);
    EXPECT_TRUE(NothingOutstanding());
}

// The walk over several names: which are tried, in which order, and which one is kept.
TEST_F(OpenAdapterTest, Walk)
{
    const std::string first = sim::PciDeviceName(0x001C, "4&1111&0&00E1");
    const std::string second = sim::PciDeviceName(0x001C, "4&2222&0&00E2");
    // At 321 characters this name matches the pattern but cannot fit the path. An adapter is
    // listed behind it, so passing it over is down to its length alone.
    const std::string tooLong = std::string(Pattern1C) + std::string(300, 'x');
    const struct {
        const char *row;
        std::vector<std::pair<std::string, bool>> listed; // name, opens
        std::vector<std::string> tried;
        int opened; // index into listed, or -1
    } rows[] = {
        {"two names match, the first opens", {{first, true}, {second, true}}, {first}, 0},
        {"two names match, the first does not open", {{first, false}, {second, true}}, {first, second}, 1},
        {"no matching name opens", {{first, false}, {second, false}}, {first, second}, -1},
        {"a name too long for the path is passed over", {{tooLong, true}, {second, true}}, {second}, 1},
        {"other names around the match", {{"C:", false}, {"COM1", false}, {first, true}, {"NUL", false}},
         {first}, 2},
        {"no name matches", {{"C:", false}, {sim::PciDeviceName(0x002A), true}}, {}, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        std::vector<int> adapters;
        for (const auto &[name, opens] : row.listed) {
            if (opens) {
                adapters.push_back(sim::AddAdapter(0x001C));
                // A name listed with an adapter can be opened; one listed without is still
                // reported by the system, but opening it fails.
                sim::ListDevice(name, adapters.back());
            } else {
                adapters.push_back(-1);
                sim::ListDevice(name);
            }
        }
        HANDLE adapter = Marker;

        const int result = quentar::OpenAdapter(0x001C, &adapter);

        EXPECT_EQ(result, row.opened >= 0 ? 1 : 0);
        std::vector<std::string> expectedPaths;
        for (const std::string &name : row.tried)
            expectedPaths.push_back(Path(name));
        EXPECT_EQ(OpenedPaths(), expectedPaths);
        if (row.opened >= 0) {
            // The walk stops at the first name that opens, so the handle kept is the one from the
            // last CreateFileA call. In the row where the first name fails, that is the second
            // call.
            EXPECT_EQ(adapter, reinterpret_cast<HANDLE>(sim::CallsOf(sim::Op::CreateFileA).back().handle));
            CloseHandle(adapter);
        } else {
            EXPECT_EQ(adapter, INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(sim::StandardErrorText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
}

// Lists as the system may write them, closing empty name or not, up to the whole buffer, over
// whatever an earlier call left behind them.
TEST_F(OpenAdapterTest, RawLists)
{
    const std::string match = sim::PciDeviceName(0x001C);
    const std::size_t capacity = sizeof quentar::DosDeviceList - 1;
    // Sized so that filler, its NUL and the match together take exactly the capacity: the match
    // ends on the last byte the system may write, and whether it is terminated depends on the one
    // byte behind it.
    const std::string filler = std::string(capacity - match.size() - 1, 'F');
    const std::string nul(1, '\0');
    // A name counts only if a NUL ends it inside the buffer. After "C:" and its NUL, stale 'S'
    // bytes run to the end without one, so they form no name. The match that fills up the capacity
    // is accepted when the last byte is zero and refused when it holds 'S'. A leading NUL is
    // already the closing empty name, so the match behind it is not reached.
    const struct {
        const char *row;
        std::string bytes;
        char stale; // what the whole buffer held before, its last byte included
        bool opens;
    } rows[] = {
        {"the list begins with a NUL", nul + match + nul + nul, '\0', false},
        {"an empty list", nul + nul, 'S', false},
        {"no closing empty name, stale bytes behind it", "C:" + nul, 'S', false},
        {"no closing empty name, the match first", match + nul, 'S', true},
        {"one name filling the whole capacity", std::string(capacity, 'F'), '\0', false},
        {"one name filling the whole capacity, the last byte not zero", std::string(capacity, 'F'), 'S', false},
        {"a match that ends at the buffer's last byte", filler + nul + match, '\0', true},
        {"a match that runs on into the last byte", filler + nul + match, 'S', false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        // The match is openable in every row; the raw bytes then decide whether the walk gets to
        // see it.
        sim::ListDevice(match, sim::AddAdapter(0x001C));
        sim::SetRawDeviceList(row.bytes);
        // Covers the whole buffer, including the last byte beyond the capacity, so whatever the
        // raw list does not overwrite is the row's stale value.
        std::memset(quentar::DosDeviceList, row.stale, sizeof quentar::DosDeviceList);
        HANDLE adapter = Marker;

        const int result = quentar::OpenAdapter(0x001C, &adapter);

        EXPECT_EQ(result, row.opens ? 1 : 0);
        std::vector<std::string> expectedPaths;
        if (row.opens)
            expectedPaths.push_back(Path(match));
        EXPECT_EQ(OpenedPaths(), expectedPaths);
        if (row.opens)
            CloseHandle(adapter);
        else
            EXPECT_EQ(adapter, INVALID_HANDLE_VALUE);
        EXPECT_EQ(sim::StandardErrorText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
    // The buffer is global and outlives the test, so the stale bytes must not be left for later
    // ones.
    std::memset(quentar::DosDeviceList, 0, sizeof quentar::DosDeviceList);
}

TEST_F(OpenAdapterTest, ListFails)
{
    sim::ListDevice(sim::PciDeviceName(0x001C), sim::AddAdapter(0x001C));
    sim::FailDeviceList();
    HANDLE adapter = Marker;

    const int result = quentar::OpenAdapter(0x001C, &adapter);

    EXPECT_EQ(result, 0);
    // Marker must survive: when the list cannot be read, OpenAdapter returns before it writes the
    // handle. A caller therefore cannot rely on INVALID_HANDLE_VALUE here and has to go by the
    // result.
    EXPECT_EQ(adapter, Marker) << "the handle: expected untouched, got " << adapter;
    EXPECT_EQ(sim::StandardErrorText(), "error: Query device list\n");
    EXPECT_EQ(sim::StandardOutputText(), "");
    EXPECT_EQ(sim::CountOf(sim::Op::CreateFileA), 0u);
    EXPECT_TRUE(NothingOutstanding());
}

TEST_F(OpenAdapterTest, ListTooLongForTheCapacity)
{
    // With their NULs the names take 102 to 104 bytes each, 72,690 in all, which is more than the
    // capacity of 65,535. The query then fails as a whole, so the adapter listed last is not found
    // and the outcome equals that of an unreadable list.
    for (int i = 0; i < 700; ++i)
        sim::ListDevice(std::string(100, 'A') + std::to_string(i));
    sim::ListDevice(sim::PciDeviceName(0x001C), sim::AddAdapter(0x001C));
    HANDLE adapter = Marker;

    EXPECT_EQ(quentar::OpenAdapter(0x001C, &adapter), 0);
    EXPECT_EQ(adapter, Marker);
    EXPECT_EQ(sim::StandardErrorText(), "error: Query device list\n");
    EXPECT_TRUE(NothingOutstanding());
}

class FindAdapterTest : public SimTest {};

TEST_F(FindAdapterTest, DeviceOrder)
{
    // The index is the id's place in the library's order, 0x001C, 0x002A, 0x002B, whatever the
    // order of the list. Each id tried reads the list once, so success at index 2 takes three
    // reads, and so does finding nothing.
    const struct {
        const char *row;
        std::vector<std::uint16_t> listed; // device ids in list order; each opens
        std::int32_t index;
        std::uint16_t openedDevice;
        std::size_t listReads;
    } rows[] = {
        {"0x002A listed before 0x001C", {0x002A, 0x001C}, 0, 0x001C, 1},
        {"0x001C listed before 0x002A", {0x001C, 0x002A}, 0, 0x001C, 1},
        {"0x002B before 0x002A", {0x002B, 0x002A}, 1, 0x002A, 2},
        {"only 0x002A", {0x002A}, 1, 0x002A, 2},
        {"only 0x002B", {0x002B}, 2, 0x002B, 3},
        {"all three, last first", {0x002B, 0x002A, 0x001C}, 0, 0x001C, 1},
        {"an unsupported Atheros device", {0x0013}, quentar::NoAdapter, 0, 3},
        {"nothing", {}, quentar::NoAdapter, 0, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        for (const std::uint16_t device : row.listed)
            sim::ListDevice(sim::PciDeviceName(device), sim::AddAdapter(device));
        HANDLE adapter = Marker;

        const std::int32_t index = quentar::FindAdapter(&adapter);

        EXPECT_EQ(index, row.index);
        EXPECT_EQ(sim::CountOf(sim::Op::QueryDosDeviceA), row.listReads);
        if (row.index >= 0) {
            EXPECT_EQ(OpenedPaths(), std::vector<std::string>{Path(sim::PciDeviceName(row.openedDevice))});
            EXPECT_EQ(adapter, reinterpret_cast<HANDLE>(sim::CallsOf(sim::Op::CreateFileA).back().handle));
            EXPECT_EQ(sim::OpenHandles(), 1u) << "discovery closes nothing";
            CloseHandle(adapter);
        } else {
            EXPECT_EQ(adapter, INVALID_HANDLE_VALUE);
            EXPECT_TRUE(OpenedPaths().empty());
        }
        // The one close counted on success is the test's own, just above; FindAdapter hands the
        // open handle to its caller, who must close it.
        EXPECT_EQ(sim::CountOf(sim::Op::CloseHandle), row.index >= 0 ? 1u : 0u);
        EXPECT_EQ(sim::StandardErrorText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
}

// A device id wins by the table's order even when its only openable name comes after others.
TEST_F(FindAdapterTest, FirstDeviceIdWithAnyNameThatOpens)
{
    const std::string dead = sim::PciDeviceName(0x001C, "4&dead&0&00E1");
    const std::string live = sim::PciDeviceName(0x001C, "4&live&0&00E2");
    // Listed first and openable, yet it must not be tried: 0x001C comes earlier in the library's
    // order, and its second name opens. The failed open of the dead name moves on to the next name
    // of the same id, not to the next id.
    sim::ListDevice(sim::PciDeviceName(0x002A), sim::AddAdapter(0x002A));
    sim::ListDevice(dead);
    sim::ListDevice(live, sim::AddAdapter(0x001C));
    HANDLE adapter = Marker;

    EXPECT_EQ(quentar::FindAdapter(&adapter), 0);
    EXPECT_EQ(OpenedPaths(), (std::vector<std::string>{Path(dead), Path(live)}));
    CloseHandle(adapter);
    EXPECT_TRUE(NothingOutstanding());
}

TEST_F(FindAdapterTest, ListFails)
{
    sim::ListDevice(sim::PciDeviceName(0x001C), sim::AddAdapter(0x001C));
    sim::FailDeviceList();
    HANDLE adapter = Marker;

    const std::int32_t index = quentar::FindAdapter(&adapter);

    EXPECT_EQ(index, quentar::NoAdapter) << "expected -2, got " << index;
    // Unlike OpenAdapter on its own, FindAdapter leaves INVALID_HANDLE_VALUE even when no list
    // could be read, so its caller never sees the old value.
    EXPECT_EQ(adapter, INVALID_HANDLE_VALUE);
    // A failed read does not end the search: each of the three ids reads the list again and
    // reports its own error.
    EXPECT_EQ(sim::StandardErrorText(),
              "error: Query device list\nerror: Query device list\nerror: Query device list\n");
    EXPECT_EQ(sim::CountOf(sim::Op::QueryDosDeviceA), 3u);
    EXPECT_EQ(sim::CountOf(sim::Op::CreateFileA), 0u);
    EXPECT_TRUE(NothingOutstanding());
}

// Each call lists the devices afresh: an adapter that came or went since the last call is seen.
TEST_F(FindAdapterTest, ListReadAfresh)
{
    HANDLE adapter = Marker;
    EXPECT_EQ(quentar::FindAdapter(&adapter), quentar::NoAdapter);
    sim::ListDevice(sim::PciDeviceName(0x002B), sim::AddAdapter(0x002B));
    EXPECT_EQ(quentar::FindAdapter(&adapter), 2);
    CloseHandle(adapter);
    EXPECT_TRUE(NothingOutstanding());
}

// The names of the vendor's devices, told by their pattern, whatever follows it.
TEST(VendorDeviceIdOf, Names)
{
    struct Row {
        const char *name;
        bool vendor;
        std::uint16_t deviceId;
    };
    // The four digits after the pattern must be present and in upper case. Ids that FindAdapter
    // does not look for, such as 0x0030, are still recognised as the vendor's.
    const Row rows[] = {
        {"PCI#VEN_168C&DEV_002A&SUBSYS_3A6F1A3B&REV_01#4&2b8e0c1f&0&00E1", true, 0x002A},
        {"PCI#VEN_168C&DEV_0030", true, 0x0030},
        {"PCI#VEN_168C&DEV_ABCD#x", true, 0xABCD},
        {"PCI#VEN_168C&DEV_abcd", false, 0},
        {"PCI#VEN_168C&DEV_02", false, 0},
        {"PCI#VEN_8086&DEV_002A", false, 0},
        {"pci#ven_168c&dev_002a", false, 0},
        {"", false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::uint16_t id = 0xbeef;
        const bool vendor = quentar::VendorDeviceIdOf({row.name, std::strlen(row.name)}, &id);
        EXPECT_EQ(vendor, row.vendor) << "expected " << row.vendor << ", got " << vendor;
        // A refused name must leave the id as it was, so the preset 0xbeef has to survive.
        EXPECT_EQ(id, row.vendor ? row.deviceId : 0xbeef) << "the id written";
    }
}

// The walk ends at the closing empty name, and at the buffer's end when a name has no NUL.
TEST(NextListedName, Walk)
{
    std::memset(quentar::DosDeviceList, 0, sizeof quentar::DosDeviceList);
    // The eight bytes hold "A", "BC", the closing empty name and then "D". The walk has to stop at
    // the empty name, so "D" is not returned although it is properly terminated.
    std::memcpy(quentar::DosDeviceList, "A\0BC\0\0D\0", 8);
    std::vector<std::string> names;
    quentar::DeviceListCursor cursor;
    for (quentar::ListedName name; quentar::NextListedName(&cursor, &name);)
        names.emplace_back(name.text, name.length);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "BC"}));

    // No NUL is left anywhere, last byte included, so the search for the end of the name must stop
    // at the buffer's end instead of reading past it.
    std::memset(quentar::DosDeviceList, 'x', sizeof quentar::DosDeviceList);
    quentar::DeviceListCursor unterminated;
    quentar::ListedName name;
    EXPECT_FALSE(quentar::NextListedName(&unterminated, &name)) << "a name without its NUL is no name";
    std::memset(quentar::DosDeviceList, 0, sizeof quentar::DosDeviceList);
}

} // namespace
