// The text channels and the free store of the Windows build: the C runtime's, unchanged.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "src/platform/text_and_heap.h"

namespace quentar::platform {

int Print(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = std::vprintf(format, args);
    va_end(args);
    return length;
}

int PrintError(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = std::vfprintf(stderr, format, args);
    va_end(args);
    return length;
}

void *Allocate(std::size_t size)
{
    return std::malloc(size);
}

void Free(void *block)
{
    std::free(block);
}

} // namespace quentar::platform
