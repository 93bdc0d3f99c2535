// The wireless LAN side is a set of command handlers called like the commands of a command-line
// tool: argv[0] carries the command word, which no handler reads; arguments begin at argv[1].
#ifndef QUENTAR_COMMAND_H
#define QUENTAR_COMMAND_H

#include "src/platform/platform.h"

namespace quentar {

// A Windows error code: 0 success, ERROR_INVALID_PARAMETER for a wrong count or bad argument,
// anything else as the wireless LAN API answered.
using StatusCode = DWORD;

constexpr DWORD WlanClientVersion = 1;

// The caller's variable holds an open client handle on success, null otherwise.
StatusCode OpenClientHandle(HANDLE *handle);

// Fills the name bytes and their count; no terminator. The caller zeroes `ssid` first.
StatusCode SsidFromString(const char *text, DOT11_SSID *ssid);

// argc 1. Leaves the GUID string of the last listed interface that converts in CurrentInterfaceGuid.
void EnumInterface(int argc, char **argv);

// argc 5: GUID, network name, BSS type word, connection mode word.
StatusCode Discover(int argc, char **argv);

// argc 2: GUID.
StatusCode Disconnect(int argc, char **argv);

// argc 2: GUID. 0 connected, QueryNotConnected after ten polls, else an error.
// 1 is ERROR_INVALID_FUNCTION's value, but here it only means "not connected": it appears as such in
// the status line that hosts read, and callers tell only zero from non-zero.
constexpr StatusCode QueryNotConnected = 1;
StatusCode QueryInterface(int argc, char **argv);

} // namespace quentar

#endif
