/*
 * Exercises PhysicsWorld directly, without the emulator, through a small local Arena holder that
 * places cars and the ball, steps the world for a given time and gathers what each step reports.
 * The ball starts out of play so car-only tests are not disturbed, and putBall brings it back into
 * play. Each test sets up positions and inputs, runs a number of steps, then checks the resulting
 * bodies, touches and goals. The last tests cover determinism, comparing raw bytes, and the layout
 * of the kickoff spots.
 */
#include "emulator/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "emulator/physics/arena.h"
#include "emulator/physics/kickoff.h"

namespace emu {
namespace {

using physics::BallRadius;
using physics::CarRestHeight;

// Truncates, so a time that is not a whole number of steps runs one step fewer than the exact
// product.
constexpr int Steps(double seconds) { return static_cast<int>(seconds * PhysicsWorld::StepsPerSecond); }

// Local helper that owns a whole PhysicsWorld; the tests reach into world for anything it does not
// wrap.
struct Arena {
    PhysicsWorld world;

    // The ball starts out of play so that car-only tests are not disturbed.
    Arena() { world.ball.inPlay = false; }

    // Only team, location and yaw are set; everything else keeps the PhysicsCar defaults. The
    // returned index is the car's place in world.cars.
    int addCar(int team, Vector at, std::int32_t yaw) {
        PhysicsCar car;
        car.team = team;
        car.body.location = at;
        car.body.rotation.Yaw = yaw;
        world.cars.push_back(car);
        return static_cast<int>(world.cars.size()) - 1;
    }

    void putBall(Vector at, Vector velocity = {}) {
        // Replaces the whole ball with a default one, which is back in play; the ball tests rely
        // on this after the constructor took it out.
        world.ball = {};
        world.ball.body.location = at;
        world.ball.body.velocity = velocity;
    }

    // Runs the given time; collects what the steps reported.
    std::vector<int> touches;
    std::vector<int> goals;
    void runFor(double seconds) {
        for (int i = 0; i < Steps(seconds); ++i) {
            // The report is read out before the next step is taken.
            const StepReport& r = world.step();
            touches.insert(touches.end(), r.touches.begin(), r.touches.end());
            if (r.goalForTeam) goals.push_back(*r.goalForTeam);
        }
    }

