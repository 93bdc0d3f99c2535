// The contract rows of the RPC GUID conversions and the wireless LAN client-handle calls, run
// against the implementations in the system directory, loaded there by full path so that neither
// the simulated wlanapi.dll beside this host nor the recorder answers them. Runs before QUENTAR.dll
// is loaded, while no other wlanapi.dll is in the process.
#include <rpc.h>

#include <cstdio>
#include <string>

#include "tests/cases/system_api_cases.h"
#include "src/platform/unique_any.h"
#include "tests/wine/report.h"
#include "tests/wine/suite.h"

namespace {

namespace cases = system_api_cases;

using UuidFromStringFunction = RPC_STATUS(RPC_ENTRY *)(RPC_CSTR, UUID *);
using UuidToStringFunction = RPC_STATUS(RPC_ENTRY *)(const UUID *, RPC_CSTR *);
using RpcStringFreeFunction = RPC_STATUS(RPC_ENTRY *)(RPC_CSTR *);
using WlanOpenHandleFunction = DWORD(WINAPI *)(DWORD, PVOID, PDWORD, PHANDLE);
using WlanCloseHandleFunction = DWORD(WINAPI *)(HANDLE, PVOID);

// Tells unique_any which handle value means no module and how to release a real one, so a
// UniqueModule can own what LoadLibraryA returned.
struct ModuleTraits {
    using type = HMODULE;
    static type invalid() noexcept { return nullptr; }
    static void close(type module) noexcept { FreeLibrary(module); }
};
using UniqueModule = quentar::unique_any<ModuleTraits>;

// GetSystemDirectoryA returns the length without the terminating null, so the string takes exactly
// the folder's characters. The folder comes without a trailing backslash, hence the separator
// added here.
std::string SystemPath(const char *dll)
{
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, sizeof folder);
    return std::string(folder, length) + "\\" + dll;
}

// Asks the loader which file a handle came from. A failed query returns length 0 and so an empty
// string, which matches no expected path.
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
    // Comparing the loaded file's path, without regard to case as Windows file names are, proves
    // which DLL the rows will run against. A mismatch fails this case, yet the module is still
    // returned and its rows still run.
    if (module.get() != nullptr)
        c.Expect(_stricmp(ModulePath(module.get()).c_str(), path.c_str()) == 0, "module loaded", path,
                 ModulePath(module.get()));
    return module;
}

// Works on the bytes as they lie in memory rather than through UuidToStringA, which is itself
// under test here.
std::string GuidText(const GUID &guid)
{
    return HexBytes(&guid, sizeof guid);
}

Case RowCase(const char *operation, const char *row, bool wineGap)
{
    const std::string name = std::string(operation) + " \"" + row + "\"";
    return wineGap ? Case(name, Case::PlatformGap) : Case(name);
}

