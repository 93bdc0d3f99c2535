// The library's free store on the simulated machine: every allocation is a faultable call (it fails
// by answering null, whichever kind of fault was armed) and every block is accounted for.
#ifndef QUENTAR_SIM_HEAP_H
#define QUENTAR_SIM_HEAP_H

#include <cstddef>

namespace sim {

// Blocks handed out and not yet released, blocks handed out in all, and releases of blocks that were
// not outstanding.
std::size_t HeapBlocksOutstanding();
std::size_t HeapBlocksHandedOut();
std::size_t HeapBadFrees();

namespace detail {
void ResetHeap();
} // namespace detail

} // namespace sim

#endif
