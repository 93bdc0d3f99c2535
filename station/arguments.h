// The rules every argument of the station program follows, declared with each option: an integer
// is decimal (CLI11 alone reads "010" as octal 8, and a limit read that way judges a unit wrongly),
// and no value may be empty (CLI11 reads "" as 0).
#ifndef QUENTAR_TOOLS_ARGUMENTS_H
#define QUENTAR_TOOLS_ARGUMENTS_H

#include <CLI/CLI.hpp>

namespace station {

// A decimal integer, an optional minus sign and digits; leading zeros are dropped before CLI11 reads it.
const CLI::Validator &Decimal();

const CLI::Validator &NonEmpty();

// A network name (SSID) as the wireless LAN service takes it: 1 to 32 bytes.
const CLI::Validator &NetworkName();

} // namespace station

#endif
