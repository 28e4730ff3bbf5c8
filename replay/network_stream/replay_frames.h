#pragma once
// The replayed match frame by frame, as the network stream tells it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/value_types.h"

namespace replay::stream {

// A boost byte is the tank's fill in 255ths.
inline float BoostFractionOf(std::uint8_t boost) { return static_cast<float>(boost) / 255.0f; }
inline std::uint8_t BoostByteOf(float fraction) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255));
}

// One car in one frame. Locations in world units, velocities in units/s, angular velocity in rad/s,
// rotation in the game's rotator units (65536 per turn).
struct CarState {
    std::int32_t actor = -1;   // stable identity of the car actor (index into DecodedReplay::actors)
    std::int32_t player = -1;  // index into DecodedReplay::players; -1 when the car has no player record
    std::int32_t team = -1;    // 0 blue, 1 orange, -1 unknown
    Vector location;
    Rotator rotation;
    Vector velocity;
    Vector angularVelocity;
    bool sleeping = false;
    std::uint8_t steer = 128;     // 128 straight, 0 and 255 full lock
    std::uint8_t throttle = 128;  // 128 none, 255 full forward
    bool handbrake = false;
    std::uint8_t boost = 0;          // 0..255 (255 = full tank); 0 where the file sends no amount
    std::int32_t ballTouches = 0;    // inferred touches of the car's player so far (ball_touches.h)
};

struct BallState {
    std::int32_t actor = -1;
    Vector location;
    Rotator rotation;
    Vector velocity;
    Vector angularVelocity;
    bool sleeping = false;
};

struct FrameState {
    float time = 0;  // seconds, as recorded
    std::uint32_t firstCar = 0;
    std::uint32_t carCount = 0;
    std::uint32_t firstBall = 0;
    std::uint32_t ballCount = 0;
    std::int32_t team0Score = 0;
    std::int32_t team1Score = 0;
    std::int32_t secondsRemaining = 0;
    std::int32_t roundCountdown = 0;
};

enum class ActorKind : std::uint8_t { Other, Car, Ball, Player, Team, BoostComponent, Match, Crowd };

// One actor's life: from its creation record to its deletion (re-creations at keyframes keep it).
struct ActorLife {
    ActorKind kind = ActorKind::Other;
    std::int32_t actorId = 0;   // the stream's channel id while the actor lived
    std::int32_t objectId = 0;  // the object it was created from
    std::int32_t createdFrame = 0;
    std::int32_t deletedFrame = -1;  // -1: still live after the last frame
};

struct DecodedPlayer {
    std::int32_t actor = -1;  // index into DecodedReplay::actors
    std::string name;         // UTF-8; the last name the stream sent
    std::int32_t team = -1;   // team at the player's last frame
    std::int32_t ballTouches = 0;
};

struct DecodedReplay {
    std::vector<FrameState> frames;
    std::vector<CarState> cars;    // the cars of every frame, frame after frame
    std::vector<BallState> balls;  // likewise for the balls
    std::vector<ActorLife> actors;
    std::vector<DecodedPlayer> players;
    std::string error;  // empty when every frame decoded; otherwise frames holds those before the error

    bool ok() const { return error.empty(); }
    std::span<const CarState> carsOf(const FrameState& frame) const {
        return std::span<const CarState>(cars).subspan(frame.firstCar, frame.carCount);
    }
    std::span<const BallState> ballsOf(const FrameState& frame) const {
        return std::span<const BallState>(balls).subspan(frame.firstBall, frame.ballCount);
    }
};

}  // namespace replay::stream
