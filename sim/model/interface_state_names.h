// The states a wireless interface reports, by the names hosts and scenario files use for them.
#ifndef QUENTAR_INTERFACE_STATE_NAMES_H
#define QUENTAR_INTERFACE_STATE_NAMES_H

#include <cstdint>
#include <cstring>

#include "src/platform/platform.h"

namespace quentar {

struct InterfaceStateName {
    std::int32_t state;
    const char *name;
};

constexpr InterfaceStateName InterfaceStateNames[] = {
    {wlan_interface_state_not_ready, "not_ready"},
    {wlan_interface_state_connected, "connected"},
    {wlan_interface_state_ad_hoc_network_formed, "ad_hoc_network_formed"},
    {wlan_interface_state_disconnecting, "disconnecting"},
    {wlan_interface_state_disconnected, "disconnected"},
    {wlan_interface_state_associating, "associating"},
    {wlan_interface_state_discovering, "discovering"},
    {wlan_interface_state_authenticating, "authenticating"},
};

// The name of `state`, or null for a value outside the table.
inline const char *NameOfInterfaceState(std::int32_t state)
{
    for (const InterfaceStateName &entry : InterfaceStateNames) {
        if (entry.state == state)
            return entry.name;
    }
    return nullptr;
}

// The state called `name`; false for a name outside the table.
inline bool InterfaceStateFromName(const char *name, std::int32_t *state)
{
    for (const InterfaceStateName &entry : InterfaceStateNames) {
        if (std::strcmp(entry.name, name) == 0) {
            *state = entry.state;
            return true;
        }
    }
    return false;
}

} // namespace quentar

#endif
