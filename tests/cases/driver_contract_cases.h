// The adapter driver's contract as a table of requests, as plain data: each row starts one adapter
// afresh, sends it at most one set through the tunnel, then one query, and says what the driver
// answers. The native tests run it on the simulated adapter and the Windows host on the kernel-mode
// driver under Wine; both stand-ins must agree with every row.
#ifndef QUENTAR_TESTS_DRIVER_CONTRACT_CASES_H
#define QUENTAR_TESTS_DRIVER_CONTRACT_CASES_H

#include <cstdint>
#include <cstring>

#include "tests/cases/measurement_cases.h"
#include "src/platform/little_endian.h"

namespace driver_contract_cases {

namespace mc = measurement_cases;

constexpr std::uint16_t DeviceId = 0x002B;
// The adapter of every row answers OidAntennaRssi by the antenna selection in force.
constexpr std::int32_t UnselectedRssi = -60;
constexpr std::int32_t Selection1Rssi = -41;
constexpr std::int32_t Selection2Rssi = -52;

constexpr std::uint32_t OidWithoutAnswers = 0xFF210099;
constexpr std::uint32_t OidSelectingNothing = 0xFF500010;
constexpr std::uint32_t OtherControlCode = 0x00170006;

constexpr std::uint32_t HeaderSize = 24;
constexpr std::uint32_t RecordRoom = HeaderSize + 8; // a header and up to two data words
constexpr std::uint32_t OutputFill = 0xdeadbeef;    // the query's output before the driver writes it

enum class PData {
    AtData,    // the address of the record's byte 24, as the library writes it
    Null,
    PastData,  // 4 bytes past the data
};

struct SetRequest {
    bool sent;
    std::uint32_t type;
    std::uint32_t oid;
    PData pData;
    std::uint32_t dataLength;   // the header's count of data bytes
    std::uint32_t value;        // the first data word
    std::uint32_t recordLength; // bytes sent: the header and its data, or fewer
};

struct QueryRequest {
    std::uint32_t controlCode;
    std::uint32_t inputLength; // the OID's 4 bytes, or fewer of them
    std::uint32_t oid;
    std::uint32_t outputLength;
};

struct DriverContractCase {
    const char *name;
    SetRequest set;
    bool setTaken;
    QueryRequest query;
    bool answered;
    // When answered: the count the driver reports and the output's first word.
    std::uint32_t bytesReturned;
    std::uint32_t outputWord;
};

constexpr SetRequest NoSet = {false, 0, 0, PData::AtData, 0, 0, 0};
constexpr SetRequest Select(std::uint32_t value)
{
    return {true, 1, mc::OidAntennaSelect, PData::AtData, 4, value, HeaderSize + 4};
}
constexpr QueryRequest QueryRssi = {mc::ControlCode, 4, mc::OidAntennaRssi, 4};
constexpr std::uint32_t Word(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

constexpr DriverContractCase DriverContractCases[] = {
    {"antenna selection 1 taken", Select(1), true, QueryRssi, true, 4, Word(Selection1Rssi)},
    {"antenna selection 2 taken", Select(2), true, QueryRssi, true, 4, Word(Selection2Rssi)},
    {"antenna selection 0 refused", Select(0), false, QueryRssi, true, 4, Word(UnselectedRssi)},
    {"antenna selection 3 refused", Select(3), false, QueryRssi, true, 4, Word(UnselectedRssi)},
    {"a set of type 2 refused", {true, 2, mc::OidAntennaSelect, PData::AtData, 4, 1, HeaderSize + 4}, false,
     QueryRssi, true, 4, Word(UnselectedRssi)},
    {"a data length of 8 for 4 data bytes refused",
     {true, 1, mc::OidAntennaSelect, PData::AtData, 8, 1, HeaderSize + 4}, false, QueryRssi, true, 4,
     Word(UnselectedRssi)},
    {"a data length of 0 for 4 data bytes refused",
     {true, 1, mc::OidAntennaSelect, PData::AtData, 0, 1, HeaderSize + 4}, false, QueryRssi, true, 4,
     Word(UnselectedRssi)},
    {"a record of 20 bytes, shorter than its header, refused",
     {true, 1, mc::OidAntennaSelect, PData::AtData, 4, 1, 20}, false, QueryRssi, true, 4, Word(UnselectedRssi)},
    {"a null pData refused", {true, 1, mc::OidAntennaSelect, PData::Null, 4, 1, HeaderSize + 4}, false, QueryRssi,
     true, 4, Word(UnselectedRssi)},
    {"a pData past the data refused", {true, 1, mc::OidAntennaSelect, PData::PastData, 4, 1, HeaderSize + 4}, false,
     QueryRssi, true, 4, Word(UnselectedRssi)},
    {"a set of another OID taken, the selection left alone",
     {true, 1, OidSelectingNothing, PData::AtData, 4, 1, HeaderSize + 4}, true, QueryRssi, true, 4,
     Word(UnselectedRssi)},
    {"an antenna selection of 8 data bytes taken, the selection left alone",
     {true, 1, mc::OidAntennaSelect, PData::AtData, 8, 1, HeaderSize + 8}, true, QueryRssi, true, 4,
     Word(UnselectedRssi)},
    {"a query answered", NoSet, false, QueryRssi, true, 4, Word(UnselectedRssi)},
    {"a query into 2 bytes: 2 written and reported", NoSet, false, {mc::ControlCode, 4, mc::OidAntennaRssi, 2}, true,
     2, (OutputFill & 0xFFFF0000u) | (Word(UnselectedRssi) & 0xFFFFu)},
    {"a query of an OID without answers fails", NoSet, false, {mc::ControlCode, 4, OidWithoutAnswers, 4}, false, 0,
     0},
    {"a query with 3 input bytes fails", NoSet, false, {mc::ControlCode, 3, mc::OidAntennaRssi, 4}, false, 0, 0},
    {"another control code fails", NoSet, false, {OtherControlCode, 4, mc::OidAntennaRssi, 4}, false, 0, 0},
};

// The set's record as a row sends it, written into `record` (RecordRoom bytes) where it will be sent from.
inline void WriteSetRecord(const SetRequest &set, unsigned char *record)
{
    const auto data = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record) + HeaderSize);
    const std::uint32_t pData = set.pData == PData::AtData ? data : set.pData == PData::Null ? 0 : data + 4;
    std::memset(record, 0, RecordRoom);
    WriteLittleEndian32(record + 0, set.type);
    WriteLittleEndian32(record + 4, set.oid);
    WriteLittleEndian32(record + 8, pData);
    WriteLittleEndian32(record + 12, set.dataLength);
    WriteLittleEndian32(record + HeaderSize, set.value);
}

} // namespace driver_contract_cases

#endif
