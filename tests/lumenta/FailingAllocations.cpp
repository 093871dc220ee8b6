/*
 * Replaces the program's global operator new and delete so that one allocation size can be
 * refused: the constructor arms that size, operator new throws std::bad_alloc and counts each
 * matching request, and the destructor disarms it.
 */
#include "FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The size refused, 0 for none.
std::atomic<std::size_t> failingBytes{0};
std::atomic<int> refusedCount{0};

}  // namespace

void* operator new(std::size_t bytes)
{
    // The zero test keeps a zero-byte request from matching the disarmed value 0.
    if (bytes != 0 && bytes == failingBytes.load(std::memory_order_relaxed)) {
        refusedCount.fetch_add(1, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    // A zero-byte request asks malloc for one byte, since new must not return null.
    if (void* memory = std::malloc(bytes != 0 ? bytes : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace lumentatest {

FailingAllocations::FailingAllocations(std::size_t bytes)
{
    // Resetting before arming leaves refused() counting only this instance's refusals.
    refusedCount = 0;
    failingBytes = bytes;
}

FailingAllocations::~FailingAllocations()
{
    failingBytes = 0;
}

int FailingAllocations::refused() const
{
    return refusedCount.load();
}

}  // namespace lumentatest
