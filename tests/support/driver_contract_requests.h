// The requests of one row of the driver contract's table, sent to an open adapter through the
// platform's DeviceIoControl, and what came back: the same code for the simulated adapter and for
// the kernel-mode driver under Wine.
#ifndef QUENTAR_TESTS_DRIVER_CONTRACT_REQUESTS_H
#define QUENTAR_TESTS_DRIVER_CONTRACT_REQUESTS_H

#include <cstdint>

#include "tests/cases/driver_contract_cases.h"
#include "src/platform/platform.h"

namespace driver_contract_cases {

struct Outcome {
    BOOL setTaken = FALSE;
    BOOL answered = FALSE;
    DWORD bytesReturned = OutputFill;
    std::uint32_t outputWord = OutputFill;
};

inline Outcome SendRequests(HANDLE adapter, const DriverContractCase &row)
{
    Outcome outcome;
    if (row.set.sent) {
        unsigned char tunnel[4];
        WriteLittleEndian32(tunnel, mc::OidSetTunnel);
        unsigned char record[RecordRoom];
        WriteSetRecord(row.set, record);
        DWORD count = OutputFill;
        outcome.setTaken = DeviceIoControl(adapter, mc::ControlCode, tunnel, sizeof tunnel, record,
                                           row.set.recordLength, &count, nullptr);
    }
    unsigned char input[4];
    WriteLittleEndian32(input, row.query.oid);
    unsigned char output[4];
    WriteLittleEndian32(output, OutputFill);
    outcome.answered = DeviceIoControl(adapter, row.query.controlCode, input, row.query.inputLength, output,
                                       row.query.outputLength, &outcome.bytesReturned, nullptr);
    outcome.outputWord = ReadLittleEndian32(output);
    return outcome;
}

} // namespace driver_contract_cases

#endif
