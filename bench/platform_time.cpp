#include "bench/platform_time.h"

#include "src/platform/platform.h"

namespace bench {

namespace {

PlatformTime total;

// Adds the time from its making to its end to the total.
class Inside {
public:
    Inside() : start_(Clock::now()) {}
    Inside(const Inside &) = delete;
    Inside &operator=(const Inside &) = delete;
    ~Inside()
    {
        total.inside += Clock::now() - start_;
        ++total.calls;
    }

private:
    Clock::time_point start_;
};

} // namespace

PlatformTime Platform()
{
    return total;
}

} // namespace bench

using bench::Inside;

// Each operation as the library reaches it: timed, then served by the simulated machine under the
// name the linker's --wrap gives it.
extern "C" {
#define QUENTAR_TIMED(module, result, name, parameters, arguments) \
    result __real_##name parameters;                               \
    result __wrap_##name parameters                                \
    {                                                              \
        Inside timed;                                              \
        return __real_##name arguments;                            \
    }
QUENTAR_PLATFORM_OPERATIONS(QUENTAR_TIMED)
#undef QUENTAR_TIMED
}
