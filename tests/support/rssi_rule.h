// What GetAntRSSI must hand back for given driver answers, worked out from the measuring rule and the
// device's row alone: each query's buffer starts zeroed and holds whatever bytes the driver wrote into
// it, failed or not; a sample is the value as received (the offset then added once to the sum) or the
// chain's field minus 96, kept within 32 bits; sums are exact; averages truncate toward zero and are
// kept within 32 bits.
#ifndef QUENTAR_TESTS_RSSI_RULE_H
#define QUENTAR_TESTS_RSSI_RULE_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/cases/measurement_cases.h"
#include "sim/native/machine.h"
#include "src/platform/little_endian.h"

namespace rssi_rule {

using measurement_cases::DeviceProcedure;
using measurement_cases::OidSetTunnel;
using measurement_cases::Samples;

constexpr std::int64_t Offset = -96;
// The receive statistics record: the largest answer sampled, chain 1's field at byte 4.
constexpr std::uint32_t RecordSize = 56;
constexpr std::uint32_t Chain1Offset = 4;

constexpr bool FitsRecord()
{
    for (const DeviceProcedure &procedure : measurement_cases::DeviceProcedures) {
        if (procedure.sampleLength > RecordSize)
            return false;
    }
    return true;
}
static_assert(FitsRecord(), "a sampled answer is longer than the buffer FieldAfter fills");

inline std::int64_t Clamp32(std::int64_t value)
{
    const std::int64_t low = std::numeric_limits<std::int32_t>::min();
    const std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return value < low ? low : value > high ? high : value;
}

// The answer to the i-th query of an OID answered by `sequence`: the last answer repeats; without
// answers the query fails and writes nothing.
inline const sim::Answer *AnswerAt(const std::vector<sim::Answer> &sequence, int i)
{
    if (sequence.empty())
        return nullptr;
    return &sequence[static_cast<std::size_t>(i) < sequence.size() ? i : sequence.size() - 1];
}

// The signed 32-bit field at `offset` of a zeroed buffer of `size` bytes after the answer is written.
inline std::int32_t FieldAfter(const sim::Answer *answer, std::uint32_t size, std::uint32_t offset)
{
    std::uint8_t buffer[RecordSize] = {};
    if (answer != nullptr) {
        for (std::size_t i = 0; i < answer->bytes.size() && i < size; ++i)
            buffer[i] = answer->bytes[i];
    }
    return static_cast<std::int32_t>(ReadLittleEndian32(buffer + offset));
}

// The count QueryOid hands back: the driver's report on success, else 0.
inline std::int32_t BytesReturned(const sim::Answer *answer, std::uint32_t size)
{
    if (answer == nullptr || answer->fail)
        return 0;
    const std::size_t written = answer->bytes.size() < size ? answer->bytes.size() : size;
    return static_cast<std::int32_t>(answer->reported.value_or(static_cast<std::uint32_t>(written)));
}

// `samples` answers the sampling OID of the device of `procedure`.
inline std::int32_t Expected(const DeviceProcedure &procedure, std::uint16_t antenna,
                             const std::vector<sim::Answer> &samples)
{
    const std::uint32_t chainOffset = procedure.antennaNamesChain && antenna != 0 ? Chain1Offset : 0;
    std::int64_t sum = procedure.rawSamples ? Offset : 0;
    for (int i = 0; i < Samples; ++i) {
        const std::int32_t field = FieldAfter(AnswerAt(samples, i), procedure.sampleLength, chainOffset);
        sum += procedure.rawSamples ? field : Clamp32(field + Offset);
    }
    return static_cast<std::int32_t>(Clamp32(sum / Samples));
}

// The debugger lines of a device that writes them, three a sample; none for the others.
inline std::vector<std::string> ExpectedTrace(const DeviceProcedure &procedure, const std::vector<sim::Answer> &samples)
{
    std::vector<std::string> lines;
    if (procedure.traceLines == 0)
        return lines;
    for (int i = 0; i < Samples; ++i) {
        const sim::Answer *answer = AnswerAt(samples, i);
        lines.push_back("dwBytesReturn = " + std::to_string(BytesReturned(answer, procedure.sampleLength)));
        lines.push_back("dwRxLastFrameRssi00 = " + std::to_string(FieldAfter(answer, procedure.sampleLength, 0)));
        lines.push_back("dwRxLastFrameRssi01 = " +
                        std::to_string(FieldAfter(answer, procedure.sampleLength, Chain1Offset)));
    }
    return lines;
}

// The OIDs of the requests a measurement makes, in order.
inline std::vector<std::uint32_t> ExpectedOids(const DeviceProcedure &procedure)
{
    return {procedure.requestOids, procedure.requestOids + procedure.requestCount};
}

// Whether the device's measurement selects an antenna, which goes through the one set there is.
inline bool SelectsAntenna(const DeviceProcedure &procedure)
{
    for (int i = 0; i < procedure.requestCount; ++i) {
        if (procedure.requestOids[i] == OidSetTunnel)
            return true;
    }
    return false;
}

} // namespace rssi_rule

#endif
