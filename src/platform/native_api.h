// The Windows operations, types and constants that the library uses, declared for builds that
// run on the simulated machine. Sizes follow the 32-bit Windows ABI where the library depends on
// them (32-bit DWORD and ULONG, 16-byte GUID).
#ifndef QUENTAR_NATIVE_API_H
#define QUENTAR_NATIVE_API_H

#include <cstddef>
#include <cstdint>

#include "src/platform/operations.h"

#define WINAPI
#define RPC_ENTRY

typedef int BOOL;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
// Fixed-width on purpose: unsigned long has 64 bits on many 64-bit systems other than Windows.
typedef std::uint32_t DWORD;
typedef std::uint32_t ULONG;
typedef std::int32_t LONG;
typedef void VOID;
typedef void *PVOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef void *HANDLE;
typedef HANDLE *PHANDLE;
typedef DWORD *PDWORD;
typedef DWORD *LPDWORD;
typedef char *LPSTR;
typedef const char *LPCSTR;
// Two bytes as on Windows, where wchar_t elsewhere is often four; literals therefore need the u
// prefix, not L.
typedef char16_t WCHAR;
typedef const WCHAR *LPCWSTR;

#define TRUE 1
#define FALSE 0
// All bits set, and so different from null: a test against nullptr does not catch a failed
// CreateFileA.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_READONLY 0x00000001u

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_DATA 13u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_SERVICE_NOT_ACTIVE 1062u
#define ERROR_INVALID_STATE 5023u

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

// Declared but not defined, like OVERLAPPED below: pointers to it can be passed, as the library
// does with null, but not followed.
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED *LPOVERLAPPED;
typedef void *HINSTANCE;

// The fields add up to 4 + 2 + 2 + 8 = 16 bytes without padding.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
typedef GUID UUID;

// Wireless LAN API.
#define DOT11_SSID_MAX_LENGTH 32
// The length counts bytes, at most 32. The name has no closing NUL and may itself contain zeros,
// so it must not be handled as a C string.
struct DOT11_SSID {
    ULONG uSSIDLength;
    UCHAR ucSSID[DOT11_SSID_MAX_LENGTH];
};
typedef DOT11_SSID *PDOT11_SSID;

struct DOT11_BSSID_LIST;
typedef DOT11_BSSID_LIST *PDOT11_BSSID_LIST;

// Numbering starts at 1, so a zeroed parameter block does not hold a valid type.
enum DOT11_BSS_TYPE {
    dot11_BSS_type_infrastructure = 1,
    dot11_BSS_type_independent = 2,
    dot11_BSS_type_any = 3
};

// The numbers are no scale of progress: connected is 1, while associating is 5. Compare with the
// names, not with less or greater.
enum WLAN_INTERFACE_STATE {
    wlan_interface_state_not_ready = 0,
    wlan_interface_state_connected = 1,
    wlan_interface_state_ad_hoc_network_formed = 2,
    wlan_interface_state_disconnecting = 3,
    wlan_interface_state_disconnected = 4,
    wlan_interface_state_associating = 5,
    wlan_interface_state_discovering = 6,
    wlan_interface_state_authenticating = 7
};

enum WLAN_CONNECTION_MODE {
    wlan_connection_mode_profile = 0,
    wlan_connection_mode_temporary_profile = 1,
    wlan_connection_mode_discovery_secure = 2,
    wlan_connection_mode_discovery_unsecure = 3,
    wlan_connection_mode_auto = 4,
    wlan_connection_mode_invalid = 5
};

enum WLAN_INTF_OPCODE {
    wlan_intf_opcode_autoconf_start = 0,
    wlan_intf_opcode_autoconf_enabled = 1,
    wlan_intf_opcode_background_scan_enabled = 2,
    wlan_intf_opcode_media_streaming_mode = 3,
    wlan_intf_opcode_radio_state = 4,
    wlan_intf_opcode_bss_type = 5,
    wlan_intf_opcode_interface_state = 6,
    wlan_intf_opcode_current_connection = 7
};

enum WLAN_OPCODE_VALUE_TYPE {
    wlan_opcode_value_type_query_only = 0,
    wlan_opcode_value_type_set_by_group_policy = 1,
    wlan_opcode_value_type_set_by_user = 2,
    wlan_opcode_value_type_invalid = 3
};
typedef WLAN_OPCODE_VALUE_TYPE *PWLAN_OPCODE_VALUE_TYPE;

#define WLAN_MAX_NAME_LENGTH 256
// Takes 16 + 512 + 4 = 532 bytes, as each of the 256 description characters has two.
struct WLAN_INTERFACE_INFO {
    GUID InterfaceGuid;
    WCHAR strInterfaceDescription[WLAN_MAX_NAME_LENGTH];
    WLAN_INTERFACE_STATE isState;
};

struct WLAN_INTERFACE_INFO_LIST {
    DWORD dwNumberOfItems;
    DWORD dwIndex;
    // Declared with one element, but dwNumberOfItems of them follow one another in the block:
    // three interfaces take 8 + 3 * 532 = 1604 bytes. Copying the struct by value would keep only
    // the first, and with a count of 0 no element may be read.
    WLAN_INTERFACE_INFO InterfaceInfo[1];
};
typedef WLAN_INTERFACE_INFO_LIST *PWLAN_INTERFACE_INFO_LIST;

// Holds pointers, so its size follows the build: 24 bytes with 32-bit pointers, 40 with 64-bit
// ones.
struct WLAN_CONNECTION_PARAMETERS {
    WLAN_CONNECTION_MODE wlanConnectionMode;
    LPCWSTR strProfile;
    PDOT11_SSID pDot11Ssid;
    PDOT11_BSSID_LIST pDesiredBssidList;
    DOT11_BSS_TYPE dot11BssType;
    DWORD dwFlags;
};
typedef WLAN_CONNECTION_PARAMETERS *PWLAN_CONNECTION_PARAMETERS;


// RPC runtime: GUID text conversions.
typedef LONG RPC_STATUS;
// Unsigned characters, so ordinary char text needs a cast on its way to or from the RPC calls.
typedef unsigned char *RPC_CSTR;
#define RPC_S_OK 0
#define RPC_S_OUT_OF_MEMORY 14
#define RPC_S_INVALID_STRING_UUID 1705

// The operations themselves, from the one list. No calling convention is needed natively.
extern "C" {
// Turns each entry of the list into a prototype, using only result, name and parameters; module
// and arguments are dropped here.
#define QUENTAR_DECLARE(module, result, name, parameters, arguments) result name parameters;
QUENTAR_PLATFORM_OPERATIONS(QUENTAR_DECLARE)
#undef QUENTAR_DECLARE
}

#endif
