#include "emulator/physics/kickoff.h"

#include "emulator/physics/arena.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace emu {

namespace {

// Team 0's spots; team 1 stands mirrored through the centre spot.
constexpr std::array<std::array<float, 2>, KickoffSlotCount> Team0Spots = {{
    {-2048, -2560},
    {2048, -2560},
    {-256, -3840},
    {256, -3840},
    {0, -4608},
}};

RigidBodyState standingAt(float x, float y) {
    RigidBodyState state;
    state.location = {x, y, physics::CarRestHeight};
    const double yaw = std::atan2(-y, -x);  // facing the centre spot
    state.rotation.Yaw = static_cast<std::int32_t>(std::lround(yaw * 32768.0 / std::numbers::pi));
    return state;
}

// How far the standard spots are drawn in on an arena shorter than the standard field.
float lengthScale(const Arena& a) { return std::min(1.0f, a.halfLength / arena::GoalLineY); }

}  // namespace

RigidBodyState kickoffSpot(int team, int slot, const Arena& a) {
    const auto& spot = Team0Spots[static_cast<std::size_t>(slot % KickoffSlotCount)];
    const float shift = 300.0f * static_cast<float>(slot / KickoffSlotCount);
    const float sideLimit = std::min(a.halfWidth, arena::SideWallX) - 200;
    const float x = std::clamp(spot[0] + shift, -sideLimit, sideLimit);
    const float mirror = team == 0 ? 1.0f : -1.0f;
    return standingAt(mirror * x, mirror * spot[1] * lengthScale(a));
}

RigidBodyState respawnSpot(int team, const Arena& a) {
    return standingAt(0, (team == 0 ? -4608.0f : 4608.0f) * lengthScale(a));
}

}  // namespace emu
