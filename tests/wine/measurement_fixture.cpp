/*
 * Turns a row of the measurement table into the specification of a simulated adapter: its device
 * id and name, whether it rejects the antenna selection, and the answers it gives for each OID. A
 * row whose queries fail gets failing answers; otherwise the device's sample OID decides whether
 * the two chains' values go into separate sequences or together into each answer.
 */
#include "tests/wine/measurement_fixture.h"

namespace mc = measurement_cases;

namespace {

// The answer to OID_802_11_RSSI, which the library does not use.
constexpr std::int32_t Unrelated80211Rssi = -41;

// `length` counts only when the failure also reports one; with Queries::Fail it is ignored.
std::vector<DriverAnswer> Failing(mc::Queries queries, std::uint32_t length)
{
    return {queries == mc::Queries::Fail ? FailedAnswer() : FailedAnswerReporting(length)};
}

} // namespace

AdapterSpec AdapterFor(const mc::MeasurementCase &row, const mc::DeviceProcedure &procedure,
                       const std::string &dosName)
{
    AdapterSpec adapter{row.deviceId, dosName, row.rejectSelection, {}};
    if (row.queries != mc::Queries::Answer) {
        adapter.sequences.push_back({procedure.sampleOid, 0, Failing(row.queries, procedure.sampleLength)});
        adapter.sequences.push_back({mc::Oid80211Rssi, 0, Failing(row.queries, 4)});
        return adapter;
    }
    if (procedure.sampleOid == mc::OidAntennaRssi) {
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
