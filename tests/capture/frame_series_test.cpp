// The capture's series: records survive every growth, a new capture reuses
// the memory, copies are independent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "capture/frame_series.h"
#include "capture/frames.h"

namespace {

// `CarNumbered` builds a record whose `location.X` and `ballTouches` both equal n, and
// `HoldsNumbered` checks that index i holds record i for every i. Together they show whether
// records kept their order and values through growth, copying, moving and clearing. The first test
// grows a series to a large size, fills it exactly to capacity, and then appends one of its own
// elements, so that the new element is read from the block the growth replaces. It then checks
// that `clear` keeps both the capacity and the data pointer. The other tests cover copies,
// assignment, moves, `resize` and the bounds check in `at`.
CarFrame CarNumbered(int n) {
    CarFrame car;
    car.location = Vector{static_cast<float>(n), 0, 17};
    car.ballTouches = n;
    car.valid = true;
    return car;
}

// The size is checked first so that indexing never runs past the end; both fields are compared, so
// a record that landed at the wrong index fails.
bool HoldsNumbered(const FrameSeries<CarFrame>& series, int count) {
    if (series.size() != static_cast<std::size_t>(count)) return false;
    for (int n = 0; n < count; ++n)
        if (series[static_cast<std::size_t>(n)].ballTouches != n || series[static_cast<std::size_t>(n)].location.X != n)
            return false;
    return true;
}

TEST(FrameSeriesTest, RecordsSurviveEveryGrowthAndANewCaptureReusesTheMemory) {
    FrameSeries<CarFrame> series;
    EXPECT_TRUE(series.empty());
    constexpr int Count = 200000;  // past the size at which the C library maps blocks of their own
    for (int n = 0; n < Count; ++n) series.push_back(CarNumbered(n));
    EXPECT_TRUE(HoldsNumbered(series, Count));
    EXPECT_GE(series.capacity(), series.size());

    // A record of the series itself appended just as the series has to move.
    while (series.size() < series.capacity()) series.push_back(CarNumbered(static_cast<int>(series.size())));
    const int full = static_cast<int>(series.size());
    series.push_back(series[0]);
    EXPECT_EQ(series.back().ballTouches, 0);
    EXPECT_EQ(series.back().location.Z, 17);
    EXPECT_TRUE(series.back().valid);
    // The appended copy is renumbered as `full`, so `HoldsNumbered` can check all `full + 1`
    // records in sequence.
    series.back() = CarNumbered(full);
    EXPECT_TRUE(HoldsNumbered(series, full + 1));

    const std::size_t capacity = series.capacity();
    const CarFrame* memory = series.data();
    // After clearing, the first `push_back` must reuse the same block, with the same capacity and
    // the same address, so a new capture allocates nothing.
    series.clear();
    EXPECT_TRUE(series.empty());
    series.push_back(CarNumbered(0));
    EXPECT_EQ(series.capacity(), capacity);
    EXPECT_EQ(series.data(), memory);
    EXPECT_TRUE(HoldsNumbered(series, 1));
}

TEST(FrameSeriesTest, CopiesAreIndependentAndAMoveLeavesTheSourceEmpty) {
    FrameSeries<CarFrame> original;
    for (int n = 0; n < 40; ++n) original.push_back(CarNumbered(n));

    FrameSeries<CarFrame> copy = original;
    // Changing and growing the copy must leave all 40 of the original's records untouched.
    copy[3].ballTouches = 99;
    copy.push_back(CarNumbered(40));
    EXPECT_TRUE(HoldsNumbered(original, 40));

    FrameSeries<CarFrame> assigned;
    assigned.push_back(CarNumbered(7));
    // Assignment replaces the target's single earlier record with all 40 of the source's.
    assigned = original;
    EXPECT_TRUE(HoldsNumbered(assigned, 40));

    FrameSeries<CarFrame> moved = std::move(original);
    EXPECT_TRUE(HoldsNumbered(moved, 40));
    EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    // The moved-from series is still usable and simply starts again from empty.
    original.push_back(CarNumbered(0));
    EXPECT_TRUE(HoldsNumbered(original, 1));
}

TEST(FrameSeriesTest, ResizeAddsDefaultRecordsAndAtRefusesAnIndexBeyondTheSeries) {
    FrameSeries<CarFrame> series;
    series.push_back(CarNumbered(0));
    // Growing the series fills the new slots with default records, which are not valid and have 0
    // touches, and keeps the existing first record.
    series.resize(5);
    ASSERT_EQ(series.size(), 5u);
    EXPECT_TRUE(series[0].valid);
    EXPECT_FALSE(series.at(4).valid);
    EXPECT_EQ(series.at(4).ballTouches, 0);
    // `at` checks the index against the size, not the capacity: after `resize(2)`, index 2 throws
    // even though room for 5 was already allocated.
    EXPECT_THROW(series.at(5), std::out_of_range);
    series.resize(2);
    EXPECT_EQ(series.size(), 2u);
    EXPECT_THROW(series.at(2), std::out_of_range);
}

}  // namespace
