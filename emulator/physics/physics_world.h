#pragma once
// The emulator's simulation: one ball, any number of arcade cars and the boost
// pads, in one arena (the standard one unless told), stepped 120 times per
// second of game time.
//
// Units are the game's: uu, uu/s, rotations in Rotator units (65536 per turn),
// angular velocities in rad/s. Boost amounts run from 0 (empty) to 1 (full),
// the scale the host's boost setters use. Everything is deterministic: no
// randomness, no clock; the same state and inputs give the same next state.
//
// State is plain data: set any body's state between steps (as the match does
// when it forces a car to a recorded state) and the next step goes on from it.

#include <array>
#include <optional>
#include <vector>

#include "emulator/physics/arenas.h"
#include "host/value_types.h"
#include "replay/viewing/viewer_time.h"

namespace emu {

struct RigidBodyState {
    Vector location;
    Vector velocity;
    Rotator rotation;
    Vector angularVelocity;
};

// One car's controls for the next step.
struct CarInput {
    float throttle = 0;  // -1 (full reverse) .. 1 (full forward)
    float steer = 0;     // -1 (full left) .. 1 (full right: the yaw increases)
    bool boost = false;
    bool handbrake = false;
    bool jump = false;   // a jump starts when this turns true while the car stands on a surface
};

struct PhysicsCar {
    RigidBodyState body;
    CarInput input;
    int team = 0;
    float boost = 1.0f / 3;      // 0..1; a car starts a kickoff with a third of a tank
    bool onGround = true;
    bool jumpHeld = false;       // jump was pressed in the previous step
    bool touchingBall = false;   // in contact with the ball at the end of the previous step
};

struct PhysicsBall {
    RigidBodyState body;
    bool inPlay = true;          // false: the ball is gone (after a goal); not moved, not hit
    // Wholly behind a goal line, or within the hoop it dropped through; a goal is reported when this turns true.
    bool overGoalLine = false;
};

struct BoostPad {
    Vector location;
    bool big = false;
    float secondsUntilBack = 0;  // 0: available
};

// What happened during one step.
struct StepReport {
    std::vector<int> touches;        // indices of the cars whose contact with the ball began
    std::optional<int> goalForTeam;  // the team that scored: 0 when the ball went in at +y
};

struct PhysicsWorld {
    static constexpr int StepsPerSecond = replay::viewing::PhysicsStepsPerSecond;
    static constexpr float StepSeconds = 1.0f / StepsPerSecond;

    PhysicsWorld();  // on the standard field
    explicit PhysicsWorld(Arena bounds);

    // Advances everything by one step and tells what happened in it.
    const StepReport& step();

    // Every pad available again (the match's ResetPickups).
    void resetPickups();

    // The ball resting on the centre spot, in play.
    void placeBallForKickoff();

    Arena arena;  // set before the first step; the pads follow it only at construction
    std::vector<PhysicsCar> cars;
    PhysicsBall ball;
    std::vector<BoostPad> pads;
    // A closed goal behaves as part of the back wall; indexed by the team that defends it.
    std::array<bool, 2> goalOpen = {true, true};

private:
    StepReport report;
};

// Dimensions and tuning that tests and drivers reason with.
namespace physics {
inline constexpr float Gravity = -650;             // uu/s²
inline constexpr float BallRadius = 91.25f;
inline constexpr float BallMaxSpeed = 6000;
inline constexpr float CarRestHeight = 17;         // a car's location z standing on the floor
inline constexpr float MaxDriveSpeed = 1410;       // by throttle alone
inline constexpr float MaxCarSpeed = 2300;         // with boost
inline constexpr float BoostPerSecond = 1.0f / 3;  // tank fraction used per second of boosting
}  // namespace physics

}  // namespace emu
