#pragma once
// What the world view shows of a frame, as plain values the emulator fills in:
// the arena and its caption, the cars, the balls and the big centred message.

#include <string>
#include <vector>

#include "emulator/physics/arenas.h"
#include "host/value_types.h"

namespace emu {

struct PadMark {
    Vector location;
    bool big = false;
};

// The standard soccar field's 34 boost pads.
std::vector<PadMark> soccarBoostPads();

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
    Arena arena = StandardArena();  // its standard pads are drawn where it has them
    std::string caption;  // names the map and its arena in a corner; empty for none
    std::vector<SceneCar> cars;
    std::vector<SceneBall> balls;
    std::string message;  // countdown or "GO!" in big letters; empty for none
};

}  // namespace emu
