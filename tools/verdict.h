// The verdict of `check` on the two antennas' readings: PASS, or FAIL with every reason.
#ifndef QUENTAR_TOOLS_VERDICT_H
#define QUENTAR_TOOLS_VERDICT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure.h"

namespace station {

struct Reason {
    std::string code; // below_min, imbalance, no_adapter
    int antenna = -1;          // below_min
    std::int64_t byDb = 0;     // below_min: how far under the minimum
    std::int64_t imbalanceDb = 0; // imbalance
    std::string text;
};

struct Verdict {
    bool adapterFound = false;
    bool pass = false;
    std::optional<std::int64_t> imbalanceDb; // |antenna 0 - antenna 1|, when both were measured
    std::vector<Reason> reasons;
};

Verdict Judge(const Reading &antenna0, const Reading &antenna1, std::int32_t minDbm,
              std::optional<std::int64_t> maxImbalanceDb);

} // namespace station

#endif
