/*
 * Lists the wireless interfaces and leaves one GUID string in the shared CurrentInterfaceGuid
 * buffer, from which the entry points fill the GUID argument of the other commands. Nothing is
 * returned: when a call fails or no interface converts, the buffer keeps what it held.
 */
#include <cstring>

#include "src/module/buffers.h"
#include "src/wlan/command.h"
#include "src/wlan/wlan_handles.h"

namespace quentar {

void EnumInterface(int argc, char **)
{
    if (argc != 1)
        return;
    unique_wlan_client client;
    if (OpenClientHandle(client.put()) != ERROR_SUCCESS)
        return;
    unique_wlan_memory<WLAN_INTERFACE_INFO_LIST> list;
    if (WlanEnumInterfaces(client.get(), nullptr, list.put()) != ERROR_SUCCESS || !list)
        return;

    const WLAN_INTERFACE_INFO *entries = list.get()->InterfaceInfo;
    for (DWORD i = 0; i < list.get()->dwNumberOfItems; ++i) {
        // A copy, because UuidToStringA takes a pointer to a GUID that is not const in every
        // header, and the list stays untouched.
        GUID guid = entries[i].InterfaceGuid;
        unique_rpc_string text;
        if (UuidToStringA(&guid, text.put()) != RPC_S_OK || !text)
            continue;
        const char *chars = reinterpret_cast<const char *>(text.get());
        // Each interface that converts overwrites the one before. Clearing first and copying at
        // most one byte less than the buffer holds keeps the string terminated.
        std::memset(CurrentInterfaceGuid, 0, sizeof CurrentInterfaceGuid);
        std::memcpy(CurrentInterfaceGuid, chars, strnlen(chars, sizeof CurrentInterfaceGuid - 1));
    }
}

} // namespace quentar
