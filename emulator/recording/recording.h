#pragma once
// A replay as the replay viewer plays it: a header, the recorded frames and
// the marks on its timeline. Plain data; the generator fills it, the timeline
// reads it, the replay-file writer may turn it into a file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/physics/physics_world.h"

namespace emu {

// One car actor of the replay, for as long as it exists. A player who leaves
// and comes back gets a new car (a new actor), as in the game.
struct RecordedCar {
    std::string ownerName;  // not unique: two players may bear the same name
    int body = 23;          // loadout body id
    int team = 0;
};

// A car in one frame.
struct CarSample {
    int actorId = 0;  // the car's index in Recording::cars; stable for the whole replay
    RigidBodyState body;
    std::uint8_t steer = 128;     // replicated: 128 straight, 255 full right (yaw increasing), 0 full left
    std::uint8_t throttle = 128;  // replicated: 128 none, 255 full forward, 0 full reverse
    bool handbrake = false;
    bool hasBoostComponent = true;
    float boostAmount = 0;  // 0..1 (1 = full tank); 0 when there is no boost component
    bool boostCheap = false;
    int ballTouches = 0;    // of the car's player record, counted from the car's arrival
};

struct RecordedFrame {
    float time = 0;                      // seconds; never decreasing from frame to frame
    std::vector<CarSample> cars;         // the cars present, by ascending actor id
    std::optional<RigidBodyState> ball;  // none while the replay has no ball
    int team0Score = 0;
    int team1Score = 0;
    int secondsRemaining = 300;
    int roundCountdown = 0;  // 3, 2, 1 before a kickoff, else 0
};

struct RecordedGoal {
    int frame = 0;
    int team = 0;  // the team that scored
    std::string scorerName;  // the last car to touch the ball; empty when none did
};

struct Recording {
    int fps = 30;
    std::string mapName;
    int playlistId = 0;
    // Every car that appears, in order of arrival; a frame lists its cars in this order too.
    std::vector<RecordedCar> cars;
    std::vector<RecordedFrame> frames;
    std::vector<std::uint32_t> userKeyframes;  // frames of "User" tick marks; 4294967295 can occur
    std::vector<RecordedGoal> goals;

    int frameCount() const { return static_cast<int>(frames.size()); }
};

// An input axis (-1..1) as the byte the game replicates: 128 is the middle, 0 and 255 the ends.
inline std::uint8_t replicatedAxisByte(float axis) {
    axis = std::clamp(axis, -1.0f, 1.0f);
    return static_cast<std::uint8_t>(128 + std::lround(axis * (axis < 0 ? 128.0f : 127.0f)));
}

}  // namespace emu
