// libpq linked into the program (the Windows build, where it is a static library).
#include "station/log/libpq_calls.h"

namespace station::log {

const Libpq *LoadLibpq(std::string *)
{
#define QUENTAR_LIBPQ_LINKED(name) &::name,
    static const Libpq linked{QUENTAR_LIBPQ_FUNCTIONS(QUENTAR_LIBPQ_LINKED)};
#undef QUENTAR_LIBPQ_LINKED
    return &linked;
}

} // namespace station::log
