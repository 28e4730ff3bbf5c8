#pragma once
// The team of every car actor for the whole of its life.

#include <cstdint>
#include <vector>

#include "replay/network_stream/replay_frames.h"

namespace emu {

// Indexed like DecodedReplay::actors: the first team a car is seen with, else the last team of the
// player it first carried, else 0; 0 too for actors that are no cars.
std::vector<std::int32_t> CarTeamOfActor(const DecodedReplay& decoded);

}  // namespace emu
