#pragma once
// Every heap allocation of the benchmark program is counted here (the C
// allocator's functions are replaced for the whole process, so operator new,
// malloc and realloc all pass through): how many, how many bytes, and the most
// held at once since the last mark.

#include <cstdint>

namespace bench {

struct HeapCounts {
    std::uint64_t allocations = 0;  // allocations and reallocations since the start
    std::uint64_t bytes = 0;        // bytes they asked for (usable size)
    std::int64_t held = 0;          // bytes held now
    std::int64_t peak = 0;          // most bytes held at once since MarkHeapPeak
};

HeapCounts Heap();
// Starts a new peak from what is held now.
void MarkHeapPeak();

// Allocations and peak over a stretch of code, relative to its start.
class HeapWatch {
public:
    HeapWatch() {
        MarkHeapPeak();
        start_ = Heap();
    }
    std::uint64_t allocations() const { return Heap().allocations - start_.allocations; }
    // The most held at once beyond what was held at the start.
    std::int64_t peakExtraBytes() const { return Heap().peak - start_.held; }

private:
    HeapCounts start_;
};

}  // namespace bench
