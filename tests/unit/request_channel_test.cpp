// The requests the library sends to the adapter's driver, byte for byte, and what it makes of the
// driver's answers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/adapter/driver_interface.h"
#include "src/adapter/request_channel.h"
#include "tests/cases/measurement_cases.h"
#include "src/platform/little_endian.h"
#include "tests/support/set_record.h"
#include "tests/support/sim_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected bytes for a 32-bit value, lowest byte first: 0x12345678 gives 78 56 34 12. It uses the
// project's own writer, so QueryOidRequests spells its bytes out by hand and does not depend on
// that helper.
Bytes LittleEndian(std::uint32_t value)
{
    Bytes bytes(4);
    WriteLittleEndian32(bytes.data(), value);
    return bytes;
}

// An open adapter handle on a machine with one adapter, closed when the test ends.
class RequestChannelTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // An ASSERT that fails inside OpenAdapter returns from that method alone, but GoogleTest
        // skips the test body after a fatal failure in SetUp, so no test runs on a bad handle.
        OpenAdapter();
    }

    void TearDown() override
    {
        // Closed before the check below, which then sees the machine after the fixture has given
        // back its own handle.
        CloseHandle(handle_);
        EXPECT_TRUE(NothingOutstanding());
    }

    void OpenAdapter()
    {
        adapterId_ = sim::AddAdapter(0x002B);
        sim::ListDevice(sim::PciDeviceName(0x002B), adapterId_);
        handle_ = CreateFileA(("\\\\.\\" + sim::PciDeviceName(0x002B)).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_READONLY,
                              nullptr);
        ASSERT_NE(handle_, INVALID_HANDLE_VALUE);
        // Opening the device is a platform call too. Without this, OneRequest would count it and
        // SetOidTooLong would not find an empty log.
        sim::detail::ClearLog();
    }

    sim::Adapter &Driver() { return sim::AdapterAt(adapterId_); }

    // The one request sent since the log was last cleared.
    ::testing::AssertionResult OneRequest(sim::Call *request)
    {
        const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::DeviceIoControl);
        // The second count rules out platform calls of other kinds: one request accompanied by
        // anything else fails as well.
        if (requests.size() != 1 || sim::Calls().size() != 1)
            return ::testing::AssertionFailure() << "expected one request, got\n" << sim::Describe(sim::Calls());
        *request = requests[0];
        // The request is copied out before this check and the next, so the caller holds its own
        // copy whatever happens to the log afterwards.
        if (request->code != quentar::IOCTL_NDIS_QUERY_GLOBAL_STATS)
            return ::testing::AssertionFailure() << "control code: expected 0x00170002, got " << request->code;
        if (request->handle != reinterpret_cast<std::uintptr_t>(handle_))
            return ::testing::AssertionFailure() << "sent on another handle";
        return ::testing::AssertionSuccess();
    }

    // The value CreateFileA returns on failure, so the member holds no usable handle until the
    // adapter has been opened.
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    int adapterId_ = -1;
};

TEST_F(RequestChannelTest, QueryOid)
{
    const std::uint32_t marker = 0xdeadbeef;
    // The result is the driver's own byte count on success and 0 on failure, even when the failure
    // reports 4 bytes. The count is not cut to the buffer: a report of 100 for a 4-byte buffer
    // comes back as 100. A success reporting 0 therefore returns the same as a failure, though the
    // buffer has changed to 7.
    const struct {
        const char *row;
        std::uint32_t oid;
        sim::Answer answer;
        DWORD result;
        std::uint32_t buffer; // after the call
    } rows[] = {
        {"a 4-byte answer", quentar::OID_VENDOR_ANTENNA_RSSI, sim::Value(-42), 4, static_cast<std::uint32_t>(-42)},
        {"the RSSI OID", quentar::OID_802_11_RSSI, sim::Value(-58), 4, static_cast<std::uint32_t>(-58)},
        {"a failure that reports 4 bytes", quentar::OID_VENDOR_ANTENNA_RSSI, sim::Failure(4), 0, marker},
        {"a failure that reports nothing", quentar::OID_VENDOR_ANTENNA_RSSI, sim::Failure(0), 0, marker},
        {"a success with no bytes", quentar::OID_VENDOR_ANTENNA_RSSI, sim::WithReported(sim::Value(7), 0), 0, 7},
        {"a success that reports more than asked", quentar::OID_VENDOR_ANTENNA_RSSI,
         sim::WithReported(sim::Value(7), 100), 100, 7},
        {"a success that reports less than written", quentar::OID_VENDOR_ANTENNA_RSSI,
         sim::WithReported(sim::Value(7), 2), 2, 7},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        // Each row starts with an empty log, because OneRequest accepts exactly one call.
        sim::detail::ClearLog();
        Driver().Answers(row.oid, {row.answer});
        std::uint32_t buffer = marker;

        const DWORD result = quentar::QueryOid(handle_, row.oid, &buffer, sizeof buffer);

        EXPECT_EQ(result, row.result);
        EXPECT_EQ(buffer, row.buffer);
        sim::Call request{sim::Op::DeviceIoControl};
        ASSERT_TRUE(OneRequest(&request));
        EXPECT_EQ(request.input, LittleEndian(row.oid));
        EXPECT_EQ(request.outputLength, 4u);
        // The driver gets the caller's own address, so no intermediate buffer is involved and a
        // failed query leaves the marker in place.
        EXPECT_EQ(request.outputAddress, reinterpret_cast<std::uintptr_t>(&buffer));
        EXPECT_EQ(request.output, LittleEndian(marker)) << "the buffer is not cleared before the call";
    }
}

