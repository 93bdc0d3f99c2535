// The library's two text channels and its free store. The core reaches them only through these
// operations, never through the C runtime's own printf, fprintf, malloc or free: on Windows they
// forward to the C runtime (c_runtime.cpp); on the simulated machine they record the text in order
// with every other platform call and let allocations fail or be accounted for.
#ifndef QUENTAR_TEXT_AND_HEAP_H
#define QUENTAR_TEXT_AND_HEAP_H

#include <cstddef>

namespace quentar::platform {

// Standard output, formatted as printf formats.
int Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Standard error, formatted as printf formats.
int PrintError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Null when the free store has no room.
void *Allocate(std::size_t size);
// Null is allowed and does nothing.
void Free(void *block);

} // namespace quentar::platform

#endif
