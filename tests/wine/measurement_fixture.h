// The simulated adapter that plays a row of the shared measurement table on its device.
#ifndef QUENTAR_WIN_MEASUREMENT_FIXTURE_H
#define QUENTAR_WIN_MEASUREMENT_FIXTURE_H

#include <string>

#include "tests/wine/adapters.h"
#include "tests/cases/measurement_cases.h"

AdapterSpec AdapterFor(const measurement_cases::MeasurementCase &row,
                       const measurement_cases::DeviceProcedure &procedure, const std::string &dosName);

#endif
