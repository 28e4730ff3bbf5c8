// The replaced global operator new and delete. Sizes are the allocator's
// usable sizes, so what is freed is exactly what was counted when allocated.

#include "bench/allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operators pair malloc with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> bytes{0};
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void* Counted(void* memory) {
    if (memory == nullptr) return nullptr;
    const auto size = static_cast<std::int64_t>(malloc_usable_size(memory));
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    const std::int64_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    // The benchmarks run on one thread: a plain compare-and-store is enough for the peak.
    if (now > peak.load(std::memory_order_relaxed)) peak.store(now, std::memory_order_relaxed);
    return memory;
}

void Release(void* memory) noexcept {
    if (memory == nullptr) return;
    held.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    std::free(memory);
}

void* Allocate(std::size_t size) { return Counted(std::malloc(size == 0 ? 1 : size)); }

}  // namespace

namespace bench {

HeapCounts Heap() {
    return {allocations.load(std::memory_order_relaxed), bytes.load(std::memory_order_relaxed),
            held.load(std::memory_order_relaxed), peak.load(std::memory_order_relaxed)};
}

void MarkHeapPeak() { peak.store(held.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace bench

void* operator new(std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Release(memory); }
