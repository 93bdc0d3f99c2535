// Standard output, standard error and the debugger output as the library writes them. The text is
// always recorded in the call log; with echo on it also reaches this process's own streams (the
// debugger output on standard error), as a person running the tool expects.
#ifndef QUENTAR_SIM_TEXT_CHANNELS_H
#define QUENTAR_SIM_TEXT_CHANNELS_H

namespace sim {

void EchoText(bool standardStreams, bool debugOutput);

namespace detail {
void EchoDebugLine(const char *text);
void ResetTextChannels();
} // namespace detail

} // namespace sim

#endif
