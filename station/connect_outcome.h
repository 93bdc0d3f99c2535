// Why a connect came out as it did. The library answers only 1 or 0; afterwards the program asks the
// wireless LAN service, as `status` does, which interface the library took (the last the service
// lists, as the library's enumeration keeps the last) and in what state it was left.
#ifndef QUENTAR_TOOLS_CONNECT_OUTCOME_H
#define QUENTAR_TOOLS_CONNECT_OUTCOME_H

#include <cstdint>
#include <optional>
#include <string>

#include "station/status.h"

namespace station {

struct ConnectOutcome {
    std::optional<InterfaceReport> used; // the interface used, when the service lists one
    // When not connected: service_not_running, service_error, no_interface or not_connected.
    std::string code;
    std::string text;                       // the reason for people
    std::optional<std::uint32_t> wlanError; // service_not_running and service_error
};

ConnectOutcome ExplainConnect(bool connected);

} // namespace station

#endif
