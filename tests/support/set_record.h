// The check of a set request as the driver receives it: the tunnel OID as input, and the record with
// pData pointing at its own byte 24.
#ifndef QUENTAR_TESTS_SET_RECORD_H
#define QUENTAR_TESTS_SET_RECORD_H

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cases/measurement_cases.h"
#include "src/platform/little_endian.h"
#include "sim/native/sim.h"

inline std::uint32_t WordAt(const std::vector<std::uint8_t> &bytes, std::size_t offset)
{
    return ReadLittleEndian32(bytes.data() + offset);
}

// `expected` holds zero where pData stands; pData must hold the low 32 bits of the address of the
// output buffer's byte 24.
inline ::testing::AssertionResult SetRecord(const sim::Call &request, const std::vector<std::uint8_t> &expected)
{
    using measurement_cases::DataAddressOffset;
    const std::vector<std::uint8_t> tunnel(std::begin(measurement_cases::TunnelInput),
                                           std::end(measurement_cases::TunnelInput));
    if (request.op != sim::Op::DeviceIoControl || request.code != measurement_cases::ControlCode)
        return ::testing::AssertionFailure() << "expected a request with control code 0x00170002";
    if (request.input != tunnel)
        return ::testing::AssertionFailure() << "input: expected OID_VENDOR_SET_TUNNEL";
    if (request.outputLength != expected.size() || request.output.size() != expected.size()) {
        return ::testing::AssertionFailure() << "output length: expected " << expected.size() << ", got "
                                             << request.outputLength;
    }
    const auto dataAddress = static_cast<std::uint32_t>(request.outputAddress + 24);
    const std::uint32_t pData = WordAt(request.output, DataAddressOffset);
    if (pData != dataAddress) {
        return ::testing::AssertionFailure() << "pData: expected 0x" << std::hex << dataAddress << ", got 0x"
                                             << pData;
    }
    std::vector<std::uint8_t> withoutAddress = request.output;
    std::fill(withoutAddress.begin() + DataAddressOffset, withoutAddress.begin() + DataAddressOffset + 4, 0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (withoutAddress[i] != expected[i]) {
            return ::testing::AssertionFailure() << "byte " << i << ": expected " << int{expected[i]} << ", got "
                                                 << int{withoutAddress[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

#endif
