// Playback of a match whose players leave and join: one bot per seat, each
// following whoever sits in its seat, and the user's car moving from seat to
// seat. A capture made by hand in a scripted match, and a replay converted
// from its file in the emulator's own match.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "emulator/viewer/replay_sources.h"
#include "tests/capture/replay_plan.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/corpus.h"

using testing::ElementsAre;

namespace seatswap::test {
namespace {

// Ann, Cid throughout. Bob leaves at step 120 and Eve takes his seat at 150.
// Fay joins team 1 at 200 while Dee is still on until 209: a seat more.
struct Stint {
    int from;
    int to;  // last step on the field
};
const std::vector<Stint> Stints{{0, 299}, {0, 119}, {0, 299}, {0, 209}, {150, 299}, {200, 299}};
constexpr int Ann = 0, Bob = 1, Cid = 2, Dee = 3, Eve = 4, Fay = 5;
// The driver each seat shows at a step: the one in it, else who last sat in it, else who first will.
int SeatDriver(int seat, int step) {
    switch (seat) {
        case 0: return Ann;
        case 1: return step < 150 ? Bob : Eve;
        case 2: return Cid;
        case 3: return Dee;
        default: return Fay;
    }
}

class SeatPlaybackTest : public PlaybackTest {
protected:
    void SetUp() override {
        LoadCapture({.steps = 300,
                     .names = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"},
                     .teams = {0, 0, 1, 1, 0, 1},
                     .bodies = {21, 22, 23, 24, 25, 26}});
        for (int s = 0; s < 300; ++s)
            for (int d = 0; d < 6; ++d)
                if (s < Stints[static_cast<std::size_t>(d)].from || s > Stints[static_cast<std::size_t>(d)].to)
                    plugin().carFrames[static_cast<std::size_t>(s * 6 + d)] = PlaceholderCarFrame();
    }

    // Runs to just before `step` is applied.
    void RunTo(int step) { host->steps(step - plugin().currentStep); }

