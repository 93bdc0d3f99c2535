// MS-DOS device names of the kinds a Windows machine lists (drive letters, volumes, ports, and the
// long interface names of PCI, USB, storage and software devices), none of them a supported
// adapter's. Deterministic, so that every run walks the same bytes.
#ifndef QUENTAR_BENCH_DEVICE_NAMES_H
#define QUENTAR_BENCH_DEVICE_NAMES_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Names whose list (each name with its NUL) takes at most `bytes` bytes, filling them nearly.
std::vector<std::string> OtherDeviceNames(std::size_t bytes);

// The names as the system writes them into the list: each ended by a NUL, then the closing NUL.
std::string ListBytes(const std::vector<std::string> &names);

} // namespace bench

#endif
