// The verdict of `check`: PASS, FAIL with every reason, INVALID when the values cannot be trusted,
// or no adapter. Every reason code and its text stand here, for `check` and for `diagnose`.
#ifndef QUENTAR_TOOLS_VERDICT_H
#define QUENTAR_TOOLS_VERDICT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure.h"
#include "probe.h"

namespace station {

enum class Outcome { Pass, Fail, Invalid, NoAdapter };

// "pass", "fail", "invalid", "no_adapter": the verdict's name in JSON.
const char *OutcomeName(Outcome outcome);
// PASS, FAIL, INVALID: how a text line of a reason starts.
const char *OutcomeWord(Outcome outcome);
int ExitStatusOf(Outcome outcome);

struct AntennaLimits {
    std::optional<std::int32_t> minDbm;
    std::optional<std::int32_t> maxDbm;
};

// The window outside which no antenna of a working adapter reads.
constexpr std::int32_t PlausibleMinDbm = -100;
constexpr std::int32_t PlausibleMaxDbm = -10;

struct Limits {
    std::optional<std::int32_t> minDbm; // for both antennas, unless one has its own
    std::optional<std::int32_t> maxDbm;
    AntennaLimits antennas[2];          // each antenna's own, where given
    std::optional<std::int64_t> maxImbalanceDb;
    std::int32_t plausibleMinDbm = PlausibleMinDbm;
    std::int32_t plausibleMaxDbm = PlausibleMaxDbm;

    // The limits antenna 0 or 1 is judged by.
    AntennaLimits Of(int antenna) const;
};

struct Reason {
    std::string code;
    Outcome outcome = Outcome::Fail;
    int antenna = -1;              // below_min, above_max, every_query_failed, implausible
    std::int64_t byDb = 0;         // below_min, above_max: how far past the limit
    std::int64_t imbalanceDb = 0;  // imbalance
    std::uint32_t oid = 0;         // signal_query_failed, signal_answer_size
    std::uint32_t bytes = 0;       // signal_answer_size
    std::uint32_t expectedBytes = 0;
    std::string text;
};

struct Verdict {
    Outcome outcome = Outcome::NoAdapter;
    std::optional<std::int64_t> imbalanceDb; // |antenna 0 - antenna 1|, when both were measured
    std::vector<Reason> reasons;
};

// What the probe found wrong with the driver, as INVALID reasons; none for a sound driver.
std::vector<Reason> ProbeReasons(const ProbeReport &probe);

// The verdict on the readings of antennas 0 and 1 of the probed adapter.
Verdict Judge(const ProbeReport &probe, const Reading &antenna0, const Reading &antenna1, const Limits &limits);

// The one line `diagnose` ends with: the first fault found, or that the driver answers as it should.
std::string Conclusion(const ProbeReport &probe, std::string *code);

} // namespace station

#endif
