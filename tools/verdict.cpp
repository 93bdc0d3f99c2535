#include "verdict.h"

namespace station {

Verdict Judge(const Reading &antenna0, const Reading &antenna1, std::int32_t minDbm,
              std::optional<std::int64_t> maxImbalanceDb)
{
    Verdict verdict;
    if (!antenna0.found || !antenna1.found) {
        verdict.reasons.push_back(Reason{"no_adapter", -1, 0, 0, "no supported adapter"});
        return verdict;
    }
    verdict.adapterFound = true;
    for (const Reading *reading : {&antenna0, &antenna1}) {
        if (reading->dbm >= minDbm)
            continue;
        const std::int64_t by = static_cast<std::int64_t>(minDbm) - reading->dbm;
        verdict.reasons.push_back(Reason{"below_min", reading->antenna, by, 0,
                                         Describe(*reading) + " is " + std::to_string(by) + " dB below " +
                                             std::to_string(minDbm) + " dBm"});
    }
    const std::int64_t difference = static_cast<std::int64_t>(antenna0.dbm) - antenna1.dbm;
    verdict.imbalanceDb = difference < 0 ? -difference : difference;
    if (maxImbalanceDb && *verdict.imbalanceDb > *maxImbalanceDb)
        verdict.reasons.push_back(Reason{"imbalance", -1, 0, *verdict.imbalanceDb,
                                         "antennas differ by " + std::to_string(*verdict.imbalanceDb) +
                                             " dB, over " + std::to_string(*maxImbalanceDb) + " dB"});
    verdict.pass = verdict.reasons.empty();
    return verdict;
}

} // namespace station
