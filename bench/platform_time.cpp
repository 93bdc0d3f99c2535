#include "platform_time.h"

#include "platform/platform.h"

namespace bench {

namespace {

PlatformTime total;

// Adds the time from its making to its end to the total.
class Inside {
public:
    Inside() : start_(Clock::now()) {}
    Inside(const Inside &) = delete;
    Inside &operator=(const Inside &) = delete;
    ~Inside()
    {
        total.inside += Clock::now() - start_;
        ++total.calls;
    }

private:
    Clock::time_point start_;
};

} // namespace

PlatformTime Platform()
{
    return total;
}

} // namespace bench

// The operations as the simulated machine serves them, under the names the linker gives them.
extern "C" {
DWORD __real_QueryDosDeviceA(LPCSTR, LPSTR, DWORD);
HANDLE __real_CreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
BOOL __real_DeviceIoControl(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
BOOL __real_CloseHandle(HANDLE);
VOID __real_Sleep(DWORD);
VOID __real_OutputDebugStringA(LPCSTR);
DWORD __real_WlanOpenHandle(DWORD, PVOID, PDWORD, PHANDLE);
DWORD __real_WlanCloseHandle(HANDLE, PVOID);
DWORD __real_WlanEnumInterfaces(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST *);
VOID __real_WlanFreeMemory(PVOID);
DWORD __real_WlanConnect(HANDLE, const GUID *, const PWLAN_CONNECTION_PARAMETERS, PVOID);
DWORD __real_WlanDisconnect(HANDLE, const GUID *, PVOID);
DWORD __real_WlanQueryInterface(HANDLE, const GUID *, WLAN_INTF_OPCODE, PVOID, PDWORD, PVOID *,
                                PWLAN_OPCODE_VALUE_TYPE);
RPC_STATUS __real_UuidToStringA(const UUID *, RPC_CSTR *);
RPC_STATUS __real_RpcStringFreeA(RPC_CSTR *);
RPC_STATUS __real_UuidFromStringA(RPC_CSTR, UUID *);
}

using bench::Inside;

extern "C" DWORD __wrap_QueryDosDeviceA(LPCSTR device, LPSTR list, DWORD capacity)
{
    Inside timed;
    return __real_QueryDosDeviceA(device, list, capacity);
}

extern "C" HANDLE __wrap_CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                     DWORD disposition, DWORD attributes, HANDLE templateFile)
{
    Inside timed;
    return __real_CreateFileA(path, access, share, security, disposition, attributes, templateFile);
}

extern "C" BOOL __wrap_DeviceIoControl(HANDLE device, DWORD code, LPVOID input, DWORD inputLength, LPVOID output,
                                       DWORD outputLength, LPDWORD bytesReturned, LPOVERLAPPED overlapped)
{
    Inside timed;
    return __real_DeviceIoControl(device, code, input, inputLength, output, outputLength, bytesReturned, overlapped);
}

extern "C" BOOL __wrap_CloseHandle(HANDLE handle)
{
    Inside timed;
    return __real_CloseHandle(handle);
}

extern "C" VOID __wrap_Sleep(DWORD milliseconds)
{
    Inside timed;
    __real_Sleep(milliseconds);
}

extern "C" VOID __wrap_OutputDebugStringA(LPCSTR text)
{
    Inside timed;
    __real_OutputDebugStringA(text);
}

extern "C" DWORD __wrap_WlanOpenHandle(DWORD version, PVOID reserved, PDWORD negotiated, PHANDLE client)
{
    Inside timed;
    return __real_WlanOpenHandle(version, reserved, negotiated, client);
}

extern "C" DWORD __wrap_WlanCloseHandle(HANDLE client, PVOID reserved)
{
    Inside timed;
    return __real_WlanCloseHandle(client, reserved);
}

extern "C" DWORD __wrap_WlanEnumInterfaces(HANDLE client, PVOID reserved, PWLAN_INTERFACE_INFO_LIST *list)
{
    Inside timed;
    return __real_WlanEnumInterfaces(client, reserved, list);
}

extern "C" VOID __wrap_WlanFreeMemory(PVOID memory)
{
    Inside timed;
    __real_WlanFreeMemory(memory);
}

extern "C" DWORD __wrap_WlanConnect(HANDLE client, const GUID *guid, const PWLAN_CONNECTION_PARAMETERS parameters,
                                    PVOID reserved)
{
    Inside timed;
    return __real_WlanConnect(client, guid, parameters, reserved);
}

extern "C" DWORD __wrap_WlanDisconnect(HANDLE client, const GUID *guid, PVOID reserved)
{
    Inside timed;
    return __real_WlanDisconnect(client, guid, reserved);
}

extern "C" DWORD __wrap_WlanQueryInterface(HANDLE client, const GUID *guid, WLAN_INTF_OPCODE opcode, PVOID reserved,
                                           PDWORD size, PVOID *data, PWLAN_OPCODE_VALUE_TYPE type)
{
    Inside timed;
    return __real_WlanQueryInterface(client, guid, opcode, reserved, size, data, type);
}

extern "C" RPC_STATUS __wrap_UuidToStringA(const UUID *uuid, RPC_CSTR *text)
{
    Inside timed;
    return __real_UuidToStringA(uuid, text);
}

extern "C" RPC_STATUS __wrap_RpcStringFreeA(RPC_CSTR *text)
{
    Inside timed;
    return __real_RpcStringFreeA(text);
}

extern "C" RPC_STATUS __wrap_UuidFromStringA(RPC_CSTR text, UUID *uuid)
{
    Inside timed;
    return __real_UuidFromStringA(text, uuid);
}
