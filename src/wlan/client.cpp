/*
 * Opens the client handle that every wireless LAN call needs, and turns a C string into the
 * counted name that a connection request carries.
 */
#include <cstring>

#include "src/wlan/command.h"
#include "src/wlan/wlan_handles.h"

namespace quentar {

StatusCode OpenClientHandle(HANDLE *handle)
{
    *handle = nullptr;
    DWORD negotiatedVersion = 0;
    // Ownership passes to the caller only on success; on failure the caller's variable keeps the
    // null written at the top.
    unique_wlan_client opened;
    const StatusCode status = WlanOpenHandle(WlanClientVersion, nullptr, &negotiatedVersion, opened.put());
    if (status == ERROR_SUCCESS)
        *handle = opened.release();
    return status;
}

StatusCode SsidFromString(const char *text, DOT11_SSID *ssid)
{
    if (text == nullptr || ssid == nullptr)
        return ERROR_INVALID_PARAMETER;
    // Reads at most one byte past the limit, enough to tell a full name from a longer one: 32
    // bytes pass, while 33 or more all count as 33 and are refused. An empty text passes with
    // length 0.
    const std::size_t length = strnlen(text, DOT11_SSID_MAX_LENGTH + 1);
    if (length > DOT11_SSID_MAX_LENGTH)
        return ERROR_INVALID_PARAMETER;
    ssid->uSSIDLength = static_cast<ULONG>(length);
    std::memcpy(ssid->ucSSID, text, length);
    return ERROR_SUCCESS;
}

} // namespace quentar
