// The simulated RPC GUID conversions and the simulated wireless LAN client-handle calls hold to the
// same contract rows that the Windows conformance host runs against the system's implementations.
#include <cstring>
#include <string>

#include "cases/system_api_cases.h"
#include "sim_test.h"

namespace {

namespace cases = system_api_cases;

// Runs the rows of the shared case tables through the simulated calls and compares status and
// outputs with what each row states. For parsing a GUID and opening a client handle, the outputs
// start as marker values, so a value written can be told from one left alone. SimTest resets the
// machine once per test, not per row, so each row gives back what it obtained and the accounting
// after a loop covers all its rows. The size assertion guards the byte copy in GuidOf.
static_assert(sizeof(cases::GuidFields) == sizeof(GUID), "the case table's GUID has the system's layout");

GUID GuidOf(const cases::GuidFields &fields)
{
    GUID guid;
    std::memcpy(&guid, &fields, sizeof guid);
    return guid;
}

// Fills the bytes after Data1 as well, so that a partial write by a failed conversion shows up
// too.
GUID MarkedGuid()
{
    GUID guid;
    std::memset(&guid, 0xde, sizeof guid);
    guid.Data1 = cases::Marker;
    return guid;
}

HANDLE MarkedHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(cases::Marker));
}

class SystemApiContractTest : public SimTest {};

TEST_F(SystemApiContractTest, UuidFromStringA)
{
    for (const cases::FromStringCase &row : cases::FromStringCases) {
        SCOPED_TRACE(row.row);
        GUID guid = MarkedGuid();
        EXPECT_EQ(UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char *>(row.text)), &guid), row.status);
        // A row without a GUID describes text that is refused: the output must then still equal
        // the marked value byte for byte.
        const GUID expected = row.guid != nullptr ? GuidOf(*row.guid) : MarkedGuid();
        EXPECT_EQ(sim::GuidText(guid), sim::GuidText(expected));
    }
}

TEST_F(SystemApiContractTest, UuidToStringAAndRpcStringFreeA)
{
    for (const cases::ToStringCase &row : cases::ToStringCases) {
        SCOPED_TRACE(row.row);
        const GUID guid = GuidOf(row.guid);
        RPC_CSTR text = nullptr;
        ASSERT_EQ(UuidToStringA(&guid, &text), cases::RpcOk);
        EXPECT_STREQ(reinterpret_cast<const char *>(text), row.text);
        EXPECT_EQ(RpcStringFreeA(&text), cases::RpcOk);
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_TRUE(NothingOutstanding());
}

TEST_F(SystemApiContractTest, WlanOpenHandle)
{
    // Only the address matters: it makes the reserved argument non-null for the rows that ask for
    // it.
    int reservedArgument = 0;
    for (const cases::OpenCase &row : cases::OpenCases) {
        SCOPED_TRACE(row.row);
        DWORD negotiated = cases::Marker;
        HANDLE handle = MarkedHandle();
        const DWORD result = WlanOpenHandle(row.clientVersion, row.reservedGiven ? &reservedArgument : nullptr,
                                            row.nullVersionOut ? nullptr : &negotiated,
                                            row.nullHandleOut ? nullptr : &handle);
        EXPECT_EQ(result, row.result);
        if (result == cases::Success) {
            EXPECT_EQ(negotiated, row.negotiated);
            EXPECT_NE(handle, nullptr);
            EXPECT_NE(handle, MarkedHandle());
            EXPECT_EQ(WlanCloseHandle(handle, nullptr), cases::Success);
        } else {
            // A refused open must write neither output. Where the row passed a null pointer, the
            // local was never handed over and keeps its marker anyway.
            EXPECT_EQ(negotiated, cases::Marker);
            EXPECT_EQ(handle, MarkedHandle());
        }
    }
    EXPECT_TRUE(NothingOutstanding());
}

TEST_F(SystemApiContractTest, WlanCloseHandle)
{
    int reservedArgument = 0;
    for (const cases::CloseCase &row : cases::CloseCases) {
        SCOPED_TRACE(row.row);
        HANDLE handle = nullptr;
        DWORD negotiated = 0;
        switch (row.handle) {
        case cases::CloseHandleKind::Open:
        case cases::CloseHandleKind::AlreadyClosed:
            ASSERT_EQ(WlanOpenHandle(2, nullptr, &negotiated, &handle), cases::Success);
            if (row.handle == cases::CloseHandleKind::AlreadyClosed) {
                ASSERT_EQ(WlanCloseHandle(handle, nullptr), cases::Success);
            }
            break;
        case cases::CloseHandleKind::Null:
            break;
        case cases::CloseHandleKind::NeverOpened:
            handle = reinterpret_cast<HANDLE>(cases::NeverOpenedHandle);
            break;
        }
        EXPECT_EQ(WlanCloseHandle(handle, row.reservedGiven ? &reservedArgument : nullptr), row.result);
        // A second close tells whether the first one took effect. If the first was refused, the
        // handle is still open, and this close must succeed and releases it; otherwise it must
        // report an invalid handle.
        if (row.handle == cases::CloseHandleKind::Open) {
            EXPECT_EQ(WlanCloseHandle(handle, nullptr), row.stillOpen ? cases::Success : cases::InvalidHandle);
        }
    }
    // Some rows deliberately close handles that are not open, so just the open count is checked,
    // not the bad releases that NothingOutstanding also counts.
    EXPECT_EQ(sim::WlanAccount().handlesOpen, 0u);
}

} // namespace
