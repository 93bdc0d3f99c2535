// The rules every argument of the station program follows, declared with each option: an integer
// is decimal (CLI11 alone reads "010" as octal 8, and a limit read that way judges a unit wrongly),
// and no value may be empty (CLI11 reads "" as 0).
#ifndef QUENTAR_TOOLS_ARGUMENTS_H
#define QUENTAR_TOOLS_ARGUMENTS_H

#include "station/command_line.h"

namespace station {

// A decimal integer, an optional minus sign and digits; leading zeros are dropped before CLI11 reads it.
const cli::Rule &Decimal();

const cli::Rule &NonEmpty();

// A network name (SSID) as the wireless LAN service takes it: 1 to 32 bytes.
const cli::Rule &NetworkName();

} // namespace station

#endif
