// One measurement of one antenna through GetAntRSSI, told apart from "no supported adapter".
#ifndef QUENTAR_TOOLS_MEASURE_H
#define QUENTAR_TOOLS_MEASURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "station/seam.h"

namespace station {

struct Reading {
    int antenna = 0;
    bool found = false; // false: no supported adapter, `dbm` means nothing
    std::int32_t dbm = 0;
};

// GetAntRSSI leaves its result alone when it finds no adapter; the result starts as this value,
// which no measurement of 15 samples of a real driver comes near.
constexpr std::int32_t NoAdapterSentinel = INT32_MIN;

Reading Measure(const Library &library, int antenna);

// "antenna 0: -57 dBm" or "antenna 0: no supported adapter".
std::string Describe(const Reading &reading);

// Antennas named by --antenna: "0", "1" or "both".
std::vector<int> AntennasOf(const std::string &choice);

} // namespace station

#endif
