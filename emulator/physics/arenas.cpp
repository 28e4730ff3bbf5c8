#include "emulator/physics/arenas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "emulator/physics/arena.h"
#include "host/outside_text.h"

namespace emu {

namespace {

using Garage::AsciiLowercase;

GoalMouth StandardGoal() { return {arena::GoalHalfWidth, 0, arena::GoalHeight, arena::GoalDepth}; }

// The standard field
Arena Standard(std::string name = "standard field") {
    Arena a;
    a.name = std::move(name);
    a.halfWidth = arena::SideWallX;
    a.halfLength = arena::GoalLineY;
    a.cornerAlongSide = a.cornerAlongEnd = 1152;
    a.cornersBoundPhysics = false;
    a.ceiling = arena::CeilingZ;
    a.goals = {StandardGoal()};
    return a;
}

// The first Neo Tokyo: wider, longer and higher than the standard field. Extents
// from the corpus (no published figure at hand): cars on its side walls at |x| 4146,
// on its end walls at |y| 5167, on its ceiling at z 2389, in a net at |y| 6060, in a
// corner at |x| + |y| = 8296; each wall a car's height beyond.
Arena NeoTokyo() {
    Arena a = Standard("Neo Tokyo");
    a.halfWidth = 4170;
    a.halfLength = 5190;
    a.cornerAlongSide = a.cornerAlongEnd = 900;
    a.ceiling = 2410;
    a.goals.front().depth = 890;
    return a;
}

// A labs field of the standard outline whose floor dips: the corpus has a car at z -112 on it.
Arena Holyfield() {
    Arena a = Standard("holyfield (standard outline, sunken floor)");
    a.floor = -130;
    a.soccarBoostPads = false;
    return a;
}

// Not measured (no recording of it in our corpus): a user's replay shows cars at |x| 5100, so
// the side walls stand a little beyond; goal lines, goals and ceiling taken as the standard's.
Arena Octagon() {
    Arena a = Standard("octagon");
    a.halfWidth = 5200;
    a.cornerAlongSide = a.cornerAlongEnd = 2150;
    a.cornersBoundPhysics = true;
    a.soccarBoostPads = false;
    return a;
}

// Dropshot's arena. Not measured (no recording of it in our corpus): each half's floor is seven
// rows of 13 down to 7 tiles 768 wide, so the hexagon's flat end walls are about 2700 either side
// of the middle and its corners on the centre line about 5400 out. The ceiling is the game's figure.
Arena Hexagon() {
    Arena a;
    a.name = "hexagon with a breakable floor";
    a.halfWidth = 5400;
    a.halfLength = 4700;
    a.cornerAlongSide = a.halfLength;  // the side walls shrink to the corners on the centre line
    a.cornerAlongEnd = a.halfWidth - 2700;
    a.ceiling = 2024;
    a.floorHalvesAreGoals = true;
    a.soccarBoostPads = false;
    a.centreCircleRadius = 0;
    return a;
}

// Hoops: the court's width, length and ceiling are the game's figures (the corpus's cars stay
// within |x| 2953, |y| 3571, z 1803). From the corpus: no car beyond |x| + |y| = 5765 in the
// corners, and every goal counts as the ball drops through about z 300 within about 600 of
// (0, ±3000): the ring is taken as wide as fits in front of the end wall.
Arena Court() {
    Arena a;
    a.name = "basketball court";
    a.halfWidth = 8900.0f / 3;
    a.halfLength = 3581;
    a.cornerAlongSide = a.cornerAlongEnd = 700;
    a.ceiling = 1820;
    a.hoop = Hoop{3000, 580, 300};
    a.soccarBoostPads = false;
    a.centreCircleRadius = 600;
    return a;
}

// Not measured (no recording of it in our corpus): the standard outline with a second goal of the
// same size higher up each end wall.
Arena DoubleGoal() {
    Arena a = Standard("double goal");
    a.goals.push_back({arena::GoalHalfWidth, 1100, 1100 + arena::GoalHeight, arena::GoalDepth});
    return a;
}

struct MapArena {
    const char* lowercaseMap;
    Arena arena;
};

const std::vector<MapArena>& Table() {
    static const std::vector<MapArena> table = [] {
        std::vector<MapArena> maps;
        // The standard field and its skins. Underwater_P's recording in the corpus stays inside it;
        // ARC_P and throwbackstadium_P have none there and are taken as standard.
        for (const char* skin : {
                 "stadium_p", "stadium_day_p", "stadium_foggy_p", "stadium_winter_p", "stadium_race_day_p",
                 "stadium_10a_p", "fni_stadium_p", "eurostadium_p", "eurostadium_night_p", "eurostadium_rainy_p",
                 "eurostadium_snownight_p", "park_p", "park_night_p", "park_rainy_p", "park_snowy_p", "park_bman_p",
                 "trainstation_p", "trainstation_night_p", "trainstation_dawn_p", "trainstation_spooky_p",
                 "utopiastadium_p", "utopiastadium_dusk_p", "utopiastadium_snow_p", "utopiastadium_lux_p", "cs_p",
                 "cs_day_p", "cs_hw_p", "wasteland_p", "wasteland_night_p", "wasteland_s_p", "wasteland_night_s_p",
                 "wasteland_grs_p", "neotokyo_standard_p", "neotokyo_hax_p", "neotokyo_toon_p", "beach_p",
                 "beach_night_p", "beach_night_grs_p", "farm_p", "farm_night_p", "farm_grs_p", "farm_hw_p",
                 "farm_upsidedown_p", "arc_p", "arc_standard_p", "arc_darc_p", "underwater_p", "underwater_grs_p",
                 "haunted_trainstation_p", "music_p", "uf_day_p", "outlaw_p", "outlaw_oasis_p", "chn_stadium_p",
                 "bb_p", "swoosh_p", "woods_p", "woods_night_p", "throwbackstadium_p"})
            maps.push_back({skin, Standard()});
        maps.push_back({"labs_circlepillars_p", Standard("pillars (standard outline)")});
        maps.push_back({"neotokyo_p", NeoTokyo()});
        maps.push_back({"labs_holyfield_p", Holyfield()});
        maps.push_back({"labs_holyfield_space_p", Holyfield()});
        maps.push_back({"labs_octagon_p", Octagon()});
        maps.push_back({"labs_octagon_02_p", Octagon()});
        maps.push_back({"labs_doublegoal_p", DoubleGoal()});
        maps.push_back({"labs_doublegoal_v2_p", DoubleGoal()});
        maps.push_back({"shattershot_p", Hexagon()});
        maps.push_back({"hoopsstadium_p", Court()});
        maps.push_back({"hoopsstreet_p", Court()});
        return maps;
    }();
    return table;
}

// A car's reach beyond its centre, so the farthest car of a recording stands inside the box.
constexpr float UnknownArenaRoom = 100;

}  // namespace

const Arena& StandardArena() {
    static const Arena standard = Standard();
    return standard;
}

const Arena* KnownArenaOf(std::string_view mapName) {
    const std::string map = AsciiLowercase(mapName);
    for (const MapArena& entry : Table())
        if (map == entry.lowercaseMap) return &entry.arena;
    return nullptr;
}

void RecordedExtent::include(const Vector& location) {
    maxAbsX = std::max(maxAbsX, std::abs(location.X));
    maxAbsY = std::max(maxAbsY, std::abs(location.Y));
    minZ = empty ? location.Z : std::min(minZ, location.Z);
    maxZ = empty ? location.Z : std::max(maxZ, location.Z);
    empty = false;
}

Arena UnknownArenaAround(const RecordedExtent& extent) {
    Arena a;
    a.name = "unknown arena";
    a.known = false;
    a.halfWidth = extent.maxAbsX + UnknownArenaRoom;
    a.halfLength = extent.maxAbsY + UnknownArenaRoom;
    a.floor = std::min(0.0f, extent.minZ - UnknownArenaRoom);
    a.ceiling = std::max(extent.maxZ, 0.0f) + UnknownArenaRoom;
    a.soccarBoostPads = false;
    a.centreCircleRadius = 0;
    return a;
}

bool SameMap(std::string_view a, std::string_view b) { return AsciiLowercase(a) == AsciiLowercase(b); }

Arena ArenaOfMap(std::string_view mapName) {
    if (const Arena* known = KnownArenaOf(mapName)) return *known;
    Arena unknown = Standard("unknown arena");
    unknown.known = false;
    unknown.goals.clear();
    unknown.soccarBoostPads = false;
    unknown.cornerAlongSide = unknown.cornerAlongEnd = 0;
    return unknown;
}

bool ArenaHolds(const Arena& a, const Vector& location, float tolerance) {
    const float x = std::abs(location.X), y = std::abs(location.Y), z = location.Z;
    if (z < a.floor - tolerance || z > a.ceiling + tolerance) return false;
    // In the field: inside the side and end walls and the corner walls.
    const float side = a.cornerAlongSide, end = a.cornerAlongEnd;
    const float cornerLength = std::hypot(side, end);
    const bool insideCorner =
        cornerLength == 0 ||
        ((x - a.halfWidth) * side + (y - (a.halfLength - side)) * end) / cornerLength <= tolerance;
    if (x <= a.halfWidth + tolerance && y <= a.halfLength + tolerance && insideCorner) return true;
    // In a net behind an end wall.
    for (const GoalMouth& goal : a.goals)
        if (y <= a.halfLength + goal.depth + tolerance && x <= goal.halfWidth + tolerance &&
            z >= goal.bottom - tolerance && z <= goal.top + tolerance)
            return true;
    return false;
}

std::string ArenaCaption(std::string_view mapName, const Arena& arena) {
    const std::string map = mapName.empty() ? std::string("no map name") : Garage::ShortLabel(Garage::OneLine(mapName));
    return map + ": " + arena.name;
}

}  // namespace emu