    // Measures horizontal speed only, whatever way the car faces; vertical motion is left out.
    float forwardSpeed(int car) const {
        const Vector v = world.cars[static_cast<std::size_t>(car)].body.velocity;
        return std::sqrt(v.X * v.X + v.Y * v.Y);
    }
};

constexpr std::int32_t FacingPlusX = 0;
// The kickoff test expects mirrored teams to differ in yaw by 32768, twice this value.
constexpr std::int32_t FacingPlusY = 16384;

// Ball

TEST(Ball, DroppedBallBouncesThenRestsOnTheFloor) {
    struct Case {
        std::string name;
        Vector from;
        Vector velocity;
    };
    // A ball starting at Z 0 is already below its radius, so it need not bounce before resting;
    // the check allows for that.
    for (const Case& c : {Case{"straight down", {0, 0, 1000}, {}},
                          Case{"towards a side wall", {3000, 0, 600}, {1500, 0, 0}},
                          Case{"from under the floor", {0, 0, 0}, {}}}) {
        SCOPED_TRACE(c.name);
        Arena arena;
        arena.putBall(c.from, c.velocity);
        bool bounced = false;
        for (int i = 0; i < Steps(20); ++i) {
            arena.world.step();
            bounced = bounced || arena.world.ball.body.velocity.Z > 0;
        }
        const RigidBodyState& ball = arena.world.ball.body;
        // After 20 seconds the ball must rest exactly on the floor, with vertical speed 0 and less
        // than 1 uu/s sideways, clear of the side wall by its radius.
        EXPECT_TRUE(bounced || c.from.Z < BallRadius);
        EXPECT_NEAR(ball.location.Z, BallRadius, 0.01);
        EXPECT_EQ(ball.velocity.Z, 0);
        EXPECT_NEAR(ball.velocity.X, 0, 1);
        EXPECT_NEAR(ball.velocity.Y, 0, 1);
        EXPECT_LE(std::abs(ball.location.X), arena::SideWallX - BallRadius);
    }
}

TEST(Ball, StaysUnderTheCeiling) {
    Arena arena;
    // Sent up at 3000 uu/s from Z 1500, the ball never climbs past the ceiling minus its radius,
    // and reaches that height exactly.
    arena.putBall({0, 0, 1500}, {0, 0, 3000});
    float highest = 0;
    for (int i = 0; i < Steps(3); ++i) {
        arena.world.step();
        highest = std::max(highest, arena.world.ball.body.location.Z);
    }
    EXPECT_FLOAT_EQ(highest, arena::CeilingZ - BallRadius);
}

TEST(Ball, OutOfPlayStandsStillAndCannotBeTouched) {
    Arena arena;
    arena.putBall({0, 0, 500});
    // Set after putBall, which would otherwise put the ball back in play; the ball must hang at Z
    // 500 and never register a touch.
    arena.world.ball.inPlay = false;
    arena.addCar(0, {-200, 0, CarRestHeight}, FacingPlusX);
    arena.world.cars[0].input.throttle = 1;
    arena.runFor(2);
    EXPECT_FLOAT_EQ(arena.world.ball.body.location.Z, 500);
    EXPECT_TRUE(arena.touches.empty());
}

// Cars

TEST(Car, TopSpeedByThrottleAndByBoost) {
    struct Case {
        std::string name;
        bool boost;
        float tank;
        float topSpeed;
    };
    // Full throttle tops out at 1410 uu/s and boost at 2300 uu/s, while boosting with an empty
    // tank gives no more than throttle alone.
    for (const Case& c : {Case{"throttle only", false, 1, 1410}, Case{"throttle and boost", true, 1, 2300},
                          Case{"boost with an empty tank", true, 0, 1410}}) {
        SCOPED_TRACE(c.name);
        Arena arena;
        const int car = arena.addCar(0, {-3800, -4900, CarRestHeight}, FacingPlusY);
        arena.world.cars[0].boost = c.tank;
        arena.world.cars[0].input = {.throttle = 1, .boost = c.boost};
        // With the pads cleared, the car cannot refill its tank during the run.
        arena.world.pads.clear();
        arena.runFor(3);
        EXPECT_FLOAT_EQ(arena.forwardSpeed(car), c.topSpeed);
        EXPECT_FLOAT_EQ(arena.world.cars[0].body.location.Z, CarRestHeight);
    }
}

TEST(Car, BoostingEmptiesTheTankInThreeSeconds) {
    Arena arena;
    arena.addCar(0, {0, -4000, CarRestHeight}, FacingPlusY);
    arena.world.pads.clear();
    arena.world.cars[0].boost = 1;
    arena.world.cars[0].input = {.throttle = 1, .boost = true};
    arena.runFor(1.5);
    // Half the tank gone in 1.5 seconds means a full tank lasts 3 seconds; after 3.1 seconds it
    // must be exactly 0, not below it.
    EXPECT_NEAR(arena.world.cars[0].boost, 0.5, 0.01);
    arena.runFor(1.6);
    EXPECT_EQ(arena.world.cars[0].boost, 0);
}

TEST(Car, SteeringRightIncreasesTheYaw) {
    for (const float steer : {1.0f, -1.0f}) {
        Arena arena;
        arena.addCar(0, {0, -1000, CarRestHeight}, FacingPlusX);
        // The car is given speed first, so that steering has an effect within the quarter second
        // the test runs.
        arena.world.cars[0].body.velocity = {1000, 0, 0};
        arena.world.cars[0].input = {.throttle = 1, .steer = steer};
        arena.runFor(0.25);
        const std::int32_t yaw = arena.world.cars[0].body.rotation.Yaw;
        EXPECT_EQ(yaw > 0, steer > 0) << "yaw " << yaw;
        EXPECT_NE(yaw, 0);
    }
}

TEST(Car, JumpsAndLandsAgain) {
    Arena arena;
    arena.addCar(0, {0, 0, CarRestHeight}, FacingPlusX);
    arena.world.cars[0].input.jump = true;
    arena.runFor(0.3);
    // Holding jump lifts the car above 50 uu once; it then lands at rest height and does not jump
    // again while the button stays held.
    EXPECT_GT(arena.world.cars[0].body.location.Z, 50);
    EXPECT_FALSE(arena.world.cars[0].onGround);
    arena.runFor(1.5);  // holding the button does not jump again
    EXPECT_FLOAT_EQ(arena.world.cars[0].body.location.Z, CarRestHeight);
    EXPECT_TRUE(arena.world.cars[0].onGround);
}

TEST(Car, DrivingIntoTheSideWallStops) {
    Arena arena;
    // The car starts 3800 uu out, facing the side wall; it must stop short of SideWallX with
    // almost no horizontal speed.
    arena.addCar(0, {3800, 0, CarRestHeight}, FacingPlusX);
    arena.world.cars[0].input.throttle = 1;
    arena.runFor(2);
    EXPECT_LT(arena.world.cars[0].body.location.X, arena::SideWallX);
    EXPECT_NEAR(arena.forwardSpeed(0), 0, 1);
}

TEST(Car, ParkedAboveTheCeilingStaysOutOfPlay) {
    Arena arena;
    arena.putBall({0, 0, arena::CeilingZ - BallRadius});
    arena.addCar(0, {0, 0, 5000}, FacingPlusX);
    arena.runFor(5);
    // A car dropped from Z 5000 settles on top of the ceiling at CeilingZ plus its rest height,
    // and never touches the ball just below.
    EXPECT_FLOAT_EQ(arena.world.cars[0].body.location.Z, arena::CeilingZ + CarRestHeight);
    EXPECT_TRUE(arena.touches.empty());
}

// Car and ball

TEST(CarAndBall, DrivingIntoTheBallReportsOneTouchByThatCar) {
    Arena arena;
    arena.putBall({0, 0, BallRadius});
    arena.addCar(1, {-3000, 3000, CarRestHeight}, FacingPlusX);  // far away
    // The striker is car 1, the car given throttle below; car 0 sits far away without input, so
    // the only touch reported must be the striker's.
    const int striker = arena.addCar(0, {0, -1500, CarRestHeight}, FacingPlusY);
    arena.world.cars[1].input.throttle = 1;
    arena.runFor(2);
    ASSERT_EQ(arena.touches, std::vector<int>{striker});
    EXPECT_GT(arena.world.ball.body.velocity.Y, arena.world.cars[1].body.velocity.Y);
    // The ball must end up ahead of the car by more than its radius and moving faster along Y.
    EXPECT_GT(arena.world.ball.body.location.Y, arena.world.cars[1].body.location.Y + BallRadius);
}

TEST(CarAndBall, ATouchCountsAgainOnlyAfterContactEnded) {
    Arena arena;
    arena.putBall({0, 0, BallRadius});
    arena.addCar(0, {0, -300, CarRestHeight}, FacingPlusY);
    arena.world.cars[0].input.throttle = 1;
    arena.runFor(0.5);
    EXPECT_EQ(arena.touches.size(), 1u);
    // Placing the ball 400 uu ahead of the car ends the contact, so reaching it again is reported
    // as a second touch.
    arena.putBall({0, arena.world.cars[0].body.location.Y + 400, BallRadius});
    arena.runFor(0.5);
    EXPECT_EQ(arena.touches.size(), 2u);
}

// Goals

TEST(Goal, CountsOnlyWhenTheBallPassesTheLineInsideTheMouth) {
    struct Case {
        std::string name;
        Vector from;
        Vector velocity;
        std::vector<int> goals;
        std::array<bool, 2> open = {true, true};
    };
    // Each shot starts 300 uu before the goal line. X 700 lies inside the post and X 1000 wide of
    // it, and a ball at height 900 rising 325 uu/s passes over the crossbar.
    const float y = arena::GoalLineY - 300;
    const std::vector<Case> cases = {
        {"rolling into the orange goal: team 0 scores", {0, y, BallRadius}, {0, 2000, 0}, {0}},
        {"rolling into the blue goal: team 1 scores", {0, -y, BallRadius}, {0, -2000, 0}, {1}},
        {"near the post, inside", {700, y, BallRadius}, {0, 2000, 0}, {0}},
        {"wide of the post", {1000, y, BallRadius}, {0, 2000, 0}, {}},
        {"over the crossbar", {0, y, 900}, {0, 2000, 325}, {}},
        {"into a closed goal", {0, y, BallRadius}, {0, 2000, 0}, {}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena arena;
        arena.putBall(c.from, c.velocity);
        arena.world.goalOpen = c.open;
        arena.runFor(3);
        EXPECT_EQ(arena.goals, c.goals);
        // A ball that did not score must still be short of the goal line when the run ends.
        if (c.goals.empty()) {
            EXPECT_LT(std::abs(arena.world.ball.body.location.Y), arena::GoalLineY);
        }
    }
}

// Boost pads

TEST(BoostPads, ABigPadFillsTheTankThenComesBackAfterResetPickups) {
    Arena arena;
    const Vector bigPad = arena.world.pads[0].location;
    // pads[0] must be a big pad for the test to mean anything; both cars start on it with empty
    // tanks.
    ASSERT_TRUE(arena.world.pads[0].big);
    arena.addCar(0, {bigPad.X, bigPad.Y, CarRestHeight}, FacingPlusX);
    arena.addCar(1, {bigPad.X, bigPad.Y, CarRestHeight}, FacingPlusX);
    arena.world.cars[0].boost = 0;
    arena.world.cars[1].boost = 0;
    arena.runFor(0.1);
    // Only car 0, the earlier in the list, gets the boost; the pad then stays down more than 9
    // seconds, and car 1 gets nothing.
    EXPECT_EQ(arena.world.cars[0].boost, 1);
    EXPECT_EQ(arena.world.cars[1].boost, 0);
    EXPECT_GT(arena.world.pads[0].secondsUntilBack, 9);

    // After resetPickups the pad is back at once, and the car still standing on it fills its tank.
    arena.world.resetPickups();
    arena.runFor(0.1);
    EXPECT_EQ(arena.world.cars[1].boost, 1);
}

// Determinism

TEST(World, SameStartAndInputsGiveBitIdenticalStates) {
    auto play = [] {
        PhysicsWorld world;
        world.cars.resize(2);
        world.cars[0].body = kickoffSpot(0, 0);
        world.cars[1].body = kickoffSpot(1, 4);
        world.cars[1].team = 1;
        for (int i = 0; i < Steps(10); ++i) {
            // Inputs change with the step index, so steering, boost, handbrake and jumps all vary,
            // yet both runs receive exactly the same sequence.
            world.cars[0].input = {.throttle = 1, .steer = i % 240 < 120 ? 0.3f : -0.5f, .boost = i % 90 < 30};
            world.cars[1].input = {.throttle = 1, .handbrake = i % 200 < 20, .jump = i % 300 == 0};
            world.step();
        }
        return world;
    };
    const PhysicsWorld a = play();
    const PhysicsWorld b = play();
    // Compares raw bytes rather than values, so even differences in the last bit count.
    EXPECT_EQ(std::memcmp(&a.ball.body, &b.ball.body, sizeof(RigidBodyState)), 0);
    for (std::size_t i = 0; i < a.cars.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.cars[i].body, &b.cars[i].body, sizeof(RigidBodyState)), 0);
}

TEST(Kickoff, SpotsFaceTheCentreAndMirrorBetweenTeams) {
    for (int slot = 0; slot < KickoffSlotCount; ++slot) {
        const RigidBodyState blue = kickoffSpot(0, slot);
        const RigidBodyState orange = kickoffSpot(1, slot);
        EXPECT_LT(blue.location.Y, 0);
        EXPECT_FLOAT_EQ(orange.location.Y, -blue.location.Y);
        EXPECT_FLOAT_EQ(orange.location.X, -blue.location.X);
        // A blue spot and its orange mirror must face exactly opposite ways, 32768 apart in yaw.
        EXPECT_EQ(std::abs(orange.rotation.Yaw - blue.rotation.Yaw), 32768);
    }
    EXPECT_EQ(kickoffSpot(0, 4).rotation.Yaw, 16384);
    EXPECT_LT(std::abs(kickoffSpot(1, 63).location.X), arena::SideWallX);  // a crowded roster stays inside
}

}  // namespace
}  // namespace emu
