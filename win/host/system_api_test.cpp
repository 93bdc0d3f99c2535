// The contract rows of the RPC GUID conversions and the wireless LAN client-handle calls, run
// against the implementations in the system directory, loaded there by full path so that neither
// the simulated wlanapi.dll beside this host nor the recorder answers them. Runs before QUENTAR.dll
// is loaded, while no other wlanapi.dll is in the process.
#include <rpc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cases/system_api_cases.h"
#include "platform/unique_any.h"
#include "report.h"
#include "suite.h"

namespace {

namespace cases = system_api_cases;

using UuidFromStringFunction = RPC_STATUS(RPC_ENTRY *)(RPC_CSTR, UUID *);
using UuidToStringFunction = RPC_STATUS(RPC_ENTRY *)(const UUID *, RPC_CSTR *);
using RpcStringFreeFunction = RPC_STATUS(RPC_ENTRY *)(RPC_CSTR *);
using WlanOpenHandleFunction = DWORD(WINAPI *)(DWORD, PVOID, PDWORD, PHANDLE);
using WlanCloseHandleFunction = DWORD(WINAPI *)(HANDLE, PVOID);

// GuidOf copies the bytes straight across, so a difference in size would read or write past one of
// the two structures.
static_assert(sizeof(cases::GuidFields) == sizeof(GUID), "the case table's GUID has the system's layout");

// The ownership rules for unique_any: null, which LoadLibraryA returns on failure, means no
// module, and FreeLibrary gives a module back.
struct ModuleTraits {
    using type = HMODULE;
    static type invalid() noexcept { return nullptr; }
    static void close(type module) noexcept { FreeLibrary(module); }
};
using UniqueModule = quentar::unique_any<ModuleTraits>;

std::string SystemPath(const char *dll)
{
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, sizeof folder);
    // GetSystemDirectoryA returns the length without the terminator, and the folder it gives has
    // no trailing backslash here, so one is added.
    return std::string(folder, length) + "\\" + dll;
}

std::string ModulePath(HMODULE module)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, length);
}

// The module from the system directory, or none with a failed case saying why.
UniqueModule LoadSystemModule(const char *dll)
{
    const std::string path = SystemPath(dll);
    UniqueModule module(LoadLibraryA(path.c_str()));
    Case c(std::string(dll) + " from the system directory");
    c.Expect(module.get() != nullptr, "LoadLibraryA", path, "error " + std::to_string(GetLastError()));
    // Asking the loaded module for its path shows whether the system's copy really answered. The
    // comparison ignores case because Windows paths do.
    if (module.get() != nullptr)
        c.Expect(_stricmp(ModulePath(module.get()).c_str(), path.c_str()) == 0, "module loaded", path,
                 ModulePath(module.get()));
    // Ownership passes to the caller, which has to keep the module for as long as it uses
    // functions resolved from it.
    return module;
}

GUID GuidOf(const cases::GuidFields &fields)
{
    GUID guid;
    std::memcpy(&guid, &fields, sizeof guid);
    return guid;
}

// Fills an output GUID before a call so that a write to it can be seen. Data1 holds the table's
// marker and the other twelve bytes hold 0xDE.
GUID MarkedGuid()
{
    GUID guid;
    std::memset(&guid, 0xde, sizeof guid);
    guid.Data1 = cases::Marker;
    return guid;
}

std::string GuidText(const GUID &guid)
{
    return HexBytes(&guid, sizeof guid);
}

Case RowCase(const char *operation, const char *row, bool wineGap)
{
    const std::string name = std::string(operation) + " \"" + row + "\"";
    // Both arms are temporaries, so the Case is built directly in the caller's variable and ends
    // with the caller's scope; no copy is left behind to report twice.
    return wineGap ? Case(name, Case::PlatformGap) : Case(name);
}

