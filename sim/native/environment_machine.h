// What the environment asks of the simulated machine. Only the simulated platform reads these; the
// library reads no environment at all.
//   QUENTAR_SIM_SCENARIO=FILE   the scenario file to load; unset: the default laptop
//   QUENTAR_SIM_CLOCK=virtual|real   real (the default) makes waits wait; virtual only moves the clock
// A host of libquentar.so that set up no machine of its own gets this one at its first platform call.
#ifndef QUENTAR_SIM_HOST_MACHINE_H
#define QUENTAR_SIM_HOST_MACHINE_H

#include <string>

namespace sim {

constexpr char ScenarioVariable[] = "QUENTAR_SIM_SCENARIO";
constexpr char ClockVariable[] = "QUENTAR_SIM_CLOCK";

// The scenario file the environment names, or empty.
std::string ScenarioFromEnvironment();
// Whether waits are real; false with a message for a value other than virtual or real.
bool RealTimeFromEnvironment(bool *real, std::string *error);

namespace detail {
// Any explicit set-up of the machine (Reset) counts as chosen.
void NoteMachineChosen();
// Called on every platform call: loads the machine the environment names if none was chosen yet.
void ChooseHostMachine();
} // namespace detail

} // namespace sim

#endif