// The input names the OID in 4 little-endian bytes, and the output is the caller's buffer, whole.
TEST_F(RequestChannelTest, QueryOidRequests)
{
    // The OIDs are written out as they travel: 0x0D010206 becomes 06 02 01 0D. The last row asks
    // for 0 bytes; the request is still sent, and its result of 0 looks the same as a failure.
    const struct {
        std::uint32_t oid;
        Bytes input;
        DWORD length;
    } rows[] = {
        {quentar::OID_802_11_RSSI, {0x06, 0x02, 0x01, 0x0D}, 4},
        {quentar::OID_VENDOR_ANTENNA_RSSI, {0x04, 0x00, 0x21, 0xFF}, 4},
        {quentar::OID_VENDOR_RX_STATS, {0x18, 0x00, 0x10, 0xFF}, 56},
        {quentar::OID_VENDOR_RX_STATS, {0x18, 0x00, 0x10, 0xFF}, 0},
    };
    for (const auto &row : rows) {
        sim::detail::ClearLog();
        // Every row gets the receive statistics as its answer, even the two that ask for 4 bytes,
        // so the count expected back is the length asked for.
        Driver().Answers(row.oid, {sim::RxStats(30, 20)});
        std::uint8_t buffer[56] = {};

        const DWORD result = quentar::QueryOid(handle_, row.oid, buffer, row.length);

        sim::Call request{sim::Op::DeviceIoControl};
        ASSERT_TRUE(OneRequest(&request)) << "OID " << row.oid;
        EXPECT_EQ(request.input, row.input) << "OID " << row.oid;
        EXPECT_EQ(request.outputLength, row.length) << "OID " << row.oid;
        EXPECT_EQ(result, row.length) << "OID " << row.oid << ": expected the driver's count";
    }
}