    // The HUD's player name in the next rendered frame.
    std::string HudName() {
        host->renderFrame();
        const auto& calls = host->canvasCalls();
        const std::vector<std::string> names{"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
        for (const auto& call : calls)
            if (const auto* text = std::get_if<emu::DrawString>(&call))
                if (std::find(names.begin(), names.end(), text->text) != names.end()) return text->text;
        return "";
    }
};

TEST_F(SeatPlaybackTest, OneBotPerSeatNamedAndBuiltAsItsFirstDriver) {
    EnterMatch();
    host.forgetTranscript();
    host->console("takeOver_botSpawn 1");

    std::vector<std::string> names;
    std::vector<int> bodies;
    for (const auto& car : match->cars) {
        names.push_back(car.ownerName);
        bodies.push_back(car.loadoutBody);
    }
    EXPECT_THAT(names, ElementsAre("User", "Ann", "Bob", "Cid", "Dee", "Fay"));
    EXPECT_THAT(bodies, ElementsAre(23, 21, 22, 23, 24, 26));
    EXPECT_THAT(host.pluginLog(), ElementsAre("5", "Ann", "Bob", "Cid", "Dee", "Fay"));
    EXPECT_THAT(plugin().seats.driverSeats, ElementsAre(0, 1, 2, 3, 1, 4));

    plugin().AssignTeams();
    EXPECT_EQ(match->pri(5).team, 1) << "Fay's seat plays for team 1";
    EXPECT_EQ(match->pri(2).team, 0) << "Bob's seat, Eve's later, plays for team 0";
    EXPECT_EQ(match->pri(0).team, 0) << "the user starts in Ann's seat";
}

TEST_F(SeatPlaybackTest, EverySeatsBotPlaysWhoeverSitsInItAndAnEmptySeatIsParked) {
    StartPlayback();
    ASSERT_EQ(plugin().spectatedCar, 0);
    for (int step = 0; step < 292; ++step) {
        for (auto& car : match->cars) car.body = {};
        host->steps(1);
        ASSERT_EQ(plugin().currentStep, step + 1);
        ASSERT_TRUE(BodyAt(UserCar().body, Record(step, Ann))) << step;
        for (int seat = 1; seat < 5; ++seat) {
            const CarFrame& record = Record(step, SeatDriver(seat, step));
            ASSERT_TRUE(BodyAt(match->car(seat + 1).body, record)) << "seat " << seat << " at step " << step;
            // Between Bob's leaving and Eve's joining, and before Fay comes, the seat is empty.
            const bool empty = (seat == 1 && step >= 120 && step < 150) || (seat == 3 && step > 209) ||
                               (seat == 4 && step < 200);
            ASSERT_EQ(!record.valid, empty) << "seat " << seat << " at step " << step;
            if (empty) {
                ASSERT_EQ(match->car(seat + 1).body.location, (Vector{0, 0, 2200}));
            }
        }
    }
}

// The HUD names the seat's driver; while the seat is empty, who last sat in it or who first will.
TEST_F(SeatPlaybackTest, TheHudNamesWhoSitsInTheSpectatedSeat) {
    StartPlayback();
    struct Shown {
        int seat;
        int step;
        const char* name;
    };
    for (const Shown& shown : {Shown{0, 10, "Ann"}, Shown{1, 10, "Bob"}, Shown{1, 130, "Bob"}, Shown{1, 160, "Eve"},
                               Shown{4, 10, "Fay"}, Shown{3, 250, "Dee"}}) {
        plugin().spectatedCar = shown.seat;
        plugin().currentStep = shown.step;
        EXPECT_EQ(HudName(), shown.name) << "seat " << shown.seat << " at step " << shown.step;
    }
}

TEST_F(SeatPlaybackTest, SwitchingCyclesTheSeats) {
    StartPlayback();
    RunTo(205);  // every seat has a driver
    std::vector<int> seats;
    for (int i = 0; i < 5; ++i) {
        host->console("takeOver_switchPlayer 1");
        seats.push_back(plugin().spectatedCar);
    }
    EXPECT_THAT(seats, ElementsAre(1, 2, 3, 4, 0));

    host.forgetTranscript();
    host->console("takeOver_switchBack 1");
    EXPECT_EQ(plugin().spectatedCar, 4);
    EXPECT_EQ(host.pluginLines().size(), 4u) << "one switch less than there are seats";
    EXPECT_TRUE(match->car(5).hidden);
    EXPECT_EQ(match->pri(0).team, 1);
}

TEST_F(SeatPlaybackTest, SwitchingFromAnEmptySeatPassesOverIt) {
    StartPlayback();
    RunTo(130);
    plugin().spectatedCar = 1;  // Bob has left, Eve not yet come
    host->console("takeOver_switchPlayer 1");
    EXPECT_EQ(plugin().spectatedCar, 3);
}

TEST_F(SeatPlaybackTest, TakingOverTakesTheSeatFromWhoeverSitsInIt) {
    StartPlayback();
    RunTo(160);
    host->console("takeOver_switchPlayer 1");
    ASSERT_EQ(plugin().spectatedCar, 1);
    host->steps(1);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(160, Eve)));

    host->console("takeOver_takeOver 1");
    host->console("takeOver_pause 0");
    host->steps(1);
    UserCar().body = {};
    match->userInput.Throttle = 1.0f;
    host->steps(1);
    EXPECT_EQ(UserCar().body.location.X, ScriptedMatch::DriveSpeed) << "the user drives";
    EXPECT_EQ(match->car(2).body.location, (Vector{0, 0, 5000})) << "the seat's bot is parked";
    EXPECT_TRUE(BodyAt(match->car(5).body, Record(plugin().currentStep - 1, Fay)));

