// A guard for a pointer handle of a C library (sqlite3 *, PGconn *, ...): released by the library's
// own function on every way out.
#ifndef QUENTAR_TOOLS_LOG_C_HANDLE_H
#define QUENTAR_TOOLS_LOG_C_HANDLE_H

#include "src/platform/unique_any.h"

namespace station::log {

template <typename Handle, auto Release>
struct CHandleTraits {
    using type = Handle *;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { Release(handle); }
};

template <typename Handle, auto Release>
using CHandle = quentar::unique_any<CHandleTraits<Handle, Release>>;

} // namespace station::log

#endif
