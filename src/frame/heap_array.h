// Owner for arrays taken from the free store.
#ifndef QUENTAR_HEAP_ARRAY_H
#define QUENTAR_HEAP_ARRAY_H

#include <new>

#include "platform/unique_any.h"

namespace quentar {

template <typename T>
struct heap_array_traits {
    using type = T *;
    static type invalid() noexcept { return nullptr; }
    static void close(type block) noexcept { delete[] block; }
};

template <typename T>
using unique_heap_array = unique_any<heap_array_traits<T>>;

// Null when the free store has no room; never throws.
template <typename T>
T *NewArray(std::size_t count) noexcept
{
    return new (std::nothrow) T[count];
}

} // namespace quentar

#endif
