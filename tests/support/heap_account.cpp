/*
 * Replaces the array forms of new and delete for the whole program, keeping the nothrow form's
 * live blocks in a set beside a running count, while throwing new[] goes unrecorded.
 */
#include "heap_account.h"

#include <cstdlib>
#include <new>
#include <set>

#include "faults.h"

namespace heap_account {

namespace {

std::set<void *> &Blocks()
{
    static std::set<void *> blocks;
    return blocks;
}

std::size_t handedOut = 0;

} // namespace

std::size_t Outstanding()
{
    return Blocks().size();
}

std::size_t HandedOut()
{
    return handedOut;
}

void Reset()
{
    // Blocks still held stay in the set, so Outstanding is unaffected.
    handedOut = 0;
}

} // namespace heap_account

// Every array form goes to malloc so that delete[] can release any of them with free.
void *operator new[](std::size_t size)
{
    // malloc(0) may return null, which would look like exhaustion.
    if (void *block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (sim::AllocationShouldFail())
        return nullptr;
    void *block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) {
        heap_account::Blocks().insert(block);
        ++heap_account::handedOut;
    }
    return block;
}

void operator delete[](void *block) noexcept
{
    if (block == nullptr)
        return;
    // Erasing an unrecorded block changes nothing.
    heap_account::Blocks().erase(block);
    std::free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    operator delete[](block);
}
