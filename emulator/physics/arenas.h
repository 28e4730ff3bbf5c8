#pragma once
// The arenas replays are played on, looked up by map name: each one's outline
// seen from above, its goals and its ceiling, in the game's units (uu). The
// physics bounds the driving world with it, the world view draws it, and the
// window's title and the pictures name it. Team 0 defends -y on every arena.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value_types.h"

namespace emu {

// A goal in an end wall: an opening into a net that reaches `depth` behind the wall.
struct GoalMouth {
    float halfWidth = 0;  // posts at x = ±halfWidth
    float bottom = 0;     // the opening runs from z = bottom to z = top
    float top = 0;
    float depth = 0;
};

// A basketball hoop in front of each end wall: a ball whose centre drops
// through `scoreHeight` within `radius` of the hoop's centre is a goal.
struct Hoop {
    float centreY = 0;  // the hoops stand at y = ±centreY
    float radius = 0;
    float scoreHeight = 0;
};

struct Arena {
    std::string name;    // what the world view and the window call it: "standard field", "octagon", ...
    bool known = true;   // false: the extent a replay's own cars and ball needed, on a map we do not know
    float halfWidth = 0;   // side walls at x = ±halfWidth
    float halfLength = 0;  // end walls at y = ±halfLength (the goal lines)
    // Each corner is cut by a wall from (±halfWidth, ±(halfLength - cornerAlongSide))
    // to (±(halfWidth - cornerAlongEnd), ±halfLength).
    float cornerAlongSide = 0;
    float cornerAlongEnd = 0;
    // False where the corners are curved ramps the physics leaves out (the standard field's).
    bool cornersBoundPhysics = true;
    float floor = 0;
    float ceiling = 0;
    std::vector<GoalMouth> goals;  // the same in both end walls; none: the walls are closed
    std::optional<Hoop> hoop;
    bool floorHalvesAreGoals = false;  // each half's breakable floor is the goal its team defends
    bool soccarBoostPads = true;       // the standard field's pads lie on it
    float centreCircleRadius = 1000;
};

// The standard field, whose figures arena.h holds.
const Arena& StandardArena();

// The arena of a map, its name compared without regard to case; null for a map the emulator does not know.
const Arena* KnownArenaOf(std::string_view mapName);

// Where a replay's cars and ball were seen.
struct RecordedExtent {
    float maxAbsX = 0, maxAbsY = 0;
    float minZ = 0, maxZ = 0;
    bool empty = true;
    void include(const Vector& location);
};

// A map the emulator does not know: a box around the extent, with room for a
// car beyond the farthest position, no goals and no pads.
Arena UnknownArenaAround(const RecordedExtent& extent);

// Whether two map names name one map (the game does not mind their case).
bool SameMap(std::string_view a, std::string_view b);

// The known arena of the map, else an unknown arena of the standard field's size.
Arena ArenaOfMap(std::string_view mapName);

// Whether a body's centre at `location` lies within the arena's walls, floor and
// ceiling (its nets included), give or take `tolerance`.
bool ArenaHolds(const Arena& arena, const Vector& location, float tolerance);

// The map and its arena in words, for titles and labels: "Stadium_P: standard field".
std::string ArenaCaption(std::string_view mapName, const Arena& arena);

}  // namespace emu