TEST_F(RequestChannelTest, QueryOidOnAClosedHandle)
{
    std::uint32_t buffer = 0xdeadbeef;
    // The fixture's handle stays open; the invalid value is passed in its place. The query answers
    // 0 and leaves the buffer alone.
    EXPECT_EQ(quentar::QueryOid(INVALID_HANDLE_VALUE, quentar::OID_802_11_RSSI, &buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer, 0xdeadbeefu);
}

TEST_F(RequestChannelTest, SetOid)
{
    // The 24 bytes ahead of the data: the OID stands at offset 4 and the data length at offset 12,
    // both little-endian, and the data begins at offset 24. With 4 data bytes the whole record is
    // 28 bytes.
    const Bytes header4 = {0x01, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0x04, 0x00, 0x00, 0x00,
                           0, 0, 0, 0, 0, 0, 0, 0};
    // The length field counts the data without the header, so the empty row has 0 there and still
    // sends 24 bytes. A driver's refusal changes the result to 0 but not the record sent.
    const struct {
        const char *row;
        Bytes data;
        bool reject;
        Bytes record;
        int result;
    } rows[] = {
        {"4 data bytes", {0xAA, 0xBB, 0xCC, 0xDD}, false,
         [&] {
             Bytes record = header4;
             record.insert(record.end(), {0xAA, 0xBB, 0xCC, 0xDD});
             return record;
         }(),
         1},
        {"no data bytes: the header alone", {}, false,
         {0x01, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"7 data bytes", {1, 2, 3, 4, 5, 6, 7}, false,
         {0x01, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0x07, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
          1, 2, 3, 4, 5, 6, 7},
         1},
        {"rejected by the driver", {0xAA, 0xBB, 0xCC, 0xDD}, true,
         [&] {
             Bytes record = header4;
             record.insert(record.end(), {0xAA, 0xBB, 0xCC, 0xDD});
             return record;
         }(),
         0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::detail::ClearLog();
        // Clears the count of blocks handed out, so the check for one block below applies to this
        // row alone.
        sim::detail::ResetHeap();
        // Set for every row, so a refusal does not carry over into a later one.
        Driver().RejectSets(row.reject);

        // For the empty row data() may be null, so a length of 0 has to work whatever the pointer
        // is.
        const int result = quentar::SetOid(handle_, 0x12345678, row.data.data(), static_cast<DWORD>(row.data.size()));

        EXPECT_EQ(result, row.result);
        sim::Call request{sim::Op::DeviceIoControl};
        ASSERT_TRUE(OneRequest(&request));
        EXPECT_TRUE(SetRecord(request, row.record));
        EXPECT_EQ(sim::HeapBlocksHandedOut(), 1u) << "one record a set";
        EXPECT_EQ(sim::HeapBlocksOutstanding(), 0u) << "the record released";
    }
}

TEST_F(RequestChannelTest, SetOidWithoutMemory)
{
    const std::uint8_t data[4] = {1, 0, 0, 0};
    // The first call that can fail is obtaining the record, so the set ends before there is
    // anything to send.
    sim::InjectFault(1, sim::Fault::Fail);

    EXPECT_EQ(quentar::SetOid(handle_, quentar::OID_VENDOR_ANTENNA_SELECT, data, sizeof data), 0);
    EXPECT_EQ(sim::CountOf(sim::Op::DeviceIoControl), 0u) << "expected nothing sent, got\n"
                                                          << sim::Describe(sim::Calls());
    EXPECT_EQ(Driver().SelectedAntenna(), 0u);
}

// A length whose record would not fit 32 bits cannot be built: nothing is obtained and nothing sent.
TEST_F(RequestChannelTest, SetOidTooLong)
{
    const std::uint8_t data[4] = {};
    // The header adds 24 bytes. 0xFFFFFFFF - 23 is 0xFFFFFFE8, and 24 more makes exactly 2^32,
    // which wraps to 0: the smallest length that overflows. The largest, 0xFFFFFFFF, would wrap to
    // 23. The data here is 4 bytes long, so the refusal must also come before any copying.
    const DWORD lengths[] = {0xFFFFFFFFu, 0xFFFFFFFFu - 23};
    for (const DWORD length : lengths) {
        EXPECT_EQ(quentar::SetOid(handle_, quentar::OID_VENDOR_ANTENNA_SELECT, data, length), 0) << length;
        EXPECT_EQ(sim::HeapBlocksHandedOut(), 0u) << length;
        EXPECT_TRUE(sim::Calls().empty()) << length << ": expected nothing sent, got\n" << sim::Describe(sim::Calls());
    }
}

TEST_F(RequestChannelTest, SetOidFailsAtTheDriverCall)
{
    const std::uint8_t data[4] = {2, 0, 0, 0};
    // The record is the first faultable call, the driver call the second.
    sim::InjectFault(2, sim::Fault::Fail);

    EXPECT_EQ(quentar::SetOid(handle_, quentar::OID_VENDOR_ANTENNA_SELECT, data, sizeof data), 0);
    // The failed call is in the log, which shows that the set got as far as the driver.
    EXPECT_EQ(sim::CountOf(sim::Op::DeviceIoControl), 1u);
    EXPECT_EQ(sim::HeapBlocksHandedOut(), 1u);
    EXPECT_EQ(sim::HeapBlocksOutstanding(), 0u);

    // The count starts again with each injection, so 2 is once more the driver call of the next
    // set. This time the exception has to reach the caller, and the record must be released on the
    // way.
    sim::InjectFault(2, sim::Fault::Throw);
    EXPECT_THROW(quentar::SetOid(handle_, quentar::OID_VENDOR_ANTENNA_SELECT, data, sizeof data), sim::InjectedFault);
    // The heap is not reset between the two sets, so this is one block from each.
    EXPECT_EQ(sim::HeapBlocksHandedOut(), 2u);
    EXPECT_EQ(sim::HeapBlocksOutstanding(), 0u) << "the record released while the exception passed";
}

TEST_F(RequestChannelTest, SelectAntenna)
{
    for (const std::uint32_t value : {1u, 2u}) {
        sim::detail::ClearLog();

        const int result = quentar::SelectAntenna(handle_, value);

        EXPECT_EQ(result, 1) << "value " << value;
        sim::Call request{sim::Op::DeviceIoControl};
        ASSERT_TRUE(OneRequest(&request)) << "value " << value;
        // Selection values start at 1 and the table at 0, so value 2 uses entry 1.
        const std::uint8_t *record = measurement_cases::SelectionRecords[value - 1];
        EXPECT_TRUE(SetRecord(request, Bytes(record, record + measurement_cases::SelectionRecordSize)))
            << "value " << value;
        // Read back from the simulated driver, which shows that it understood the record as this
        // antenna.
        EXPECT_EQ(Driver().SelectedAntenna(), value);
    }
}

TEST_F(RequestChannelTest, SelectAntennaRejected)
{
    Driver().RejectSets();
    EXPECT_EQ(quentar::SelectAntenna(handle_, 2), 0);
    // A refusal is not retried: one request, then 0 to the caller, with the driver's selection
    // still at 0.
    EXPECT_EQ(sim::CountOf(sim::Op::DeviceIoControl), 1u);
    EXPECT_EQ(Driver().SelectedAntenna(), 0u);
}

} // namespace