    host->console("takeOver_takeOver 0");
    host->steps(1);
    EXPECT_TRUE(BodyAt(UserCar().body, Record(161, Eve))) << "handed back at the moment of the take-over";
}

// The whole road from a replay file: the match opens with the user's car and a bot per seat.
TEST(SeatConversionTest, AReplayConvertedFromItsFileOpensAMatchWithABotPerSeat) {
    SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    ReplayPlan plan;
    plan.frames = 400;
    plan.cars = {{.name = "Ann", .team = 0},
                 {.name = "Bob", .team = 0, .toFrame = 150},
                 {.name = "Cid", .team = 1, .toFrame = 220},
                 {.name = "Eve", .team = 0, .fromFrame = 200},
                 {.name = "Fay", .team = 1, .fromFrame = 250, .toFrame = 300}};
    const auto recording = Record(plan);
    host->openRecording(recording, emu::ComposedFileExporter(*recording));
    host->console("takeOver_convertFromFile 1");
    host->console("takeOver_resolution 20");
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1")) << testing::PrintToString(host->errors());
    ASSERT_THAT(host.pluginLog(), testing::Contains(testing::StartsWith("converted from the replay file: ")));

    Seatswap& plugin = host.seatswap();
    ASSERT_EQ(plugin.carCount, 5);
    std::vector<std::string> names;
    for (const auto& car : host->match()->cars) names.push_back(car.ownerName);
    ASSERT_EQ(names.size(), 4u) << "the user's car and three seats: Ann's, Bob's then Eve's, Cid's then Fay's";
    EXPECT_THAT(std::vector<std::string>(names.begin() + 1, names.end()),
                testing::UnorderedElementsAre("Ann", "Bob", "Cid"));

    // Each bot where the driver in its seat stands.
    for (int i = 0; i < 400; ++i) {
        host->steps(1);
        const int step = plugin.currentStep - 1;
        if (step < 0) continue;  // the end reached: nothing applied
        for (int seat = 0; seat < plugin.seats.SeatCount(); ++seat) {
            if (seat == plugin.spectatedCar) continue;
            const int driver = plugin.seats.DriverAt(step, seat);
            const CarFrame& record = plugin.carFrames.at(plugin.CarFrameIndex(step, driver));
            ASSERT_TRUE(BodyAt(host->match()->cars.at(static_cast<std::size_t>(seat + 1)).body, record))
                << "seat " << seat << " at step " << step;
        }
    }
}

// The viewer's capture gets seats too. Its header holds the cars shown when it
// starts, here both Bob and Eve, who took his place; captured only around the
// keyframes, the capture never has the two on the field together.
TEST(SeatConversionTest, AViewerCaptureOfKeyframeWindowsSeatsDriversWhoNeverMeetInThem) {
    SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    ReplayPlan plan;
    plan.frames = 2400;
    plan.keyframes = {600, 1800};
    plan.cars = {{.name = "Ann", .team = 0},
                 {.name = "Bob", .team = 0, .toFrame = 1200},
                 {.name = "Cid", .team = 1},
                 {.name = "Eve", .team = 0, .fromFrame = 1000}};
    OpenReplay(*host, plan);
    host->console("takeOver_convertKeyframes 1");
    host->console("takeOver_timeBeforKeyframe 5");
    host->console("takeOver_timeAfterKeyframe 5");
    host->viewer()->skipToFrame(1100);
    host->steps(1);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil("takeOver_controllGame", "1", 60000)) << testing::PrintToString(host->errors());

    const Seatswap& plugin = host.seatswap();
    ASSERT_EQ(plugin.carNames, (std::vector<std::string>{"Ann", "Bob", "Cid", "Eve"}));
    EXPECT_THAT(plugin.seats.driverSeats, ElementsAre(0, 1, 2, 1));
    std::vector<std::string> names;
    for (const auto& car : host->match()->cars) names.push_back(car.ownerName);
    EXPECT_EQ(names.size(), 4u) << "the user's car and three seats";
}

}  // namespace
}  // namespace seatswap::test

