// The benchmark program's own C allocator functions. They stand in front of
// the C library's (the program's definitions win over libc's for every module
// of the process, the plugin included) and count what passes through, so
// operator new, std::malloc and realloc growth are all seen. Sizes are the
// allocator's usable sizes, so what is freed is exactly what was counted.

#include "bench/allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

// The C library's own entry points, behind the public names replaced here.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> bytes{0};
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void Hold(std::int64_t change) {
    const std::int64_t now = held.fetch_add(change, std::memory_order_relaxed) + change;
    // The benchmarks run on one thread: a plain compare-and-store is enough for the peak.
    if (now > peak.load(std::memory_order_relaxed)) peak.store(now, std::memory_order_relaxed);
}

void* Counted(void* memory) {
    if (memory == nullptr) return nullptr;
    const auto size = static_cast<std::int64_t>(malloc_usable_size(memory));
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    Hold(size);
    return memory;
}

}  // namespace

namespace bench {

HeapCounts Heap() {
    return {allocations.load(std::memory_order_relaxed), bytes.load(std::memory_order_relaxed),
            held.load(std::memory_order_relaxed), peak.load(std::memory_order_relaxed)};
}

void MarkHeapPeak() { peak.store(held.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace bench

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* memory = memalign(alignment, size);
    if (memory == nullptr) return ENOMEM;
    *result = memory;
    return 0;
}

void free(void* memory) {
    if (memory == nullptr) return;
    held.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    __libc_free(memory);
}

// A growth counts as one allocation of the new size (what a vector's doubling
// would make), and the memory held changes by the difference.
void* realloc(void* memory, std::size_t size) {
    if (memory == nullptr) return malloc(size);
    if (size == 0) {
        free(memory);
        return nullptr;
    }
    const auto before = static_cast<std::int64_t>(malloc_usable_size(memory));
    void* moved = __libc_realloc(memory, size);
    if (moved == nullptr) return nullptr;
    const auto after = static_cast<std::int64_t>(malloc_usable_size(moved));
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(static_cast<std::uint64_t>(after), std::memory_order_relaxed);
    Hold(after - before);
    return moved;
}

}  // extern "C"
