/*
 * Checks the replay generator: the same scenario and seed must give bit-identical recordings, and
 * the default and example scenarios must yield the expected map, teams, goals, kickoffs, clock,
 * arrivals and departures, ball gaps, boost and keyframes. Two fixtures each generate one
 * recording for their whole suite in SetUpTestSuite and free it in TearDownTestSuite, so their
 * tests only read it. Helpers compare recordings field by field and find kickoff starts and cars
 * by actor id.
 */
#include "emulator/recording/recording_generator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "emulator/physics/arena.h"

namespace emu {
namespace {

using ::testing::ElementsAre;

const std::string ExampleFile = std::string(SEATSWAP_SOURCE_DIR) + "/scripts/scenarios/example.json";

// Compares raw bytes, so a match means identical bits, which is what determinism asks for; -0 and
// 0 count as different here.
bool sameBody(const RigidBodyState& a, const RigidBodyState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares header fields and counts first, then goals in order, then each frame and each car
// sample in order, returning false at the first difference.
bool sameRecording(const Recording& a, const Recording& b) {
    if (a.fps != b.fps || a.mapName != b.mapName || a.playlistId != b.playlistId ||
        a.userKeyframes != b.userKeyframes || a.frameCount() != b.frameCount() || a.cars.size() != b.cars.size() ||
        a.goals.size() != b.goals.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.goals.size(); ++i) {
        if (a.goals[i].frame != b.goals[i].frame || a.goals[i].team != b.goals[i].team ||
            a.goals[i].scorerName != b.goals[i].scorerName) {
            return false;
        }
    }
    for (std::size_t k = 0; k < a.frames.size(); ++k) {
        const RecordedFrame& x = a.frames[k];
        const RecordedFrame& y = b.frames[k];
        if (x.time != y.time || x.team0Score != y.team0Score || x.team1Score != y.team1Score ||
            x.secondsRemaining != y.secondsRemaining || x.roundCountdown != y.roundCountdown ||
            x.ball.has_value() != y.ball.has_value() || (x.ball && !sameBody(*x.ball, *y.ball)) ||
            x.cars.size() != y.cars.size()) {
            return false;
        }
        for (std::size_t c = 0; c < x.cars.size(); ++c) {
            const CarSample& p = x.cars[c];
            const CarSample& q = y.cars[c];
            if (p.actorId != q.actorId || !sameBody(p.body, q.body) || p.steer != q.steer ||
                p.throttle != q.throttle || p.handbrake != q.handbrake || p.boostAmount != q.boostAmount ||
                p.hasBoostComponent != q.hasBoostComponent || p.ballTouches != q.ballTouches) {
                return false;
            }
        }
    }
    return true;
}

// Frame index to seconds, e.g. frame 45 at 30 fps is 1.5 s.
double secondsOf(const Recording& rec, int frame) { return static_cast<double>(frame) / rec.fps; }

const CarSample* findCar(const RecordedFrame& f, int actorId) {
    for (const CarSample& c : f.cars)
        if (c.actorId == actorId) return &c;
    return nullptr;
}

// The frames at which a kickoff countdown starts (countdown 3 after anything else).
std::vector<int> kickoffFrames(const Recording& rec) {
    std::vector<int> starts;
    for (int k = 0; k < rec.frameCount(); ++k) {
        const int now = rec.frames[static_cast<std::size_t>(k)].roundCountdown;
        // A start is a frame showing 3 whose predecessor does not, so countdowns 0, 3, 3, 2 give a
        // start at index 1 only; frame 0 counts when it shows 3.
        if (now == 3 && (k == 0 || rec.frames[static_cast<std::size_t>(k - 1)].roundCountdown != 3)) starts.push_back(k);
    }
    return starts;
}

class DefaultReplay : public ::testing::Test {
protected:
    // Generated once per suite with seed 1 and shared by every DefaultReplay test, so no test may
    // change it.
    static void SetUpTestSuite() { rec = new Recording(generateRecording(defaultScenario(), 1)); }
    static void TearDownTestSuite() { delete rec; }
    static Recording* rec;
};
Recording* DefaultReplay::rec = nullptr;

// Determinism

TEST(RecordingGenerator, TheSameSeedAndScenarioGiveTheSameRecording) {
    const Scenario scenario = loadScenario(ExampleFile);
    const Recording a = generateRecording(scenario, 42);
    const Recording b = generateRecording(scenario, 42);
    const Recording other = generateRecording(scenario, 43);
    // Seed 43 must change something, so the seed really reaches the generation.
    EXPECT_TRUE(sameRecording(a, b));
    EXPECT_FALSE(sameRecording(a, other));
}

// The default scenario

TEST_F(DefaultReplay, IsTwoAgainstTwoOnStadiumForNinetySeconds) {
    EXPECT_EQ(rec->mapName, "Stadium_P");
    EXPECT_EQ(rec->playlistId, 11);
    EXPECT_EQ(rec->fps, 30);
    // 90 s at 30 fps is 2700 frames, and frame 30 lies at 1.0 s.
    EXPECT_EQ(rec->frameCount(), 2700);
    ASSERT_EQ(rec->cars.size(), 4u);
    EXPECT_EQ(std::count_if(rec->cars.begin(), rec->cars.end(), [](const RecordedCar& c) { return c.team == 0; }), 2);
    for (const RecordedFrame& f : rec->frames) ASSERT_EQ(f.cars.size(), 4u);
    EXPECT_FLOAT_EQ(rec->frames[30].time, 1.0f);
}

TEST_F(DefaultReplay, EachSideScoresNearItsScheduledTimeAndTheScoreFollows) {
    ASSERT_EQ(rec->goals.size(), 2u);
    const std::vector<ScenarioGoal> scheduled = defaultScenario().goals;
    for (std::size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE("goal " + std::to_string(g));
        EXPECT_EQ(rec->goals[g].team, scheduled[g].team);
        // A goal may come up to 5 s before or 10 s after its scheduled second.
        EXPECT_GE(secondsOf(*rec, rec->goals[g].frame), scheduled[g].at - 5);
        EXPECT_LE(secondsOf(*rec, rec->goals[g].frame), scheduled[g].at + 10);
        EXPECT_FALSE(rec->goals[g].scorerName.empty());
    }
    // The score changes exactly at the goals' frames, and only there.
    std::vector<int> changes;
    for (int k = 1; k < rec->frameCount(); ++k) {
        const RecordedFrame& before = rec->frames[static_cast<std::size_t>(k - 1)];
        const RecordedFrame& now = rec->frames[static_cast<std::size_t>(k)];
        // Records each frame whose score differs from the one before; scores must never fall.
        if (now.team0Score != before.team0Score || now.team1Score != before.team1Score) changes.push_back(k);
        ASSERT_GE(now.team0Score, before.team0Score);
        ASSERT_GE(now.team1Score, before.team1Score);
    }
    EXPECT_THAT(changes, ElementsAre(rec->goals[0].frame, rec->goals[1].frame));
    EXPECT_EQ(rec->frames.back().team0Score, 1);
    EXPECT_EQ(rec->frames.back().team1Score, 1);
}

// At 30 fps these are the frames at 20 s and 70 s.
TEST_F(DefaultReplay, HasTwoUserKeyframes) { EXPECT_THAT(rec->userKeyframes, ElementsAre(600u, 2100u)); }

TEST_F(DefaultReplay, EveryKickoffCountsDownThreeTwoOneWithCarsHeldStill) {
    const std::vector<int> kickoffs = kickoffFrames(*rec);
    ASSERT_EQ(kickoffs.size(), 3u);  // the start and one after each goal
    EXPECT_EQ(kickoffs[0], 0);
    for (const int start : kickoffs) {
        SCOPED_TRACE("kickoff at frame " + std::to_string(start));
        std::vector<int> shown;
        // Looks at 4 s after each start, so every start must lie at least 120 frames before the
        // end; the countdown must step 3, 2, 1 and reach 0 at exactly start + 90.
        for (int k = start; k < start + 4 * rec->fps; ++k) {
            const RecordedFrame& f = rec->frames[static_cast<std::size_t>(k)];
            if (shown.empty() || shown.back() != f.roundCountdown) shown.push_back(f.roundCountdown);
            // Once play starts nothing is held; while counting down, the ball sits at the centre
            // and each car keeps the body it had at the start frame.
            if (f.roundCountdown == 0) continue;
            ASSERT_TRUE(f.ball.has_value());
            EXPECT_FLOAT_EQ(f.ball->location.X, 0);
            EXPECT_FLOAT_EQ(f.ball->location.Y, 0);
            for (std::size_t c = 0; c < f.cars.size(); ++c) {
                EXPECT_TRUE(sameBody(f.cars[c].body, rec->frames[static_cast<std::size_t>(start)].cars[c].body));
            }
        }
        EXPECT_THAT(shown, ElementsAre(3, 2, 1, 0));
        EXPECT_EQ(rec->frames[static_cast<std::size_t>(start + 3 * rec->fps)].roundCountdown, 0);
    }
}

TEST_F(DefaultReplay, TheClockRunsDownFromThreeHundredOnlyDuringPlay) {
    EXPECT_EQ(rec->frames.front().secondsRemaining, 300);
    const int goalFrame = rec->goals[0].frame;
    for (int k = 1; k < rec->frameCount(); ++k) {
        const RecordedFrame& before = rec->frames[static_cast<std::size_t>(k - 1)];
        const RecordedFrame& now = rec->frames[static_cast<std::size_t>(k)];
        ASSERT_LE(now.secondsRemaining, before.secondsRemaining);
        // The clock counts as stopped only when this and the previous frame are both in a
        // countdown or without a ball; elsewhere it may only stay or fall.
        const bool stopped = (now.roundCountdown != 0 || !now.ball) && (before.roundCountdown != 0 || !before.ball);
        if (stopped) {
            ASSERT_EQ(now.secondsRemaining, before.secondsRemaining) << "frame " << k;
        }
    }
    // Play ran from the end of the first countdown (3 s) to the first goal.
    EXPECT_NEAR(rec->frames[static_cast<std::size_t>(goalFrame)].secondsRemaining,
                300 - (secondsOf(*rec, goalFrame) - 3), 1);
}

TEST_F(DefaultReplay, CarsTouchTheBallAndTheBallIsGoneBetweenAGoalAndTheNextKickoff) {
    int touches = 0;
    // Touch counts are summed from the final frame only, so they are treated as running totals per
    // car.
    for (const CarSample& c : rec->frames.back().cars) touches += c.ballTouches;
    EXPECT_GE(touches, 4);
    for (const RecordedGoal& goal : rec->goals) {
        // The ball must be missing for 2 s (60 frames at 30 fps) from each goal frame on.
        for (int k = goal.frame; k < goal.frame + 2 * rec->fps; ++k) {
            ASSERT_FALSE(rec->frames[static_cast<std::size_t>(k)].ball.has_value()) << "frame " << k;
        }
    }
}

TEST_F(DefaultReplay, EverythingStaysInsideTheArenaAndWithinTheSpeedLimits) {
    // Cars and ball may be inside a goal, so the length limit runs to the goal's back; speed gets
    // 0.5 and heights 0.01 of slack for float error.
    const float halfLength = arena::GoalLineY + arena::GoalDepth;
    for (const RecordedFrame& f : rec->frames) {
        for (const CarSample& c : f.cars) {
            const Vector p = c.body.location;
            const Vector v = c.body.velocity;
            ASSERT_LE(std::abs(p.X), arena::SideWallX);
            ASSERT_LE(std::abs(p.Y), halfLength);
            ASSERT_GE(p.Z, physics::CarRestHeight - 0.01f);
            ASSERT_LE(std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z), physics::MaxCarSpeed + 0.5f);
            ASSERT_GE(c.boostAmount, 0);
            ASSERT_LE(c.boostAmount, 1);
        }
        if (f.ball) {
            ASSERT_GE(f.ball->location.Z, physics::BallRadius - 0.01f);
            ASSERT_LE(f.ball->location.Z, arena::CeilingZ);
            ASSERT_LE(std::abs(f.ball->location.Y), halfLength);
        }
    }
}

// Scenario features (the example scenario)

class ExampleReplay : public ::testing::Test {
protected:
    // Shared like DefaultReplay, but generated from the example file with seed 7.
    static void SetUpTestSuite() { rec = new Recording(generateRecording(loadScenario(ExampleFile), 7)); }
    static void TearDownTestSuite() { delete rec; }
    static Recording* rec;

