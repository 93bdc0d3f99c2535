// Owners for what the wireless LAN API and the RPC runtime hand out.
#ifndef QUENTAR_WLAN_HANDLES_H
#define QUENTAR_WLAN_HANDLES_H

#include "src/platform/platform.h"
#include "src/platform/unique_any.h"

namespace quentar {

// Tells unique_any how to give back client handles, API memory and RPC strings, with null meaning
// that nothing is held.
struct wlan_client_traits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { WlanCloseHandle(handle, nullptr); }
};
using unique_wlan_client = unique_any<wlan_client_traits>;

template <typename T>
struct wlan_memory_traits {
    using type = T *;
    static type invalid() noexcept { return nullptr; }
    static void close(type memory) noexcept { WlanFreeMemory(memory); }
};
// T may be void, for an answer whose type depends on what was asked.
template <typename T>
using unique_wlan_memory = unique_any<wlan_memory_traits<T>>;

struct rpc_string_traits {
    using type = RPC_CSTR;
    static type invalid() noexcept { return nullptr; }
    // The call wants the address of the pointer and sets that pointer to null. Here it is the
    // local parameter; unique_any has already cleared its own value before it calls close.
    static void close(type text) noexcept { RpcStringFreeA(&text); }
};
using unique_rpc_string = unique_any<rpc_string_traits>;

} // namespace quentar

#endif
