/*
 * Replaces the global operator new so a test can make one allocation within a size range fail on
 * its own thread. failAllocation arms the failure, new disarms it when it fires and records that
 * it did, and allowAllocations disarms it and reports whether it fired.
 */
#include "tests/plugins/quillon/printer/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool armed = false;
thread_local std::size_t smallestToFail = 0;
thread_local std::size_t largestToFail = 0;
thread_local bool failed = false;

}  // namespace

namespace printertest {

void failAllocation(std::size_t smallest, std::size_t largest)
{
    smallestToFail = smallest;
    largestToFail = largest;
    failed = false;
    armed = true;
}

bool allowAllocations()
{
    armed = false;
    return failed;
}

}  // namespace printertest

void* operator new(std::size_t size)
{
    if (armed && size >= smallestToFail && size <= largestToFail) {
        armed = false;
        failed = true;
        throw std::bad_alloc();
    }
    // A size of 0 asks malloc for 1 byte, so a zero-size new still gets a block.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
