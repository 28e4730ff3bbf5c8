#pragma once
// Simple drivers for the cars of a generated replay: enough to make cars and
// ball move plausibly, not to play well.

#include "emulator/physics/physics_world.h"
#include "emulator/recording/seeded_random.h"

namespace emu {

enum class DriverRole {
    Chase,       // go for the ball from behind it, towards the opponent's goal
    Support,     // hang back between the ball and the own goal
    StandAside,  // keep out of the way, out on a wing of the own half
    Cruise,      // no ball: roll back towards the own half
};

struct Driver {
    // Style, drawn from the seed once per player.
    float steerGain = 3;
    float boostDistance = 1800;  // boost only towards a ball farther than this
    float aimOffset = 0;         // sideways aim at the ball, uu
    float supportShare = 0.5f;   // how far back towards the own goal a supporter stands

    // Memory of the last steps: backing off a wall it is stuck against.
    int stuckSteps = 0;
    int reverseSteps = 0;

    CarInput drive(const PhysicsCar& car, const PhysicsWorld& world, DriverRole role, bool canBoost);
};

Driver makeDriver(SeededRandom& random);

}  // namespace emu
