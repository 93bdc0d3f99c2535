// Owner for the adapter handle.
#ifndef QUENTAR_ADAPTER_HANDLES_H
#define QUENTAR_ADAPTER_HANDLES_H

#include "src/platform/platform.h"
#include "src/platform/unique_any.h"

namespace quentar {

// CreateFileA reports failure with INVALID_HANDLE_VALUE, not null, so that value has to stand for
// an owner that holds nothing.
struct adapter_handle_traits {
    using type = HANDLE;
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type handle) noexcept { CloseHandle(handle); }
};
using unique_adapter_handle = unique_any<adapter_handle_traits>;

} // namespace quentar

#endif
