// The arena table: which map is played on which arena, what lies inside each,
// and the physics bounded by it.

#include "emulator/physics/arenas.h"

#include <gtest/gtest.h>

#include <string>

#include "emulator/physics/arena.h"
#include "emulator/physics/kickoff.h"
#include "emulator/physics/physics_world.h"

namespace emu {
namespace {

// Lookup

struct MapCase {
    const char* map;
    // Cases with a null arena expect the lookup to fail.
    const char* arena;  // null: a map the emulator does not know
};

// KnownArenaOf returns null for a map not in the table, while ArenaOfMap always returns an arena,
// marked not known and named "unknown arena". Matching ignores case but nothing else, so a
// trailing space or an empty name is unknown. Several distinct maps share the standard field;
// Neotokyo_p has its own arena, yet NeoTokyo_Standard_P maps to the standard one.
TEST(ArenaTable, MapsAreLookedUpWithoutRegardToCase) {
    const MapCase cases[] = {
        {"Stadium_P", "standard field"},
        {"stadium_p", "standard field"},
        {"STADIUM_P", "standard field"},
        {"EuroStadium_P", "standard field"},
        {"Underwater_P", "standard field"},
        {"ARC_P", "standard field"},
        {"throwbackstadium_P", "standard field"},
        {"Neotokyo_p", "Neo Tokyo"},
        {"NeoTokyo_Standard_P", "standard field"},
        {"labs_Octagon_P", "octagon"},
        {"labs_Octagon_02_P", "octagon"},
        {"ShatterShot_P", "hexagon with a breakable floor"},
        {"HoopsStadium_P", "basketball court"},
        {"hoopsStreet_p", "basketball court"},
        {"Labs_CirclePillars_P", "pillars (standard outline)"},
        {"labs_doublegoal_p", "double goal"},
        {"Some_New_Map_P", nullptr},
        {"Stadium_P ", nullptr},
        {"", nullptr},
    };
    for (const MapCase& c : cases) {
        // Puts the map name into every failure message for this iteration of the loop.
        SCOPED_TRACE(std::string("map '") + c.map + "'");
        const Arena* arena = KnownArenaOf(c.map);
        if (c.arena == nullptr) {
            EXPECT_EQ(arena, nullptr);
            EXPECT_FALSE(ArenaOfMap(c.map).known);
            EXPECT_EQ(ArenaOfMap(c.map).name, "unknown arena");
        } else {
            ASSERT_NE(arena, nullptr);
            EXPECT_EQ(arena->name, c.arena);
            EXPECT_TRUE(arena->known);
            EXPECT_EQ(ArenaOfMap(c.map).name, c.arena);
        }
    }
}

// The standard arena must match the fixed arena:: figures, have exactly one goal entry, and not
// let its corners bound the physics.
TEST(ArenaTable, TheStandardFieldIsTheFiguresThePhysicsAlwaysHad) {
    const Arena& standard = StandardArena();
    EXPECT_EQ(standard.halfWidth, arena::SideWallX);
    EXPECT_EQ(standard.halfLength, arena::GoalLineY);
    EXPECT_EQ(standard.ceiling, arena::CeilingZ);
    EXPECT_EQ(standard.floor, 0);
    ASSERT_EQ(standard.goals.size(), 1u);
    EXPECT_EQ(standard.goals[0].halfWidth, arena::GoalHalfWidth);
    EXPECT_EQ(standard.goals[0].top, arena::GoalHeight);
    EXPECT_EQ(standard.goals[0].depth, arena::GoalDepth);
    EXPECT_FALSE(standard.cornersBoundPhysics) << "the physics' walls stay flat to the corners";
}

// A caption is the map name as given, then ": ", then the arena's name; a newline in the name is
// shown as a backslash and n, and an empty name reads "no map name".
TEST(ArenaTable, CaptionsNameTheMapAsItIsSpeltAndItsArena) {
    EXPECT_EQ(ArenaCaption("HoopsStadium_P", *KnownArenaOf("HoopsStadium_P")), "HoopsStadium_P: basketball court");
    EXPECT_EQ(ArenaCaption("Odd\nMap", ArenaOfMap("Odd\nMap")), "Odd\\nMap: unknown arena");
    EXPECT_EQ(ArenaCaption("", ArenaOfMap("")), "no map name: unknown arena");
}

// What lies inside

struct PointCase {
    const char* what;
    const char* map;
    Vector at;
    bool inside;
};

// Each point is also checked mirrored through the centre in X and Y with Z kept, so every shape
// listed must be symmetric that way. For the standard field, a side wall point at X 4080 is inside
// and one at 4200 is outside. The net reaches Y 5990 but not 6100. A corner point at (4000, 5000)
// lies outside the drawn shape even though the physics walls stay flat there.
TEST(ArenaTable, PointsInsideAndOutsideEachShape) {
    const PointCase cases[] = {
        {"centre spot", "Stadium_P", {0, 0, 93}, true},
        {"deep in a net", "Stadium_P", {800, 5990, 300}, true},
        {"behind a net", "Stadium_P", {0, 6100, 100}, false},
        {"beside a net, behind the end wall", "Stadium_P", {1500, 5500, 100}, false},
        {"above a net's roof", "Stadium_P", {0, 5500, 700}, false},
        {"in a corner's ramp, which the drawing cuts off", "Stadium_P", {4000, 5000, 17}, false},
        {"on a side wall", "Stadium_P", {4080, 0, 1000}, true},
        {"past a side wall", "Stadium_P", {4200, 0, 1000}, false},
        {"on the ceiling", "Stadium_P", {0, 0, 2030}, true},
        {"on the octagon's side wall", "labs_Octagon_P", {5100, 0, 300}, true},
        {"in the octagon's corner", "labs_Octagon_P", {4500, 4500, 17}, false},
        {"on the hexagon's corner on the centre line", "ShatterShot_P", {5350, 0, 17}, true},
        {"by the hexagon's end wall", "ShatterShot_P", {2600, 4650, 17}, true},
        {"outside the hexagon's slanted wall", "ShatterShot_P", {4000, 3000, 17}, false},
        {"behind the hexagon's end wall (no nets)", "ShatterShot_P", {0, 4800, 17}, false},
        {"under a hoop", "HoopsStadium_P", {0, 3000, 93}, true},
        {"past the court's side", "HoopsStadium_P", {3100, 0, 93}, false},
        {"behind the court's end wall", "HoopsStadium_P", {0, 3700, 93}, false},
        {"in Neo Tokyo's deeper net", "Neotokyo_p", {300, 6060, 260}, true},
        {"on Neo Tokyo's higher ceiling", "Neotokyo_p", {3556, 1125, 2389}, true},
        {"in the upper goal's net", "labs_doublegoal_p", {0, 5600, 1400}, true},
        {"between the goals, behind the end wall", "labs_doublegoal_p", {0, 5600, 900}, false},
    };
    for (const PointCase& c : cases) {
        const Arena* arena = KnownArenaOf(c.map);
        ASSERT_NE(arena, nullptr) << c.map;
        EXPECT_EQ(ArenaHolds(*arena, c.at, 0), c.inside) << c.what;
        EXPECT_EQ(ArenaHolds(*arena, {-c.at.X, -c.at.Y, c.at.Z}, 0), c.inside) << c.what << ", mirrored";
    }
}

// The extent records |X| up to 6000 and |Y| up to 7200, so the made-up arena must also hold
// (-6000, -7200), which was never recorded. It has no goals and is padded by at least 60 uu beyond
// its widest point, but by less than 300, since X 6300 lies outside.
TEST(ArenaTable, AnUnknownArenaHoldsWhatItWasMadeAroundWithRoomForACar) {
    RecordedExtent extent;
    for (const Vector at : {Vector{6000, -200, 17}, Vector{-300, 7200, 17}, Vector{0, 0, 2600}, Vector{10, 10, -40}})
        extent.include(at);
    const Arena arena = UnknownArenaAround(extent);
    EXPECT_FALSE(arena.known);
    EXPECT_TRUE(arena.goals.empty());
    for (const Vector at : {Vector{6000, -200, 17}, Vector{-6000, -7200, 17}, Vector{0, 0, 2600}, Vector{10, 10, -40}})
        EXPECT_TRUE(ArenaHolds(arena, at, 0)) << at.X << ", " << at.Y << ", " << at.Z;
    EXPECT_GE(arena.halfWidth, 6000 + 60) << "a car at the edge is drawn whole";
    EXPECT_FALSE(ArenaHolds(arena, {6300, 0, 17}, 0));
}

// Kickoffs and physics on each arena

TEST(ArenaPhysics, EveryKickoffAndRespawnSpotStandsInsideItsArena) {
    for (const char* map : {"Stadium_P", "Neotokyo_p", "labs_Octagon_P", "ShatterShot_P", "HoopsStadium_P",
                            "labs_doublegoal_p", "Labs_Holyfield_Space_P"}) {
        // Dereferences without a null check, so every map listed must be in the table.
        const Arena& arena = *KnownArenaOf(map);
        for (const int team : {0, 1}) {
            // Checks eight kickoff slots for each team, then that team's respawn spot, all against
            // the arena being played.
            for (int slot = 0; slot < 8; ++slot)
                EXPECT_TRUE(ArenaHolds(arena, kickoffSpot(team, slot, arena).location, 0))
                    << map << " team " << team << " slot " << slot;
            EXPECT_TRUE(ArenaHolds(arena, respawnSpot(team, arena).location, 0)) << map << " team " << team;
        }
    }
}

// A car drives at full throttle for 3 seconds, with the ball out of play. It must stay inside the
// arena after every step and end at least as far out in |X| as the case gives; only X is checked.
// The octagon lets it pass the standard side wall to reach 5100.
TEST(ArenaPhysics, ACarKeepsToItsArenasWalls) {
    struct Case {
        const char* what;
        const char* map;
        Vector from;
        std::int32_t yaw;
        Vector2 reachAtLeast;  // |x| and |y| the car gets to
    };
    const Case cases[] = {
        {"past the standard side wall on the octagon", "labs_Octagon_P", {4000, 0, 17}, 0, {5100, 0}},
        {"into the hexagon's corner on the centre line", "ShatterShot_P", {4000, 0, 17}, 0, {5200, 0}},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(*KnownArenaOf(c.map));
        world.ball.inPlay = false;
        PhysicsCar car;
        car.body.location = c.from;
        car.body.rotation.Yaw = c.yaw;
        car.input.throttle = 1;
        world.cars.push_back(car);
        for (int step = 0; step < 3 * PhysicsWorld::StepsPerSecond; ++step) {
            world.step();
            ASSERT_TRUE(ArenaHolds(world.arena, world.cars[0].body.location, 0)) << c.what << " at step " << step;
        }
        EXPECT_GE(std::abs(world.cars[0].body.location.X), static_cast<float>(c.reachAtLeast.X)) << c.what;
    }
}

// The ball starts at (3000, 2000) moving 2000 uu/s in both +X and +Y, toward a slanted wall. A
// negative sum of its velocity components after 2 seconds shows that it came back off that wall.
TEST(ArenaPhysics, TheBallBouncesOffTheSlantedWallsOfAHexagon) {
    PhysicsWorld world(*KnownArenaOf("ShatterShot_P"));
    world.ball.body.location = {3000, 2000, 300};
    world.ball.body.velocity = {2000, 2000, 0};
    for (int step = 0; step < 2 * PhysicsWorld::StepsPerSecond; ++step) {
        world.step();
        ASSERT_TRUE(ArenaHolds(world.arena, world.ball.body.location, 0)) << "step " << step;
    }
    EXPECT_LT(world.ball.body.velocity.X + world.ball.body.velocity.Y, 0) << "came back off the wall";
}

// Counts every goalForTeam reported over 2 seconds and keeps the last scorer. At most one goal may
// count. On the court, a ball scores only by coming down through a hoop, and at -Y team 1 scores.
// The hexagon's end wall gives no goal at all.
TEST(ArenaPhysics, GoalsCountWhereTheArenaHasThem) {
    struct Case {
        const char* what;
        const char* map;
        Vector from, velocity;
        std::optional<int> scorer;
    };
    const Case cases[] = {
        {"into the standard goal at +y", "Stadium_P", {0, 4800, 93}, {0, 2000, 0}, 0},
        {"into the octagon's goal at -y", "labs_Octagon_P", {0, -4800, 93}, {0, -2000, 0}, 1},
        {"through the upper goal", "labs_doublegoal_p", {0, 4800, 1400}, {0, 2000, 325}, 0},
        {"against the court's end wall", "HoopsStadium_P", {0, 3300, 93}, {0, 2000, 0}, std::nullopt},
        {"down through the hoop at +y", "HoopsStadium_P", {0, 3000, 600}, {0, 0, -500}, 0},
        {"down through the hoop at -y", "HoopsStadium_P", {200, -3100, 600}, {0, 0, -500}, 1},
        {"down beside the hoop", "HoopsStadium_P", {0, 2000, 600}, {0, 0, -500}, std::nullopt},
        {"against the hexagon's end wall", "ShatterShot_P", {0, 4400, 93}, {0, 2000, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(*KnownArenaOf(c.map));
        world.ball.body.location = c.from;
        world.ball.body.velocity = c.velocity;
        std::optional<int> scorer;
        int goals = 0;
        for (int step = 0; step < 2 * PhysicsWorld::StepsPerSecond; ++step)
            if (const auto scored = world.step().goalForTeam) {
                scorer = scored;
                ++goals;
            }
        EXPECT_EQ(scorer, c.scorer) << c.what;
        EXPECT_LE(goals, 1) << c.what;
    }
}

}  // namespace
}  // namespace emu
