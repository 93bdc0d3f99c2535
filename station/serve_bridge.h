// The station program's hidden serving mode: QUENTAR64.dll starts it as its helper and has the
// 32-bit QUENTAR.dll carry out each call of a 64-bit host (bridge/wire.h).
#ifndef QUENTAR_TOOLS_SERVE_BRIDGE_H
#define QUENTAR_TOOLS_SERVE_BRIDGE_H

#include "station/commands.h"
#include "bridge/wire.h"

namespace station {

// Serves calls from standard input until it ends: exit status 0; 74 when the bridge stopped reading
// an answer; 69 when QUENTAR.dll's output and trace cannot be routed to the bridge.
int RunServeBridge(const Context &context, const Arguments &arguments);

} // namespace station

#endif
