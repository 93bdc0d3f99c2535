// The simulated RPC GUID conversions and the simulated wireless LAN client-handle calls hold to the
// same contract rows that the Windows conformance host runs against the system's implementations.
#include <string>

#include "tests/cases/system_api_cases.h"
#include "tests/support/sim_test.h"

namespace {

namespace cases = system_api_cases;

// Runs tables of contract rows through simulated GUID and wireless LAN handle calls, one call
// under test per row, with the row's name put on the failure trace. Where a call writes through a
// pointer, the variable starts with a known value, so the checks can tell a written result from an
// untouched one. What a row obtains is released before the next row starts, and the closing check
// of a test catches leaks over its whole table.
class SystemApiContractTest : public SimTest {};

TEST_F(SystemApiContractTest, UuidFromStringA)
{
    for (const cases::FromStringCase &row : cases::FromStringCases) {
        SCOPED_TRACE(row.row);
        GUID guid = cases::MarkedGuid<GUID>();
        EXPECT_EQ(UuidFromStringA(reinterpret_cast<RPC_CSTR>(const_cast<char *>(row.text)), &guid), row.status);
        // A row without a GUID is a refused text: the marker must survive, so a partly written
        // result fails too.
        const GUID expected = row.guid != nullptr ? cases::GuidOf<GUID>(*row.guid) : cases::MarkedGuid<GUID>();
        EXPECT_EQ(sim::GuidText(guid), sim::GuidText(expected));
    }
}

TEST_F(SystemApiContractTest, UuidToStringAAndRpcStringFreeA)
{
    for (const cases::ToStringCase &row : cases::ToStringCases) {
        SCOPED_TRACE(row.row);
        const GUID guid = cases::GuidOf<GUID>(row.guid);
        RPC_CSTR text = nullptr;
        // Stops the test on failure, because the lines below read and free the text.
        ASSERT_EQ(UuidToStringA(&guid, &text), cases::RpcOk);
        EXPECT_STREQ(reinterpret_cast<const char *>(text), row.text);
        EXPECT_EQ(RpcStringFreeA(&text), cases::RpcOk);
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_TRUE(NothingOutstanding());
}

TEST_F(SystemApiContractTest, WlanOpenHandle)
{
    int reservedArgument = 0;
    for (const cases::OpenCase &row : cases::OpenCases) {
        SCOPED_TRACE(row.row);
        DWORD negotiated = cases::Marker;
        HANDLE handle = cases::MarkedHandle<HANDLE>();
        const DWORD result = WlanOpenHandle(row.clientVersion, row.reservedGiven ? &reservedArgument : nullptr,
                                            row.nullVersionOut ? nullptr : &negotiated,
                                            row.nullHandleOut ? nullptr : &handle);
        EXPECT_EQ(result, row.result);
        if (result == cases::Success) {
            EXPECT_EQ(negotiated, row.negotiated);
            EXPECT_NE(handle, nullptr);
            EXPECT_NE(handle, cases::MarkedHandle<HANDLE>());
            EXPECT_EQ(WlanCloseHandle(handle, nullptr), cases::Success);
        } else {
            // Holds for refused calls and for rows that pass a null out pointer, since the locals
            // are then never reached.
            EXPECT_EQ(negotiated, cases::Marker);
            EXPECT_EQ(handle, cases::MarkedHandle<HANDLE>());
        }
    }
    EXPECT_TRUE(NothingOutstanding());
}

TEST_F(SystemApiContractTest, WlanCloseHandle)
{
    int reservedArgument = 0;
    for (const cases::CloseCase &row : cases::CloseCases) {
        SCOPED_TRACE(row.row);
        bool prepared = false;
        HANDLE handle = cases::HandleFor<HANDLE, DWORD>(row.handle, WlanOpenHandle, WlanCloseHandle, &prepared);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(WlanCloseHandle(handle, row.reservedGiven ? &reservedArgument : nullptr), row.result);
        // The second close shows what the first one did: success means the handle had survived it,
        // an invalid handle means it was already released.
        if (row.handle == cases::CloseHandleKind::Open) {
            EXPECT_EQ(WlanCloseHandle(handle, nullptr), row.stillOpen ? cases::Success : cases::InvalidHandle);
        }
    }
    // Only open handles are counted here, because the closes expected to fail would themselves
    // count as bad releases.
    EXPECT_EQ(sim::WlanAccount().handlesOpen, 0u);
}

} // namespace
