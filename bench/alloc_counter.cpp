#include "bench/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Heap allocations made through operator new since the start.
std::atomic<uint64_t> allocations { 0 };

} // namespace

uint64_t bench_allocations()
{
    return allocations.load();
}

// The replaced operators pair malloc with free; GCC cannot see that once it inlines them into the library's callers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size)
{
    ++allocations;
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
