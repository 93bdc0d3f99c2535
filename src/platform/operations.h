/* The Windows operations the library imports, listed once as
 * X(module, result, name, parameters, arguments): the module is the DLL's name as the library's
 * import table gives it. The native seam declares the operations from this list; the simulated
 * machine's call log, the benchmark's timing wrappers and the Windows hosts' recorder and
 * performance report expand it too. Plain preprocessor text: the types are the Windows headers'
 * or native_api.h's. */
#ifndef QUENTAR_PLATFORM_OPERATIONS_H
#define QUENTAR_PLATFORM_OPERATIONS_H

/* Expands X once per imported operation, so whoever uses the list decides what a row becomes.
   Parameters and arguments stay in parentheses because their commas would otherwise split the row;
   each list reaches X as one macro argument. With an X that declares, the CloseHandle row gives
   BOOL CloseHandle (HANDLE hObject); with one that forwards, CloseHandle (hObject). The names in
   both lists must therefore agree and keep the same order. Rows such as Sleep return VOID, so an
   expansion that stores the result in a variable must treat them apart. Every row but the last
   needs its trailing backslash, or the list ends early. */
#define QUENTAR_PLATFORM_OPERATIONS(X)                                                                         \
    X("KERNEL32.dll", DWORD, QueryDosDeviceA, (LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax),       \
      (lpDeviceName, lpTargetPath, ucchMax))                                                                  \
    X("KERNEL32.dll", HANDLE, CreateFileA,                                                                   \
      (LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES lpSecurityAttributes, \
       DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile),                        \
      (lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,                 \
       dwFlagsAndAttributes, hTemplateFile))                                                                  \
    X("KERNEL32.dll", BOOL, DeviceIoControl,                                                                 \
      (HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize, LPVOID lpOutBuffer,    \
       DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped),                            \
      (hDevice, dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize, lpBytesReturned,    \
       lpOverlapped))                                                                                         \
    X("KERNEL32.dll", BOOL, CloseHandle, (HANDLE hObject), (hObject))                                        \
    X("KERNEL32.dll", VOID, Sleep, (DWORD dwMilliseconds), (dwMilliseconds))                                 \
    X("KERNEL32.dll", VOID, OutputDebugStringA, (LPCSTR lpOutputString), (lpOutputString))                   \
    X("Wlanapi.dll", DWORD, WlanOpenHandle,                                                                  \
      (DWORD dwClientVersion, PVOID pReserved, PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle),         \
      (dwClientVersion, pReserved, pdwNegotiatedVersion, phClientHandle))                                    \
    X("Wlanapi.dll", DWORD, WlanCloseHandle, (HANDLE hClientHandle, PVOID pReserved), (hClientHandle, pReserved)) \
    X("Wlanapi.dll", DWORD, WlanEnumInterfaces,                                                              \
      (HANDLE hClientHandle, PVOID pReserved, PWLAN_INTERFACE_INFO_LIST * ppInterfaceList),                  \
      (hClientHandle, pReserved, ppInterfaceList))                                                            \
    X("Wlanapi.dll", VOID, WlanFreeMemory, (PVOID pMemory), (pMemory))                                        \
    X("Wlanapi.dll", DWORD, WlanConnect,                                                                     \
      (HANDLE hClientHandle, const GUID *pInterfaceGuid, const PWLAN_CONNECTION_PARAMETERS pConnectionParameters, \
       PVOID pReserved),                                                                                      \
      (hClientHandle, pInterfaceGuid, pConnectionParameters, pReserved))                                      \
    X("Wlanapi.dll", DWORD, WlanDisconnect, (HANDLE hClientHandle, const GUID *pInterfaceGuid, PVOID pReserved), \
      (hClientHandle, pInterfaceGuid, pReserved))                                                             \
    X("Wlanapi.dll", DWORD, WlanQueryInterface,                                                              \
      (HANDLE hClientHandle, const GUID *pInterfaceGuid, WLAN_INTF_OPCODE OpCode, PVOID pReserved,           \
       PDWORD pdwDataSize, PVOID *ppData, PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType),                     \
      (hClientHandle, pInterfaceGuid, OpCode, pReserved, pdwDataSize, ppData, pWlanOpcodeValueType))         \
    X("RPCRT4.dll", RPC_STATUS, UuidToStringA, (const UUID *Uuid, RPC_CSTR *StringUuid), (Uuid, StringUuid)) \
    X("RPCRT4.dll", RPC_STATUS, RpcStringFreeA, (RPC_CSTR * String), (String))                              \
    X("RPCRT4.dll", RPC_STATUS, UuidFromStringA, (RPC_CSTR StringUuid, UUID *Uuid), (StringUuid, Uuid))

#endif
