// Which player touched the ball, inferred from the ball's motion, the cars near it and its
// last-touch team.

#include <gtest/gtest.h>

#include <vector>

#include "replay/network_stream/ball_touches.h"

namespace {

using replay::stream::BallTouchInference;
using replay::stream::BallTouchSample;
using replay::stream::CarState;
using replay::stream::DecodedPlayer;

constexpr float FrameSeconds = 1.0f / 30;

// Two players, blue (0) and orange (1), whose cars the scenarios move around the ball.
class BallTouches : public ::testing::Test {
protected:
    BallTouches() : players_(2), cars_(2) {
        for (int i = 0; i < 2; ++i) {
            cars_[i].player = i;
            cars_[i].team = i;
            cars_[i].location = Vector{0, 3000, 17};  // far away unless a scenario brings it in
        }
    }

    void placeCar(int player, float x, float y, float z = 17) { cars_[player].location = Vector{x, y, z}; }

    // One frame: the ball at (x, y, z) with velocity v; its body was sent in this frame.
    void frame(float x, float y, float z, Vector velocity, std::int32_t hitTeam = -1, bool bodySent = true) {
        BallTouchSample ball;
        ball.actor = 0;
        ball.location = Vector{x, y, z};
        ball.velocity = velocity;
        ball.bodyUpdated = bodySent;
        ball.hitTeam = hitTeam;
        std::vector<BallTouchSample> balls{ball};
        touches_.onFrame(time_, cars_, balls, players_);
        time_ += FrameSeconds;
    }
    void wait(float seconds) { time_ += seconds; }

    int touchesOf(int player) const { return players_[player].ballTouches; }

    BallTouchInference touches_;
    std::vector<DecodedPlayer> players_;
    std::vector<CarState> cars_;
    float time_ = 10;
};

TEST_F(BallTouches, KickoffHitByTheNearestCar) {
    placeCar(0, 0, -150);
    placeCar(1, 0, 400);
    frame(0, 0, 93, {0, 0, 0});
    frame(0, 10, 93, {0, 1500, 300});
    EXPECT_EQ(touchesOf(0), 1);
    EXPECT_EQ(touchesOf(1), 0);
    EXPECT_EQ(cars_[0].ballTouches, 1);  // the running count goes onto the player's car
}

TEST_F(BallTouches, BounceWithNoCarNearCreditsNobody) {
    frame(0, 0, 100, {500, 0, -1000});
    frame(10, 0, 95, {500, 0, 600});  // off the floor
    frame(3900, 0, 500, {-400, 0, 0});
    EXPECT_EQ(touchesOf(0) + touchesOf(1), 0);
}

TEST_F(BallTouches, FreeFlightIsNoTouchEvenBesideACar) {
    placeCar(0, 0, 150, 300);
    frame(0, 0, 400, {0, 0, 0});
    frame(0, 0, 399, {0, 0, -650 * FrameSeconds});
    frame(0, 0, 398, {0, 0, -2 * 650 * FrameSeconds});
    EXPECT_EQ(touchesOf(0), 0);
}

TEST_F(BallTouches, OnePushOverSeveralFramesCountsOnce) {
    placeCar(0, 0, -150);
    frame(0, 0, 93, {0, 0, 0});
    frame(0, 5, 93, {0, 500, 0});
    frame(0, 25, 93, {0, 1000, 0});
    frame(0, 60, 93, {0, 1400, 0});
    EXPECT_EQ(touchesOf(0), 1);
    wait(0.5f);
    placeCar(0, 0, 450);
    frame(0, 600, 93, {0, 400, 200});  // caught up with the ball and hit it again
    EXPECT_EQ(touchesOf(0), 2);
}

TEST_F(BallTouches, SoftTouchShowsOnlyAsTheLastTouchTeam) {
    placeCar(0, 0, -200);
    placeCar(1, 0, 320);
    frame(0, 0, 93, {0, 800, 0});
    frame(0, 27, 93, {0, 800, 0}, 1);  // no change of velocity, but orange touched it
    EXPECT_EQ(touchesOf(1), 1);
    EXPECT_EQ(touchesOf(0), 0);
}

TEST_F(BallTouches, LateLastTouchTeamGoesToThatTeamsCarAtTheContact) {
    placeCar(0, 0, -150);
    placeCar(1, 0, 240);
    frame(0, 0, 93, {0, 0, 0});
    frame(0, 0, 93, {800, 0, 400});  // a 50/50: blue is nearer and credited
    placeCar(1, 0, 900);             // orange drives on before its team arrives
    wait(0.3f);
    frame(200, 0, 200, {800, 0, 200}, 1);
    EXPECT_EQ(touchesOf(0), 1);
    EXPECT_EQ(touchesOf(1), 1);
}

TEST_F(BallTouches, KeyframeResendingTheSameTeamIsNoTouch) {
    placeCar(1, 0, 300);
    frame(0, 0, 93, {0, 800, 0}, 1);
    wait(2);
    frame(0, 1600, 93, {0, 800, 0}, 1);
    EXPECT_EQ(touchesOf(1), 1);
}

TEST_F(BallTouches, NothingCountsOnceTheBallIsInTheGoal) {
    placeCar(0, 0, 5100);
    frame(0, 5300, 93, {0, 1500, 0});
    frame(0, 5350, 93, {0, 0, 0}, 0);  // stopped by the net beside a car
    EXPECT_EQ(touchesOf(0), 0);
}

TEST_F(BallTouches, CarWithoutPlayerIsNeverCredited) {
    cars_[0].player = -1;
    placeCar(0, 0, -150);
    frame(0, 0, 93, {0, 0, 0});
    frame(0, 10, 93, {0, 1500, 0}, 0);
    EXPECT_EQ(touchesOf(1), 0);
    EXPECT_EQ(cars_[0].ballTouches, 0);
}

}  // namespace