void RunRpcRows(HMODULE rpc)
{
    const auto fromString = quentar_dll::Resolve<UuidFromStringFunction>(rpc, "UuidFromStringA");
    const auto toString = quentar_dll::Resolve<UuidToStringFunction>(rpc, "UuidToStringA");
    const auto stringFree = quentar_dll::Resolve<RpcStringFreeFunction>(rpc, "RpcStringFreeA");
    {
        Case c("rpcrt4.dll exports");
        c.Expect(fromString && toString && stringFree, "GetProcAddress",
                 "UuidFromStringA, UuidToStringA and RpcStringFreeA", "one missing");
        // Without this return the rows below would call through a null pointer. The failed case
        // above already records the missing export.
        if (!fromString || !toString || !stringFree)
            return;
    }
    for (const cases::FromStringCase &row : cases::FromStringCases) {
        Case c = RowCase("UuidFromStringA", row.row, row.wineGap);
        GUID guid = MarkedGuid();
        const RPC_STATUS status =
            fromString(reinterpret_cast<RPC_CSTR>(const_cast<char *>(row.text)), &guid);
        c.Equal("status", row.status, status);
        // A row without a GUID expects the conversion to leave the output alone, so the marked
        // pattern itself is the expected value.
        const GUID expected = row.guid != nullptr ? GuidOf(*row.guid) : MarkedGuid();
        c.Equal("GUID", GuidText(expected), GuidText(guid));
    }
    for (const cases::ToStringCase &row : cases::ToStringCases) {
        const GUID guid = GuidOf(row.guid);
        // Declared outside the inner block because the last check of the row reads the pointer
        // after the first case has ended.
        RPC_CSTR text = nullptr;
        {
            Case c = RowCase("UuidToStringA and RpcStringFreeA", row.row, false);
            c.Equal("status", cases::RpcOk, toString(&guid, &text));
            // With no string there is nothing to compare or free, and the check after the free
            // would pass without meaning anything.
            if (text == nullptr)
                continue;
            c.Equal("text", row.text, reinterpret_cast<const char *>(text));
            c.Equal("free status", cases::RpcOk, stringFree(&text));
        }
        // A case of its own, so that the platform gap for nulling the pointer does not cover the
        // conversion and the free status.
        Case c = RowCase("RpcStringFreeA nulls the pointer", row.row, cases::FreeNullsPointerWineGap);
        c.Expect(text == nullptr, "pointer after the free", "null", "not null");
    }
}

HANDLE MarkedHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(cases::Marker));
}

void RunWlanRows(HMODULE wlan)
{
    const auto open = quentar_dll::Resolve<WlanOpenHandleFunction>(wlan, "WlanOpenHandle");
    const auto close = quentar_dll::Resolve<WlanCloseHandleFunction>(wlan, "WlanCloseHandle");
    {
        Case c("wlanapi.dll exports");
        c.Expect(open && close, "GetProcAddress", "WlanOpenHandle and WlanCloseHandle", "one missing");
        if (!open || !close)
            return;
    }
    // Only its address is used, as a non-null value for the reserved parameter in rows that pass
    // one.
    int reservedArgument = 0;
    for (const cases::OpenCase &row : cases::OpenCases) {
        Case c = RowCase("WlanOpenHandle", row.row, row.wineGap);
        // Both outputs start out marked, so a failing call can be shown to have written neither.
        DWORD negotiated = cases::Marker;
        HANDLE handle = MarkedHandle();
        const DWORD result = open(row.clientVersion, row.reservedGiven ? &reservedArgument : nullptr,
                                  row.nullVersionOut ? nullptr : &negotiated, row.nullHandleOut ? nullptr : &handle);
        c.Equal("result", row.result, result);
        // Branches on the actual result, not the expected one, so a handle opened against
        // expectation is still closed.
        if (result == cases::Success) {
            c.Equal("negotiated version", row.negotiated, negotiated);
            c.Expect(handle != nullptr && handle != MarkedHandle(), "handle", "a new handle", "none written");
            c.Equal("close of the new handle", cases::Success, close(handle, nullptr));
        } else {
            c.Hex("negotiated version", cases::Marker, negotiated);
            c.Expect(handle == MarkedHandle(), "handle", "left alone", "written");
        }
    }
    for (const cases::CloseCase &row : cases::CloseCases) {
        Case c = RowCase("WlanCloseHandle", row.row, row.wineGap);
        HANDLE handle = nullptr;
        DWORD negotiated = 0;
        switch (row.handle) {
        case cases::CloseHandleKind::Open:
        case cases::CloseHandleKind::AlreadyClosed:
            c.Equal("open", cases::Success, open(2, nullptr, &negotiated, &handle));
            // The first close happens here, which makes the call under test below the second one
            // on the same handle.
            if (row.handle == cases::CloseHandleKind::AlreadyClosed)
                c.Equal("first close", cases::Success, close(handle, nullptr));
            break;
        case cases::CloseHandleKind::Null:
            break;
        case cases::CloseHandleKind::NeverOpened:
            handle = reinterpret_cast<HANDLE>(cases::NeverOpenedHandle);
            break;
        }
        c.Equal("result", row.result, close(handle, row.reservedGiven ? &reservedArgument : nullptr));
        // If the call under test refused to close, the handle is still open: this close must then
        // succeed, and it also releases the handle. Otherwise the handle is already gone and the
        // close must report it as invalid.
        if (row.handle == cases::CloseHandleKind::Open)
            c.Equal("a second close", row.stillOpen ? cases::Success : cases::InvalidHandle, close(handle, nullptr));
    }
}

} // namespace

void TestSystemApiContract()
{
    // A module that cannot be loaded skips only its own rows; LoadSystemModule has already
    // recorded the failure. The handles are local, so they do not outlast this function, and main
    // loads QUENTAR.dll after it.
    const UniqueModule rpc = LoadSystemModule("rpcrt4.dll");
    if (rpc.get() != nullptr)
        RunRpcRows(rpc.get());
    const UniqueModule wlan = LoadSystemModule("wlanapi.dll");
    if (wlan.get() != nullptr)
        RunWlanRows(wlan.get());
}
