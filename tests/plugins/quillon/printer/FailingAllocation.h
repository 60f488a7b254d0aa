// Allocation failures on demand for the tests of this program, which
// replaces operator new: the first allocation with a size in a given range
// that the calling thread makes from then on throws std::bad_alloc, once.
// Other threads are never affected.
#pragma once

#include <cstddef>
#include <limits>

namespace printertest {

void failAllocation(std::size_t smallest = 1,
                    std::size_t largest = std::numeric_limits<std::size_t>::max());
// Ends a failure that has not happened yet; true when it happened.
bool allowAllocations();

}  // namespace printertest
