#pragma once
// What the world view shows of a frame, as plain values the emulator fills in:
// the arena, the cars, the balls and the big centred message.

#include <string>
#include <vector>

#include "host/value_types.h"

namespace emu {

struct PadMark {
    Vector location;
    bool big = false;
};

// The standard soccar field's 34 boost pads.
std::vector<PadMark> soccarBoostPads();

// A soccar arena seen from above, in the game's units.
struct Arena {
    float halfWidth = 4096;     // side walls at x = ±halfWidth
    float halfLength = 5120;    // goal lines at y = ±halfLength; team 0 defends -y
    float cornerCut = 1152;     // corners are cut at 45°, this far from each corner along both walls
    float goalHalfWidth = 893;  // posts at x = ±goalHalfWidth
    float goalDepth = 880;      // the goal reaches this far behind its line
    float centreCircleRadius = 1000;
    std::vector<PadMark> boostPads = soccarBoostPads();
};

struct SceneCar {
    Vector location;
    Rotator rotation;
    int team = 0;      // 0 blue, 1 orange, anything else grey
    std::string name;  // the owner's name, as the replay spells it
    bool hidden = false;
};

struct SceneBall {
    Vector location;
};

struct Scene {
    Arena arena;
    std::vector<SceneCar> cars;
    std::vector<SceneBall> balls;
    std::string message;  // countdown or "GO!" in big letters; empty for none
};

}  // namespace emu
