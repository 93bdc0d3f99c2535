// The simulated adapter that plays a row of the shared measurement table, and the trace the row
// implies.
#ifndef QUENTAR_WIN_MEASUREMENT_FIXTURE_H
#define QUENTAR_WIN_MEASUREMENT_FIXTURE_H

#include <string>
#include <vector>

#include "adapters.h"
#include "cases/measurement_cases.h"

AdapterSpec AdapterFor(const measurement_cases::MeasurementCase &row, const std::string &dosName);
std::vector<std::string> ExpectedTrace(const measurement_cases::MeasurementCase &row);

#endif
