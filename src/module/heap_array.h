// Owner for arrays taken from the free store. They come from platform::Allocate, not from new: a
// nothrow new may be built on the throwing one, and throwing itself needs memory, so when the heap is
// exhausted it can end the process instead of answering null.
#ifndef QUENTAR_HEAP_ARRAY_H
#define QUENTAR_HEAP_ARRAY_H

#include <cstddef>
#include <limits>
#include <type_traits>

#include "src/platform/platform.h"
#include "src/platform/unique_any.h"

namespace quentar {

template <typename T>
struct heap_array_traits {
    static_assert(std::is_trivial<T>::value, "the blocks hold plain bytes and characters");
    using type = T *;
    static type invalid() noexcept { return nullptr; }
    static void close(type block) noexcept { platform::Free(block); }
};

template <typename T>
using unique_heap_array = unique_any<heap_array_traits<T>>;

// Null when the free store has no room.
template <typename T>
T *NewArray(std::size_t count) noexcept
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        return nullptr;
    return static_cast<T *>(platform::Allocate(count * sizeof(T)));
}

} // namespace quentar

#endif
