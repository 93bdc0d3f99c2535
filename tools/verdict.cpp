/*
 * Turns the request log of a probe and two antenna readings into an outcome with its reasons.
 * Judge settles a missing adapter first, then collects the INVALID reasons from ProbeReasons and
 * from a trust test on each reading, and goes on to the limits only when there are none.
 * Conclusion draws on the same ProbeReasons, so a driver fault carries one code and one text in
 * both places. Names, words and exit statuses come from a single table indexed by the outcome's
 * value.
 */
#include "verdict.h"

#include <cstdio>

#include "exit_status.h"
#include "measure/antenna_rssi.h"

namespace station {

namespace {

// Each outcome's name in JSON, the word a text line of its reasons starts with, and its exit status.
struct OutcomeRow {
    Outcome outcome;
    const char *name;
    const char *word;
    int status;
};

// The rows stand in the order of the enumerators because RowOf indexes by value. NoAdapter shares
// the word FAIL with Fail and differs in name and status.
constexpr OutcomeRow OutcomeRows[] = {
    {Outcome::Pass, "pass", "PASS", ExitSuccess},
    {Outcome::Fail, "fail", "FAIL", ExitFail},
    {Outcome::Invalid, "invalid", "INVALID", ExitInvalid},
    {Outcome::NoAdapter, "no_adapter", "FAIL", ExitNoAdapter},
};

constexpr bool InOrder()
{
    for (std::size_t i = 0; i < sizeof OutcomeRows / sizeof OutcomeRows[0]; ++i) {
        if (static_cast<std::size_t>(OutcomeRows[i].outcome) != i)
            return false;
    }
    return true;
}
// The assertion sees the rows, not the enumerators: a new Outcome needs its own row and a higher
// count here, or RowOf would index past the table.
static_assert(InOrder() && sizeof OutcomeRows / sizeof OutcomeRows[0] == 4, "a row per outcome, in its order");

const OutcomeRow &RowOf(Outcome outcome)
{
    return OutcomeRows[static_cast<std::size_t>(outcome)];
}

std::string Hex(std::uint32_t oid)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", oid);
    return text;
}

std::string Dbm(std::int64_t value)
{
    return std::to_string(value) + " dBm";
}

Reason Invalid(const std::string &code, const std::string &text)
{
    Reason reason;
    reason.code = code;
    reason.outcome = Outcome::Invalid;
    reason.text = text;
    return reason;
}

// A reading outside the plausible window or at the value of a driver that answered nothing.
void JudgeTrust(const ProbeReport &probe, const Reading &reading, const Limits &limits, std::vector<Reason> *reasons)
{
    // The fallback value depends on the procedure recorded for the adapter, so probe.adapter must
    // be set. Judge returns before this point when it is not.
    const std::int32_t failed = quentar::ValueWhenEveryQueryFails(probe.adapter->procedure);
    Reason reason;
    // Tested before the window, so a fallback value that also lies outside it gets the more
    // specific code. A reading yields at most one reason here.
    if (reading.dbm == failed) {
        reason = Invalid("every_query_failed", Describe(reading) + " is the value the library gives when every "
                                                                   "driver query fails");
    } else if (reading.dbm < limits.plausibleMinDbm || reading.dbm > limits.plausibleMaxDbm) {
        // Both ends belong to the window: with the defaults, -100 and -10 pass while -101 and -9
        // end up here.
        reason = Invalid("implausible", Describe(reading) + " is outside the plausible window " +
                                            std::to_string(limits.plausibleMinDbm) + " to " +
                                            Dbm(limits.plausibleMaxDbm));
    } else {
        return;
    }
    reason.antenna = reading.antenna;
    reasons->push_back(reason);
}

void JudgeLimits(const Reading &reading, const AntennaLimits &limits, std::vector<Reason> *reasons)
{
    // One Reason serves both tests and is copied into the list by each. Both can fire when the
    // minimum lies above the maximum: -55 against a minimum of -50 and a maximum of -60 is 5 dB
    // past each.
    Reason reason;
    reason.antenna = reading.antenna;
    if (limits.minDbm && reading.dbm < *limits.minDbm) {
        reason.code = "below_min";
        // Widened to 64 bits before subtracting, so extreme limits cannot overflow. A minimum of
        // -60 and a reading of -66 give -60 - (-66) = 6.
        reason.byDb = static_cast<std::int64_t>(*limits.minDbm) - reading.dbm;
        reason.text = Describe(reading) + " is " + std::to_string(reason.byDb) + " dB below " + Dbm(*limits.minDbm);
        reasons->push_back(reason);
    }
    if (limits.maxDbm && reading.dbm > *limits.maxDbm) {
        reason.code = "above_max";
        reason.byDb = static_cast<std::int64_t>(reading.dbm) - *limits.maxDbm;
        reason.text = Describe(reading) + " is " + std::to_string(reason.byDb) + " dB above " + Dbm(*limits.maxDbm);
        reasons->push_back(reason);
    }
}

} // namespace

const char *OutcomeName(Outcome outcome)
{
    return RowOf(outcome).name;
}

