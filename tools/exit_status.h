// The station program's exit statuses, as sequencers test them.
#ifndef QUENTAR_TOOLS_EXIT_STATUS_H
#define QUENTAR_TOOLS_EXIT_STATUS_H

namespace station {

constexpr int ExitSuccess = 0;      // measured, PASS, connected
constexpr int ExitFail = 1;         // FAIL, not connected
constexpr int ExitNoAdapter = 2;    // no supported adapter
constexpr int ExitUsage = 64;       // bad usage or an unusable scenario file; nothing was run
constexpr int ExitUnavailable = 69; // the library cannot be loaded or lacks an export
constexpr int ExitIoError = 74;     // serving the bridge: it stopped reading the answers

} // namespace station

#endif
