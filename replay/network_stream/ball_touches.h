#pragma once
// Per-player ball touches. The stream does not replicate them, so they are inferred frame by frame:
//
// * Contact: between two of the ball's rigid-body updates its velocity changes by more than
//   gravity explains, and a car is within reach of the ball. The nearest such car is credited.
//   Bounces off the floor and walls change the velocity as much, but with no car at the ball
//   they credit nobody.
// * Last-touch team: the ball's HitTeamNum is sent only when the touching team changes, often a
//   few frames after the contact. When it names a team that no recent credit went to, the
//   contact was shared or soft: the nearest car of that team at the latest contact of the last
//   half second is credited, else the nearest car of that team to the ball now.
// * The same player is credited at most once per touch window, so one push along the ground
//   (several frames of contact) counts once; and nothing is credited once the ball is wholly
//   past a goal line (the goal has been scored).

#include <cstdint>
#include <span>
#include <vector>

#include "replay/network_stream/replay_frames.h"

namespace replay::stream {

struct BallTouchSample {
    std::int32_t actor = -1;
    Vector location;
    Vector velocity;
    bool sleeping = false;
    bool bodyUpdated = false;   // a rigid-body update arrived in this frame
    std::int32_t hitTeam = -1;  // the last-touch team when it was sent in this frame, else -1
};

class BallTouchInference {
public:
    // Credits the frame's touches to the players and writes every car's running count.
    void onFrame(float time, std::span<CarState> cars, std::span<const BallTouchSample> balls,
                 std::vector<DecodedPlayer>& players);

private:
    struct Candidate {
        std::int32_t player = -1;
        std::int32_t team = -1;
        float distance = 0;
    };
    struct Contact {
        float time = 0;
        std::vector<Candidate> cars;  // the cars with a player near the ball then, nearest first
    };
    struct BallHistory {
        std::int32_t actor = -1;
        bool known = false;
        float time = 0;
        Vector velocity;
        bool sleeping = false;
        std::int32_t hitTeam = -1;
        Contact lastContact;
    };
    struct Credit {
        std::int32_t player = -1;
        std::int32_t team = -1;
        float time = 0;
    };

    // Cars with a player within `reach` of the ball, nearest first.
    static std::vector<Candidate> carsWithin(std::span<const CarState> cars, const Vector& ball, float reach);
    BallHistory& historyOf(std::int32_t actor);
    void credit(float time, std::int32_t player, std::int32_t team, std::vector<DecodedPlayer>& players);
    bool creditedRecently(float time, float window, std::int32_t player, std::int32_t team) const;

    std::vector<BallHistory> balls_;
    std::vector<Credit> recent_;
};

}  // namespace replay::stream