    // Rounds seconds to the nearest frame, e.g. at 30 fps 50 s is frame 1500.
    static int frameAt(double seconds) { return static_cast<int>(std::lround(seconds * rec->fps)); }
    static bool present(int frame, int actorId) {
        return findCar(rec->frames[static_cast<std::size_t>(frame)], actorId) != nullptr;
    }
};
Recording* ExampleReplay::rec = nullptr;

TEST_F(ExampleReplay, APlayerWhoLeavesDisappearsAndOneWhoJoinsIsAppended) {
    // Players in arrival order: Ada, Bram, Cleo, Cleo, then the second Bram at 70 s.
    ASSERT_EQ(rec->cars.size(), 5u);
    // Two cars may share an owner name; Bram's return is a new car at index 4, not a reuse of
    // index 1.
    EXPECT_EQ(rec->cars[1].ownerName, "Bram");
    EXPECT_EQ(rec->cars[4].ownerName, "Bram");
    EXPECT_EQ(rec->cars[2].ownerName, rec->cars[3].ownerName);

    // Actor 1 is present up to the frame before 50 s and gone from it; actor 4 is absent before 70
    // s and present from it on.
    EXPECT_TRUE(present(frameAt(50) - 1, 1));
    EXPECT_FALSE(present(frameAt(50), 1));
    EXPECT_FALSE(present(frameAt(70) - 1, 4));
    EXPECT_TRUE(present(frameAt(70), 4));
    EXPECT_EQ(rec->frames[static_cast<std::size_t>(frameAt(60))].cars.size(), 3u);
    const RecordedFrame& late = rec->frames[static_cast<std::size_t>(frameAt(80))];
    ASSERT_EQ(late.cars.size(), 4u);
    // A newcomer is appended after the cars already present, and its touch count starts at 0.
    EXPECT_EQ(late.cars.back().actorId, 4);
    EXPECT_EQ(findCar(rec->frames[static_cast<std::size_t>(frameAt(70))], 4)->ballTouches, 0);
}

TEST_F(ExampleReplay, TheBallIsAbsentInTheStretchTheScenarioAsksFor) {
    EXPECT_TRUE(rec->frames[static_cast<std::size_t>(frameAt(60) - 1)].ball.has_value());
    // The gap covers frames from 60 s up to but not including 64 s.
    for (int k = frameAt(60); k < frameAt(64); ++k) ASSERT_FALSE(rec->frames[static_cast<std::size_t>(k)].ball) << k;
    EXPECT_TRUE(rec->frames[static_cast<std::size_t>(frameAt(64))].ball.has_value());
}

TEST_F(ExampleReplay, ACarWithoutBoostComponentNeverHasBoost) {
    bool othersBoosted = false;
    for (const RecordedFrame& f : rec->frames) {
        for (const CarSample& c : f.cars) {
            // Actor 2 has no boost component and must always read 0; every other car has one, and
            // at least one must hold boost at some frame.
            if (c.actorId == 2) {
                ASSERT_FALSE(c.hasBoostComponent);
                ASSERT_EQ(c.boostAmount, 0);
            } else {
                ASSERT_TRUE(c.hasBoostComponent);
                othersBoosted = othersBoosted || c.boostAmount > 0;
            }
        }
    }
    EXPECT_TRUE(othersBoosted);
}

TEST_F(ExampleReplay, UserKeyframesKeepAFrameGivenWithAllBitsSet) {
    // 4294967295 is the largest 32-bit value; it must be kept as given, in its place between the
    // other two.
    EXPECT_THAT(rec->userKeyframes, ElementsAre(750u, 4294967295u, 2700u));
}

TEST_F(ExampleReplay, GoalsComeInTheScheduledOrder) {
    std::vector<int> teams;
    for (const RecordedGoal& g : rec->goals) teams.push_back(g.team);
    // Team 1 scores first and team 0 twice, ending 2 to 1.
    EXPECT_THAT(teams, ElementsAre(1, 0, 0));
    EXPECT_EQ(rec->frames.back().team0Score, 2);
    EXPECT_EQ(rec->frames.back().team1Score, 1);
}

TEST(RecordingGenerator, RefusesAnInvalidScenario) {
    Scenario s = defaultScenario();
    // A team number of 3 makes the scenario invalid, and generation throws instead of producing a
    // recording.
    s.players[2].team = 3;
    EXPECT_THROW(generateRecording(s, 1), ScenarioError);
}

}  // namespace
}  // namespace emu
