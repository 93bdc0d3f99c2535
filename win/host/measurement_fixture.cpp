/*
 * Derives from one measurement row both the answers a simulated adapter gives and the trace lines
 * to expect, so the two cannot drift apart. Device 0x001C gets a sequence per chain, while other
 * devices get one statistics sequence holding both chains. A row whose queries do not answer gets
 * failing sequences instead.
 */
#include "measurement_fixture.h"

namespace mc = measurement_cases;

namespace {

// The answer to OID_802_11_RSSI, which the library does not use.
constexpr std::int32_t Unrelated80211Rssi = -41;

std::vector<DriverAnswer> Failing(mc::Queries queries, std::uint32_t length)
{
    // The length matters only for failures that still report a byte count; a plain Fail ignores
    // it.
    return {queries == mc::Queries::Fail ? FailedAnswer() : FailedAnswerReporting(length)};
}

} // namespace

AdapterSpec AdapterFor(const mc::MeasurementCase &row, const std::string &dosName)
{
    AdapterSpec adapter{row.deviceId, dosName, row.rejectSelection, {}};
    if (row.queries != mc::Queries::Answer) {
        const std::uint32_t sampleOid = row.deviceId == 0x001C ? mc::OidAntennaRssi : mc::OidRxStats;
        // The lengths match the kind of answer: 4 for device 0x001C, otherwise 56, the count
        // ExpectedTrace gives for an answered query.
        adapter.sequences.push_back({sampleOid, 0, Failing(row.queries, row.deviceId == 0x001C ? 4 : 56)});
        adapter.sequences.push_back({mc::Oid80211Rssi, 0, Failing(row.queries, 4)});
        return adapter;
    }
    if (row.deviceId == 0x001C) {
        AnswerSequence chain0{mc::OidAntennaRssi, 1, {}}, chain1{mc::OidAntennaRssi, 2, {}};
        for (int i = 0; i < mc::Samples; ++i) {
            chain0.answers.push_back(ValueAnswer(row.chain0[i]));
            chain1.answers.push_back(ValueAnswer(row.chain1[i]));
        }
        adapter.sequences.push_back(chain0);
        adapter.sequences.push_back(chain1);
        return adapter;
    }
    AnswerSequence stats{mc::OidRxStats, 0, {}};
    for (int i = 0; i < mc::Samples; ++i)
        stats.answers.push_back(RxStatsAnswer(row.chain0[i], row.chain1[i]));
    adapter.sequences.push_back(stats);
    adapter.sequences.push_back({mc::Oid80211Rssi, 0, {ValueAnswer(Unrelated80211Rssi)}});
    return adapter;
}

std::vector<std::string> ExpectedTrace(const mc::MeasurementCase &row)
{
    std::vector<std::string> lines;
    // Only rows for device 0x002A imply a trace; for the rest the expected trace is empty.
    if (row.deviceId != 0x002A)
        return lines;
    const bool answered = row.queries == mc::Queries::Answer;
    for (int i = 0; i < mc::Samples; ++i) {
        // Three lines per sample. Failed queries give three zeros, even when the failing answer
        // reports a length.
        lines.push_back("dwBytesReturn = " + std::to_string(answered ? 56 : 0));
        lines.push_back("dwRxLastFrameRssi00 = " + std::to_string(answered ? row.chain0[i] : 0));
        lines.push_back("dwRxLastFrameRssi01 = " + std::to_string(answered ? row.chain1[i] : 0));
    }
    return lines;
}

