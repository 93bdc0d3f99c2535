// What a host sees of GetAntRSSI on each supported device, as plain data: the native tests run it on
// the simulated machine, and the Windows host runs the same rows against QUENTAR.dll under Wine.
// Plain data only: no test framework, no simulated-machine types.
#ifndef QUENTAR_TESTS_MEASUREMENT_CASES_H
#define QUENTAR_TESTS_MEASUREMENT_CASES_H

#include <cstdint>

#include "tests/cases/call_order.h"

namespace measurement_cases {

constexpr int Samples = 15;
constexpr std::int32_t Int32Max = 2147483647;
constexpr std::int32_t Int32Min = -2147483647 - 1;

constexpr std::uint32_t ControlCode = 0x00170002;
constexpr std::uint32_t Oid80211Rssi = 0x0D010206;
constexpr std::uint32_t OidAntennaRssi = 0xFF210004;
constexpr std::uint32_t OidRxStats = 0xFF100018;
constexpr std::uint32_t OidSetTunnel = 0xFF220000;
constexpr std::uint32_t OidAntennaSelect = 0xFF500005;

// How the driver answers the sampling queries (and the one query of OID 0x0D010206) of a row.
enum class Queries {
    Answer,              // success, the whole answer of the device's sampleLength
    Fail,                // every query fails, nothing written, 0 bytes reported
    FailReportingLength, // every query fails, nothing written, but the driver reports the full length
};

struct MeasurementCase {
    const char *name;
    std::uint16_t deviceId;
    std::uint16_t antenna;
    Queries queries;
    bool rejectSelection; // the driver refuses the antenna selection (it is sent all the same)
    // Sampled by OidAntennaRssi: its answers, sample by sample, while selection value 1 (chain0) or
    // 2 (chain1) is in force. Sampled by OidRxStats: dwRxLastFrameRssi00 (chain0) and
    // dwRxLastFrameRssi01 (chain1) of each sample's record.
    std::int32_t chain0[Samples];
    std::int32_t chain1[Samples];
    // 0: no selection sent; else the value in the selection's data bytes.
    std::uint32_t expectedSelection;
    std::int32_t expectedResult;
};

// The trace of a device that writes one follows from a row: per sample "dwBytesReturn = %d" (the
// record's length, or 0 when the query failed), then "dwRxLastFrameRssi00 = %d" and
// "dwRxLastFrameRssi01 = %d" with chain0[i] and chain1[i] as received (0 when the query failed).
constexpr MeasurementCase MeasurementCases[] = {
    {"0x001C antenna 0, every answer 40: (-96 + 600) / 15 = 33.6 truncates to 33",
     0x001C, 0, Queries::Answer, false,
     {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     {-70, -70, -70, -70, -70, -70, -70, -70, -70, -70, -70, -70, -70, -70, -70},
     1, 33},
    {"0x001C antenna 1, every answer -50: (-96 - 750) / 15 = -56.4 truncates toward zero to -56",
     0x001C, 1, Queries::Answer, false,
     {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
     {-50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50},
     2, -56},
    {"0x001C antenna 0xFFFF selects value 2",
     0x001C, 0xFFFF, Queries::Answer, false,
     {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     {-50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50, -50},
     2, -56},
    {"0x001C antenna 0, varying answers: (-96 - 904) / 15 = -66.7, every sample counted",
     0x001C, 0, Queries::Answer, false,
     {-60, -61, -59, -62, -58, -60, -63, -57, -60, -61, -59, -60, -62, -58, -64},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     1, -66},
    {"0x001C antenna 0, every query fails: (-96 + 0) / 15 = -6",
     0x001C, 0, Queries::Fail, false,
     {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     1, -6},
    {"0x001C antenna 1, every query fails with a full count reported: -6",
     0x001C, 1, Queries::FailReportingLength, false,
     {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
     2, -6},
    {"0x001C antenna 0, every answer INT32_MAX: the sum leaves 32 bits, the value (15 * max - 96) / 15 fits",
     0x001C, 0, Queries::Answer, false,
     {Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max,
      Int32Max, Int32Max, Int32Max, Int32Max, Int32Max},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     1, 2147483640},
    {"0x001C antenna 1, every answer INT32_MIN: (15 * min - 96) / 15 saturates to INT32_MIN",
     0x001C, 1, Queries::Answer, false,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min,
      Int32Min, Int32Min, Int32Min, Int32Min, Int32Min},
     2, Int32Min},

    {"0x002A antenna 0, chains 30 and 20: chain 0 gives -66",
     0x002A, 0, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -66},
    {"0x002A antenna 1, chains 30 and 20: chain 1 gives -76",
     0x002A, 1, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -76},
    {"0x002A antenna 0xFFFF picks chain 1",
     0x002A, 0xFFFF, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -76},
    {"0x002A antenna 0, one chain-0 value 29: -991 / 15 truncates toward zero to -66",
     0x002A, 0, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 29, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -66},
    {"0x002A antenna 0, the last sample 90: -930 / 15 = -62",
     0x002A, 0, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 90},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -62},
    {"0x002A antenna 1, the first sample 80: -1080 / 15 = -72",
     0x002A, 1, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {80, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -72},
    {"0x002A antenna 0, every query fails: each sample -96",
     0x002A, 0, Queries::Fail, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -96},
    {"0x002A antenna 1, every query fails with a full count reported: -96, the trace shows 0 bytes",
     0x002A, 1, Queries::FailReportingLength, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -96},
    {"0x002A antenna 0, one chain-0 value INT32_MIN: its sample saturates to INT32_MIN, -2147483648 / 15",
     0x002A, 0, Queries::Answer, false,
     {Int32Min, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, -143165576},
    {"0x002A antenna 0, every chain-0 value INT32_MIN: INT32_MIN",
     0x002A, 0, Queries::Answer, false,
     {Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min, Int32Min,
      Int32Min, Int32Min, Int32Min, Int32Min, Int32Min},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     0, Int32Min},
    {"0x002A antenna 1, every chain-1 value INT32_MAX: the sum leaves 32 bits, the value INT32_MAX - 96",
     0x002A, 1, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max, Int32Max,
      Int32Max, Int32Max, Int32Max, Int32Max, Int32Max},
     0, 2147483551},

    {"0x002B antenna 0, chains 30 and 20: chain 0 gives -66",
     0x002B, 0, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     1, -66},
    {"0x002B antenna 1, chains 30 and 20: still chain 0, -66",
     0x002B, 1, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     2, -66},
    {"0x002B antenna 0xFFFF selects value 2",
     0x002B, 0xFFFF, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     2, -66},
    {"0x002B antenna 0, one chain-0 value 29: -991 / 15 truncates toward zero to -66",
     0x002B, 0, Queries::Answer, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 29},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     1, -66},
    {"0x002B antenna 1, the first sample 90: -930 / 15 = -62",
     0x002B, 1, Queries::Answer, false,
     {90, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     2, -62},
    {"0x002B antenna 1, the selection refused: measured all the same, -66",
     0x002B, 1, Queries::Answer, true,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     2, -66},
    {"0x002B antenna 0, every query fails: each sample -96",
     0x002B, 0, Queries::Fail, false,
     {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     1, -96},
    {"0x002B antenna 0, one chain-0 value INT32_MIN: its sample saturates to INT32_MIN, -2147483648 / 15",
     0x002B, 0, Queries::Answer, false,
     {96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, Int32Min},
     {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
     1, -143165576},
};

// What every measurement on a device sends and waits, whatever the driver answers: one row a
// supported device.
struct DeviceProcedure {
    std::uint16_t deviceId;
    std::int32_t index; // FindAdapter's index, by which the procedure is chosen
    // The sampling query: the OID, and the bytes of a whole answer. OidAntennaRssi is answered per
    // antenna selection, OidRxStats with one record holding both chains.
    std::uint32_t sampleOid;
    std::uint32_t sampleLength;
    bool rawSamples;    // SamplesChain0 holds the answers as received, not a chain's value - 96
    bool fillsChain1;   // SamplesChain1 holds chain 1's samples
    bool countsSamples; // SampleCount is left at Samples
    // A non-zero antenna takes the average of chain 1 instead of chain 0's; otherwise the value comes
    // from chain 0, or from the answers of the antenna selected.
    bool antennaNamesChain;
    // The calls after the open, in the letters of CallOrder: before the first sample, then each sample's.
    const char *orderBeforeSampling;
    const char *orderPerSample;
    // Every DeviceIoControl in order: the OID in the 4-byte input and the output buffer's length.
    int requestCount;
    std::uint32_t requestOids[17];
    std::uint32_t requestOutputLengths[17];
    int waitCount;
    std::uint32_t waits[16];
    std::uint32_t totalWait;
    int traceLines;
};

constexpr DeviceProcedure DeviceProcedures[] = {
    {0x001C, 0, OidAntennaRssi, 4, true, false, false, false, "RS", "RS", 16,
     {OidSetTunnel, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi,
      OidAntennaRssi, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi,
      OidAntennaRssi, OidAntennaRssi, OidAntennaRssi, OidAntennaRssi},
     {28, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
     16, {200, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, 650, 0},
    {0x002A, 1, OidRxStats, 56, false, true, true, true, "R", "RTTTS", 16,
     {Oid80211Rssi, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats,
      OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats},
     {4, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56},
     15, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, 450, 45},
    {0x002B, 2, OidRxStats, 56, false, false, true, false, "RSR", "RS", 17,
     {OidSetTunnel, Oid80211Rssi, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats,
      OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats, OidRxStats},
     {28, 4, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56},
     16, {500, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}, 950, 0},
};

constexpr int DeviceProcedureCount = sizeof DeviceProcedures / sizeof DeviceProcedures[0];

// The row of a device, or null for a device no row describes.
constexpr const DeviceProcedure *ProcedureOf(std::uint16_t deviceId)
{
    for (const DeviceProcedure &procedure : DeviceProcedures) {
        if (procedure.deviceId == deviceId)
            return &procedure;
    }
    return nullptr;
}

// The input of every set: OID_VENDOR_SET_TUNNEL, little-endian.
constexpr std::uint8_t TunnelInput[4] = {0x00, 0x00, 0x22, 0xFF};

// The 28-byte output buffer of the antenna selection, by selection value. Bytes 8 to 11 hold the
// low 32 bits of the address of the buffer's own byte 24; they are zero here and checked apart.
constexpr int SelectionRecordSize = 28;
constexpr int DataAddressOffset = 8;
constexpr std::uint8_t SelectionRecords[2][SelectionRecordSize] = {
    {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x50, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
    {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x50, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
};

} // namespace measurement_cases

#endif
