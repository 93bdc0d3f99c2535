// Any bytes as a scenario file: the reader refuses them with a message naming the file, or builds a
// machine that the library measures on without leaving anything open.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quentar.h"
#include "sim/native/scenario.h"
#include "sim/native/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    sim::Reset();
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const bool loaded = sim::LoadScenario(text, "fuzz.json", &error);
    // A message exactly when refused, naming the file.
    if (loaded != error.empty() || (!loaded && error.rfind("fuzz.json", 0) != 0))
        std::abort();
    int result = 0;
    if (GetAntRSSI(static_cast<unsigned short>(size % 2), &result) != 1 || sim::OpenHandles() != 0)
        std::abort();
    return 0;
}