// Stops after one failed case when an export is missing, since the rows would otherwise call a
// null pointer. The inner braces end that case before the first row's case begins.
void RunRpcRows(HMODULE rpc)
{
    const auto fromString = quentar_dll::Resolve<UuidFromStringFunction>(rpc, "UuidFromStringA");
    const auto toString = quentar_dll::Resolve<UuidToStringFunction>(rpc, "UuidToStringA");
    const auto stringFree = quentar_dll::Resolve<RpcStringFreeFunction>(rpc, "RpcStringFreeA");
    {
        Case c("rpcrt4.dll exports");
        c.Expect(fromString && toString && stringFree, "GetProcAddress",
                 "UuidFromStringA, UuidToStringA and RpcStringFreeA", "one missing");
        if (!fromString || !toString || !stringFree)
            return;
    }
    for (const cases::FromStringCase &row : cases::FromStringCases) {
        Case c = RowCase("UuidFromStringA", row.row, row.wineGap);
        // The GUID starts with marker bytes, so a call that writes nothing can be told from one
        // that writes zeros.
        GUID guid = cases::MarkedGuid<GUID>();
        const RPC_STATUS status =
            fromString(reinterpret_cast<RPC_CSTR>(const_cast<char *>(row.text)), &guid);
        c.Equal("status", row.status, status);
        // A row without a GUID expects the marker bytes to be intact after the call, so a refused
        // text must not leave a half-written result.
        const GUID expected = row.guid != nullptr ? cases::GuidOf<GUID>(*row.guid) : cases::MarkedGuid<GUID>();
        c.Equal("GUID", GuidText(expected), GuidText(guid));
    }
    for (const cases::ToStringCase &row : cases::ToStringCases) {
        const GUID guid = cases::GuidOf<GUID>(row.guid);
        RPC_CSTR text = nullptr;
        {
            Case c = RowCase("UuidToStringA and RpcStringFreeA", row.row, false);
            c.Equal("status", cases::RpcOk, toString(&guid, &text));
            // Without a string there is nothing to compare or free, so the row ends here and its
            // pointer case below is not run.
            if (text == nullptr)
                continue;
            c.Equal("text", row.text, reinterpret_cast<const char *>(text));
            c.Equal("free status", cases::RpcOk, stringFree(&text));
        }
        // Kept apart from the case above so that a platform gap in nulling the pointer does not
        // excuse a wrong status or text.
        Case c = RowCase("RpcStringFreeA nulls the pointer", row.row, cases::FreeNullsPointerWineGap);
        c.Expect(text == nullptr, "pointer after the free", "null", "not null");
    }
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
    // Rows with reservedGiven pass this variable's address as a non-null reserved argument; the
    // others pass null.
    int reservedArgument = 0;
    for (const cases::OpenCase &row : cases::OpenCases) {
        Case c = RowCase("WlanOpenHandle", row.row, row.wineGap);
        DWORD negotiated = cases::Marker;
        HANDLE handle = cases::MarkedHandle<HANDLE>();
        const DWORD result = open(row.clientVersion, row.reservedGiven ? &reservedArgument : nullptr,
                                  row.nullVersionOut ? nullptr : &negotiated, row.nullHandleOut ? nullptr : &handle);
        c.Equal("result", row.result, result);
        // Branches on the actual result, not the row's expected one, so a handle that was opened
        // unexpectedly is still closed.
        if (result == cases::Success) {
            c.Equal("negotiated version", row.negotiated, negotiated);
            c.Expect(handle != nullptr && handle != cases::MarkedHandle<HANDLE>(), "handle", "a new handle", "none written");
            c.Equal("close of the new handle", cases::Success, close(handle, nullptr));
        } else {
            // After a failure both variables must still hold their markers. This also holds for
            // rows that pass a null output pointer, because the variable was then never handed
            // over.
            c.Hex("negotiated version", cases::Marker, negotiated);
            c.Expect(handle == cases::MarkedHandle<HANDLE>(), "handle", "left alone", "written");
        }
    }
    for (const cases::CloseCase &row : cases::CloseCases) {
        Case c = RowCase("WlanCloseHandle", row.row, row.wineGap);
        bool prepared = false;
        HANDLE handle = cases::HandleFor<HANDLE, DWORD>(row.handle, open, close, &prepared);
        c.Expect(prepared, "the handle to close", "opened (and closed) as the row says", "a call failed");
        c.Equal("result", row.result, close(handle, row.reservedGiven ? &reservedArgument : nullptr));
        // The second close shows whether the first took effect. If the row says the handle is
        // still open, this call must succeed, and it also releases the handle; otherwise the
        // handle must already be invalid.
        if (row.handle == cases::CloseHandleKind::Open)
            c.Equal("a second close", row.stillOpen ? cases::Success : cases::InvalidHandle, close(handle, nullptr));
    }
}

} // namespace

// Each module is held until the function returns, so the function pointers resolved from it stay
// valid while its rows run. A failed load of one DLL does not keep the other's rows from running.
void TestSystemApiContract()
{
    const UniqueModule rpc = LoadSystemModule("rpcrt4.dll");
    if (rpc.get() != nullptr)
        RunRpcRows(rpc.get());
    const UniqueModule wlan = LoadSystemModule("wlanapi.dll");
    if (wlan.get() != nullptr)
        RunWlanRows(wlan.get());
}