const char *OutcomeWord(Outcome outcome)
{
    return RowOf(outcome).word;
}

int ExitStatusOf(Outcome outcome)
{
    return RowOf(outcome).status;
}

AntennaLimits Limits::Of(int antenna) const
{
    // Minimum and maximum fall back separately: an antenna with only its own minimum still takes
    // the shared maximum. A side given in neither place stays empty, and JudgeLimits then skips
    // it.
    const AntennaLimits &own = antennas[antenna == 0 ? 0 : 1];
    return AntennaLimits{own.minDbm ? own.minDbm : minDbm, own.maxDbm ? own.maxDbm : maxDbm};
}

std::vector<Reason> ProbeReasons(const ProbeReport &probe)
{
    std::vector<Reason> reasons;
    if (!probe.adapter)
        return reasons;
    // Each flag lets one kind of fault through once, so a driver that fails every repeated query
    // gives one reason. The reasons keep the order in which the faults first occurred, which
    // decides what Conclusion reports.
    bool refused = false, failed = false, size = false;
    for (const ProbeRequest &request : probe.requests) {
        if (request.selection && !request.accepted && !refused) {
            refused = true;
            reasons.push_back(Invalid("selection_refused",
                                      "the driver refuses the antenna selection: both antennas would read the same one"));
        } else if (!request.selection && !request.accepted && !failed) {
            failed = true;
            Reason reason = Invalid("signal_query_failed", "the driver fails the signal query (OID " + Hex(request.oid) +
                                                               "): the library would give " +
                                                               Dbm(quentar::ValueWhenEveryQueryFails(probe.adapter->procedure)));
            reason.oid = request.oid;
            reasons.push_back(reason);
        } else if (!request.selection && request.accepted && request.bytes != request.expectedBytes && !size) {
            // Sizes are compared only for accepted signal queries; a failed one is reported as
            // such, whatever byte count it carries.
            size = true;
            Reason reason = Invalid("signal_answer_size", "the driver answers the signal query (OID " + Hex(request.oid) +
                                                              ") with " + std::to_string(request.bytes) +
                                                              " bytes, expected " + std::to_string(request.expectedBytes));
            reason.oid = request.oid;
            reason.bytes = request.bytes;
            reason.expectedBytes = request.expectedBytes;
            reasons.push_back(reason);
        }
    }
    return reasons;
}

Verdict Judge(const ProbeReport &probe, const Reading &antenna0, const Reading &antenna1, const Limits &limits)
{
    Verdict verdict;
    if (!probe.adapter || !antenna0.found || !antenna1.found) {
        Reason reason;
        reason.code = "no_adapter";
        reason.outcome = Outcome::NoAdapter;
        reason.text = "no supported adapter";
        verdict.reasons.push_back(reason);
        return verdict;
    }
    // Set before the trust test, so an INVALID verdict carries the imbalance too. Readings of -56
    // and -66 give 10, whichever antenna is stronger.
    const std::int64_t difference = static_cast<std::int64_t>(antenna0.dbm) - antenna1.dbm;
    verdict.imbalanceDb = difference < 0 ? -difference : difference;

    // Values that cannot be trusted are not judged against the limits: they say nothing of the unit.
    verdict.reasons = ProbeReasons(probe);
    for (const Reading *reading : {&antenna0, &antenna1})
        JudgeTrust(probe, *reading, limits, &verdict.reasons);
    // One untrusted reading or driver fault is enough to skip the limits of both antennas and the
    // imbalance test.
    if (!verdict.reasons.empty()) {
        verdict.outcome = Outcome::Invalid;
        return verdict;
    }

    for (const Reading *reading : {&antenna0, &antenna1})
        JudgeLimits(*reading, limits.Of(reading->antenna), &verdict.reasons);
    // Only a larger difference fails: antennas 15 dB apart pass a maximum of 15 and fail one of
    // 14.
    if (limits.maxImbalanceDb && *verdict.imbalanceDb > *limits.maxImbalanceDb) {
        Reason reason;
        reason.code = "imbalance";
        reason.imbalanceDb = *verdict.imbalanceDb;
        reason.text = "antennas differ by " + std::to_string(*verdict.imbalanceDb) + " dB, over " +
                      std::to_string(*limits.maxImbalanceDb) + " dB";
        verdict.reasons.push_back(reason);
    }
    verdict.outcome = verdict.reasons.empty() ? Outcome::Pass : Outcome::Fail;
    return verdict;
}

std::string Conclusion(const ProbeReport &probe, std::string *code)
{
    if (!probe.adapter) {
        *code = "no_adapter";
        return "no supported adapter opens";
    }
    // The code is written on every path, so the pointer must not be null. Only the first reason is
    // reported, even when the probe gave several.
    const std::vector<Reason> reasons = ProbeReasons(probe);
    if (!reasons.empty()) {
        *code = reasons.front().code;
        return reasons.front().text;
    }
    *code = "sound";
    return "the driver accepts every request of the measurement and answers it in full";
}

} // namespace station
