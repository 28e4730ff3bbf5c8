// The seat rule on small rosters drawn as rows: one row per driver, one
// character per captured step, '#' where the driver is on the field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/seat_table.h"

using testing::ElementsAreArray;

namespace seatswap::test {
namespace {

struct SeatCase {
    const char* name;
    std::vector<std::string> onField;  // driver A, B, C … in the store's car order
    std::vector<std::int32_t> teams;
    std::vector<std::int32_t> seats;  // the seat of each driver
    // Who each seat shows, a letter per step: its driver, else the last who sat, else the first who will.
    std::vector<std::string> shown;
    int steps = -1;  // the steps the playback uses; every step of the rows when negative
};

std::vector<CarFrame> StoreOf(const std::vector<std::string>& onField) {
    const std::size_t steps = onField.empty() ? 0 : onField.front().size();
    std::vector<CarFrame> records(steps * onField.size());
    for (std::size_t d = 0; d < onField.size(); ++d)
        for (std::size_t s = 0; s < steps; ++s) records[s * onField.size() + d].valid = onField[d][s] == '#';
    return records;
}

std::vector<std::string> ShownBy(const SeatTable& table) {
    std::vector<std::string> shown(static_cast<std::size_t>(table.SeatCount()));
    for (std::int32_t s = 0; s < table.StepCount(); ++s)
        for (std::int32_t seat = 0; seat < table.SeatCount(); ++seat)
            shown[static_cast<std::size_t>(seat)] += static_cast<char>('A' + table.DriverAt(s, seat));
    return shown;
}

class SeatRule : public testing::TestWithParam<SeatCase> {};

TEST_P(SeatRule, GivesEachDriverItsSeat) {
    const SeatCase& c = GetParam();
    const std::vector<CarFrame> store = StoreOf(c.onField);
    const int rowSteps = c.onField.empty() ? 0 : static_cast<int>(c.onField.front().size());
    const SeatTable table = MakeSeatTable(store, static_cast<std::int32_t>(c.onField.size()),
                                          c.steps < 0 ? rowSteps : c.steps, c.teams);

    EXPECT_THAT(table.driverSeats, ElementsAreArray(c.seats));
    EXPECT_THAT(ShownBy(table), ElementsAreArray(c.shown));
    for (std::int32_t seat = 0; seat < table.SeatCount(); ++seat) {
        const std::int32_t first = table.firstDrivers[static_cast<std::size_t>(seat)];
        EXPECT_EQ(table.driverSeats[static_cast<std::size_t>(first)], seat) << "seat " << seat << "'s first driver";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rosters, SeatRule,
    testing::Values(
        SeatCase{"EveryDriverThroughoutHasASeatOfItsOwn", {"####", "####", "####"}, {0, 1, 1}, {0, 1, 2},
                 {"AAAA", "BBBB", "CCCC"}},
        SeatCase{"AJoinerTakesTheSeatOfTheLeaverBeforeIt", {"##..", "..##"}, {0, 0}, {0, 0}, {"AABB"}},
        SeatCase{"AnEmptySeatShowsWhoLastSatInItAndBeforeThatWhoWillFirst", {".#...", "....#"}, {0, 0}, {0, 0},
                 {"AAAAB"}},
        SeatCase{"AHandoverWithBothOnTheFieldForAStepTakesASeatMore", {"###.", "..##"}, {0, 0}, {0, 1},
                 {"AAAA", "BBBB"}},
        // The team briefly has three cars: three seats, and the late joiner takes the first that is free.
        SeatCase{"ATeamHasAsManySeatsAsItHadCarsAtOnce",
                 {"####....", "###.....", "..######", "....####"},
                 {0, 0, 0, 0},
                 {0, 1, 2, 0},
                 {"AAAADDDD", "BBBBBBBB", "CCCCCCCC"}},
        SeatCase{"TeamsNeverShareASeat", {"##..", "..##"}, {0, 1}, {0, 1}, {"AAAA", "BBBB"}},
        SeatCase{"SeatsGoInTheOrderOfFirstAppearance", {"..##", "####", ".###"}, {0, 1, 1}, {2, 0, 1},
                 {"BBBB", "CCCC", "AAAA"}},
        SeatCase{"DriversNeverOnTheFieldComeLastAndMakeASeatOnlyForATeamWithout",
                 {"....", "##..", "...."},
                 {0, 0, 1},
                 {0, 0, 1},
                 {"BBBB", "CCCC"}},
        // B is on the field only after the steps the playback uses: it never meets A.
        SeatCase{"OnlyThePlaybacksStepsCount", {"####", "..##"}, {0, 0}, {0, 0}, {"AA"}, 2},
        SeatCase{"NoDriversNoSeats", {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A store that holds fewer steps than asked for: only those it holds count.
TEST(SeatTable, ReadsNoStepTheStoreDoesNotHold) {
    const std::vector<CarFrame> store = StoreOf({"###", "###"});
    const SeatTable table = MakeSeatTable(store, 2, 50, std::vector<std::int32_t>{0, 0});
    EXPECT_EQ(table.StepCount(), 3);
    EXPECT_THAT(table.driverSeats, ElementsAreArray({0, 1}));
}

}  // namespace
}  // namespace seatswap::test
