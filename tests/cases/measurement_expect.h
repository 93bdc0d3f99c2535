// What follows from a row of the measurement tables, for the native tests and the Windows host
// alike: the order of calls after the adapter is open and the debugger trace.
#ifndef QUENTAR_TESTS_MEASUREMENT_EXPECT_H
#define QUENTAR_TESTS_MEASUREMENT_EXPECT_H

#include <string>
#include <vector>

#include "tests/cases/measurement_cases.h"

namespace measurement_cases {

// From the first request to the close, in the letters of CallOrder.
inline std::string ExpectedOrder(const DeviceProcedure &procedure)
{
    std::string order = procedure.orderBeforeSampling;
    for (int i = 0; i < Samples; ++i)
        order += procedure.orderPerSample;
    return order + CallOrder::Close;
}

inline std::vector<std::string> ExpectedTrace(const MeasurementCase &row, const DeviceProcedure &procedure)
{
    std::vector<std::string> lines;
    if (procedure.traceLines == 0)
        return lines;
    const bool answered = row.queries == Queries::Answer;
    for (int i = 0; i < Samples; ++i) {
        lines.push_back("dwBytesReturn = " + std::to_string(answered ? procedure.sampleLength : 0));
        lines.push_back("dwRxLastFrameRssi00 = " + std::to_string(answered ? row.chain0[i] : 0));
        lines.push_back("dwRxLastFrameRssi01 = " + std::to_string(answered ? row.chain1[i] : 0));
    }
    return lines;
}

} // namespace measurement_cases

#endif
