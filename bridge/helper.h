// The helper behind QUENTAR64.dll: quentar.exe from the bridge's own folder in its serving mode,
// holding the 32-bit QUENTAR.dll. Started on the first call and reused; started again on a later
// call when it has gone; tied to the host by a job object that ends it when the host ends.
#ifndef QUENTAR_BRIDGE_HELPER_H
#define QUENTAR_BRIDGE_HELPER_H

#include <cstdint>
#include <string>

namespace bridge {

struct Outcome {
    std::int32_t returned = 0;
    bool written = false; // *result written
    std::int32_t result = 0;
};

// Makes one call (a frame of bridge/wire.h) in the helper, one call at a time whatever the thread,
// and replays in this process what the library did meanwhile. False, with `why`, when the helper could
// not be started or did not answer; it is then ended and started afresh on the next call.
bool Call(char kind, const std::string &arguments, Outcome *outcome, std::string *why);

// Ends the helper, when the host unloads the bridge.
void EndHelper();

} // namespace bridge

#endif
