// A captured step appends records and nothing more: no names built, no
// buffers made (the series grow now and then, by realloc). Counted here with a
// replaced operator new (its own program, so no other test counts with it).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_host.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(CaptureAllocationTest, ACapturedStepAllocatesNothingBeyondTheSeriesGrowing) {
    seatswap::test::SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    seatswap::test::ReplayPlan plan;
    plan.frames = 3000;
    plan.keyframes = {1000, 2000};
    // Short names: the host's copy of an owner name then needs no buffer either.
    plan.cars = {{"Ann", 23, 0}, {"Bob", 23, 0}, {"Cy", 23, 1}, {"Di", 23, 1}};
    seatswap::test::OpenReplay(*host, plan);
    // Keyframe windows on, the first one taking in the start: every part of the step runs.
    host->console("takeOver_convertKeyframes 1");
    host->console("takeOver_timeBeforKeyframe 40");
    host->console("takeOver_replaySave 1");
    host->steps(10);
    Seatswap& plugin = host.seatswap();
    const int before = plugin.captureCount;

    // The plugin's handler alone, as the host calls it at each physics step
    // (with a name short enough to need no buffer of its own).
    constexpr int Steps = 1000;
    allocations = 0;
    for (int i = 0; i < Steps; ++i) {
        host->game()->step(replay::viewing::PhysicsStepSeconds);
        counting = true;
        plugin.SaveFrame("step");
        counting = false;
    }

    ASSERT_EQ(plugin.captureCount, before + Steps);
    // The three series grow through realloc, never through operator new: nothing at all here.
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
