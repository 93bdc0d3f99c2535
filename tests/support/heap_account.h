// The library takes its set records and argument slots from the free store with nothrow new[].
// The tests replace that form so that it can be made to fail (it counts as a faultable call) and so
// that every block it hands out is accounted for.
#ifndef QUENTAR_TESTS_HEAP_ACCOUNT_H
#define QUENTAR_TESTS_HEAP_ACCOUNT_H

#include <cstddef>

namespace heap_account {

// Blocks from nothrow new[] not yet released, and how many it has handed out in all.
std::size_t Outstanding();
std::size_t HandedOut();
void Reset();

} // namespace heap_account

#endif
