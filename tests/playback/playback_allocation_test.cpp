// PlayStep runs at every physics step: once playing, it must not touch the heap.
// Its own program, because it counts every allocation of the process.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/playback/playback_fixture.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The replaced operators pair malloc with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace seatswap::test {
namespace {

class PlayStepAllocationTest : public PlaybackTest {
protected:
    // Allocations made by `steps` direct calls of PlayStep, as the host makes them.
    long AllocationsOver(int steps) {
        const long before = allocations;
        for (int i = 0; i < steps; ++i) plugin().PlayStep(std::string());
        return allocations - before;
    }
};

TEST_F(PlayStepAllocationTest, WatchingPausedHeldAndDrivingAllocateNothing) {
    LoadCapture({.steps = 400});
    StartPlayback();
    host->steps(10);

    EXPECT_EQ(AllocationsOver(100), 0) << "watching";
    host->console("takeOver_pause 1");
    EXPECT_EQ(AllocationsOver(50), 0) << "paused";
    host->console("takeOver_pause 0");
    host->console("takeOver_takeOver 1");
    EXPECT_EQ(AllocationsOver(50), 0) << "held";
    host->console("takeOver_pause 0");
    host->console("takeOver_limitedBoost 0");
    EXPECT_EQ(AllocationsOver(100), 0) << "driving";
    match->pri(0).ballTouches += 1;
    EXPECT_EQ(AllocationsOver(50), 0) << "driving with the ball released";
    EXPECT_FALSE(plugin().forceBall);
}

// Bob leaves and Cid takes his seat: the steps across the handover allocate nothing either.
TEST_F(PlayStepAllocationTest, SeatsChangingDriversAllocateNothing) {
    LoadCapture({.steps = 400, .names = {"Ann", "Bob", "Cid"}, .teams = {0, 1, 1}, .bodies = {23, 23, 23}});
    for (int s = 0; s < 400; ++s)
        plugin().carFrames[static_cast<std::size_t>(s * 3 + (s < 150 ? 2 : 1))] = PlaceholderCarFrame();
    StartPlayback();
    ASSERT_EQ(plugin().seats.SeatCount(), 2);
    host->steps(10);
    EXPECT_EQ(AllocationsOver(380), 0);
}

}  // namespace
}  // namespace seatswap::test