namespace seatswap::test {
namespace {

// Real replays, converted from their files. A seat's drivers are never on the
// field together, and a team has at least a seat per car it had on the field
// at once. It has more where a player came on while a teammate's car was off
// the field for a moment (demolished) and the two meet later, but never more
// than its players whose first-to-last stretches overlap at once.
TEST(SeatCorpusTest, EveryRealReplaysTeamsHaveTheSeatsTheirCarsOnTheFieldNeed) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    int converted = 0;
    for (const ListedReplay& file : ListedGoodReplays()) {
        SCOPED_TRACE(file.name);
        SeatswapHost host;
        ASSERT_TRUE(host.loadSeatswap());
        if (!host->openReplayFile(file.path)) continue;
        host->console("takeOver_convertFromFile 1");
        host->console("takeOver_replaySave 1");
        if (host->cvar("takeOver_replaySave") != "0") continue;  // not convertible from its file
        const Seatswap& plugin = host.seatswap();
        if (plugin.carCount == 0) continue;
        ++converted;

        const SeatTable table = MakeSeatTable(std::span<const CarFrame>(plugin.carFrames.data(), plugin.carFrames.size()),
                                              plugin.carCount, plugin.captureCount, plugin.carTeams);
        const auto drivers = static_cast<std::size_t>(plugin.carCount);
        const auto steps = static_cast<std::size_t>(plugin.captureCount);
        const auto onField = [&](std::size_t s, std::size_t d) { return plugin.carFrames[s * drivers + d].valid; };
        ASSERT_EQ(table.driverSeats.size(), drivers);
        const auto teamOfSeat = [&](std::int32_t seat) {
            return plugin.carTeams[static_cast<std::size_t>(table.firstDrivers[static_cast<std::size_t>(seat)])];
        };

        // A seat's drivers: of its team, one on the field at a time.
        std::vector<std::size_t> first(drivers, steps), last(drivers, 0);
        for (std::size_t d = 0; d < drivers; ++d) {
            const std::int32_t seat = table.driverSeats[d];
            ASSERT_TRUE(seat >= 0 && seat < table.SeatCount());
            EXPECT_EQ(plugin.carTeams[d], teamOfSeat(seat)) << plugin.carNames[d];
            for (std::size_t s = 0; s < steps; ++s)
                if (onField(s, d)) {
                    first[d] = std::min(first[d], s);
                    last[d] = s;
                }
        }
        std::map<std::int32_t, int> mostOnField, mostStints, seats;
        for (std::int32_t seat = 0; seat < table.SeatCount(); ++seat) ++seats[teamOfSeat(seat)];
        for (std::size_t s = 0; s < steps; ++s) {
            std::vector<int> inSeat(static_cast<std::size_t>(table.SeatCount()), 0);
            std::map<std::int32_t, int> onFieldNow, stintsNow;
            for (std::size_t d = 0; d < drivers; ++d) {
                if (onField(s, d)) {
                    ++inSeat[static_cast<std::size_t>(table.driverSeats[d])];
                    ++onFieldNow[plugin.carTeams[d]];
                }
                if (first[d] <= s && s <= last[d]) ++stintsNow[plugin.carTeams[d]];
            }
            for (std::size_t seat = 0; seat < inSeat.size(); ++seat)
                ASSERT_LE(inSeat[seat], 1) << "seat " << seat << " at step " << s;
            for (const auto& [team, cars] : onFieldNow) mostOnField[team] = std::max(mostOnField[team], cars);
            for (const auto& [team, cars] : stintsNow) mostStints[team] = std::max(mostStints[team], cars);
        }
        for (const auto& [team, count] : seats) {
            EXPECT_GE(count, mostOnField[team]) << "team " << team;
            EXPECT_LE(count, mostStints[team]) << "team " << team;
        }
    }
    if (converted == 0) GTEST_SKIP() << "no listed replay converts from its file";
}

}  // namespace
}  // namespace seatswap::test
