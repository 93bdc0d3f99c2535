#include "sim/native/heap.h"

#include <cstdlib>
#include <set>

#include "sim/native/faults.h"
#include "src/platform/text_and_heap.h"

namespace sim {

namespace {

std::set<void *> &Blocks()
{
    static std::set<void *> blocks;
    return blocks;
}

std::size_t handedOut = 0;
std::size_t badFrees = 0;

} // namespace

std::size_t HeapBlocksOutstanding()
{
    return Blocks().size();
}

std::size_t HeapBlocksHandedOut()
{
    return handedOut;
}

std::size_t HeapBadFrees()
{
    return badFrees;
}

namespace detail {

// Blocks a test left behind stay with the test that leaked them; they are not freed here, so a
// sanitizer still reports them.
void ResetHeap()
{
    Blocks().clear();
    handedOut = 0;
    badFrees = 0;
}

} // namespace detail

} // namespace sim

namespace quentar::platform {

void *Allocate(std::size_t size)
{
    if (sim::AllocationShouldFail())
        return nullptr;
    void *block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr) {
        sim::Blocks().insert(block);
        ++sim::handedOut;
    }
    return block;
}

void Free(void *block)
{
    if (block == nullptr)
        return;
    if (sim::Blocks().erase(block) == 0) {
        ++sim::badFrees;
        return;
    }
    std::free(block);
}

} // namespace quentar::platform
