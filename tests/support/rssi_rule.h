// What GetAntRSSI must hand back for given driver answers, worked out from the measuring rule alone:
// each query's buffer starts zeroed and holds whatever bytes the driver wrote into it, failed or not;
// a sample is the value as received on device 0x001C and the chain's field minus 96 on the others,
// kept within 32 bits; sums are exact; averages truncate toward zero and are kept within 32 bits.
#ifndef QUENTAR_TESTS_RSSI_RULE_H
#define QUENTAR_TESTS_RSSI_RULE_H

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cases/measurement_cases.h"
#include "machine.h"

namespace rssi_rule {

using measurement_cases::Oid80211Rssi;
using measurement_cases::OidAntennaRssi;
using measurement_cases::OidRxStats;
using measurement_cases::OidSetTunnel;
using measurement_cases::Samples;

constexpr std::int64_t Offset = -96;
constexpr std::uint32_t RxStatsSize = 56;
constexpr std::uint32_t ValueSize = 4;

// Indexed like the library's device table.
constexpr std::uint16_t DeviceIds[] = {0x001C, 0x002A, 0x002B};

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
    std::uint8_t buffer[RxStatsSize] = {};
    if (answer != nullptr) {
        for (std::size_t i = 0; i < answer->bytes.size() && i < size; ++i)
            buffer[i] = answer->bytes[i];
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | buffer[offset + i];
    return static_cast<std::int32_t>(value);
}

// The count QueryOid hands back: the driver's report on success, else 0.
inline std::int32_t BytesReturned(const sim::Answer *answer, std::uint32_t size)
{
    if (answer == nullptr || answer->fail)
        return 0;
    const std::size_t written = answer->bytes.size() < size ? answer->bytes.size() : size;
    return static_cast<std::int32_t>(answer->reported.value_or(static_cast<std::uint32_t>(written)));
}

// `device` indexes DeviceIds; `samples` answers the device's sampling OID.
inline std::int32_t Expected(int device, std::uint16_t antenna, const std::vector<sim::Answer> &samples)
{
    std::int64_t sum = device == 0 ? Offset : 0;
    for (int i = 0; i < Samples; ++i) {
        const sim::Answer *answer = AnswerAt(samples, i);
        if (device == 0) {
            sum += FieldAfter(answer, ValueSize, 0);
            continue;
        }
        const std::uint32_t chainOffset = device == 1 && antenna != 0 ? 4 : 0;
        sum += Clamp32(FieldAfter(answer, RxStatsSize, chainOffset) + Offset);
    }
    return static_cast<std::int32_t>(Clamp32(sum / Samples));
}

// The debugger lines of device 0x002A; the other devices write none.
inline std::vector<std::string> ExpectedTrace(int device, const std::vector<sim::Answer> &samples)
{
    std::vector<std::string> lines;
    if (device != 1)
        return lines;
    for (int i = 0; i < Samples; ++i) {
        const sim::Answer *answer = AnswerAt(samples, i);
        lines.push_back("dwBytesReturn = " + std::to_string(BytesReturned(answer, RxStatsSize)));
        lines.push_back("dwRxLastFrameRssi00 = " + std::to_string(FieldAfter(answer, RxStatsSize, 0)));
        lines.push_back("dwRxLastFrameRssi01 = " + std::to_string(FieldAfter(answer, RxStatsSize, 4)));
    }
    return lines;
}

// The OIDs of the requests a measurement makes, in order.
inline std::vector<std::uint32_t> ExpectedOids(int device)
{
    std::vector<std::uint32_t> oids;
    if (device != 1)
        oids.push_back(OidSetTunnel);
    if (device != 0)
        oids.push_back(Oid80211Rssi);
    for (int i = 0; i < Samples; ++i)
        oids.push_back(device == 0 ? OidAntennaRssi : OidRxStats);
    return oids;
}

} // namespace rssi_rule

#endif
