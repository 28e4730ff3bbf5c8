#pragma once
// The standard arena, in the game's units (uu). Team 0 defends the goal at
// y = -5120 and attacks the one at y = +5120; team 1 the other way round.

namespace emu::arena {

inline constexpr float GoalLineY = 5120;
inline constexpr float SideWallX = 4096;
inline constexpr float CeilingZ = 2044;
inline constexpr float GoalHalfWidth = 893;  // the mouth is 1786 wide
inline constexpr float GoalHeight = 642.775f;
inline constexpr float GoalDepth = 880;  // the net's back wall stands at |y| = 6000

}  // namespace emu::arena
