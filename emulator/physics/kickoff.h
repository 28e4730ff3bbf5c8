#pragma once
// Where cars and ball stand at a kickoff: the standard field's spots, drawn in
// towards the centre on an arena too short or narrow for them.

#include "emulator/physics/physics_world.h"

namespace emu {

// The five kickoff spots of a team, each facing the centre spot: 0 and 1 the
// diagonals, 2 and 3 the off-centre spots, 4 the one straight behind the ball.
// Slots beyond 4 reuse the five, shifted sideways, so any roster has a spot.
inline constexpr int KickoffSlotCount = 5;
RigidBodyState kickoffSpot(int team, int slot, const Arena& arena = StandardArena());

// A car's spot when it joins while play is running: behind its own goal's centre.
RigidBodyState respawnSpot(int team, const Arena& arena = StandardArena());

}  // namespace emu
