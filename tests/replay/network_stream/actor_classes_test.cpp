// From a created object to its class, its creation data and its attribute table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "replay/network_stream/actor_classes.h"
#include "replay/network_stream/class_hierarchy.h"
#include "tests/replay/network_stream/synthetic_match.h"

namespace {

using replay::stream::ActorClasses;
using replay::stream::ActorKind;
using replay::stream::AttributeRole;
using replay::stream::InitialData;
using replay::stream::StreamError;
using namespace replay::stream::test;

TEST(ClassHierarchy, PlacedObjectsShareTheirClassEntry) {
    // Placed pickups and crowd actors lose their map prefix and trailing number, so all their
    // instances share one class entry. A goal volume and an archetype keep their names.
    EXPECT_EQ(replay::stream::NormaliseObjectName("Stadium_P.TheWorld:PersistentLevel.VehiclePickup_Boost_TA_30"),
              "TheWorld:PersistentLevel.VehiclePickup_Boost_TA");
    EXPECT_EQ(replay::stream::NormaliseObjectName("Park_P.TheWorld:PersistentLevel.CrowdActor_TA_2"),
              "TheWorld:PersistentLevel.CrowdActor_TA");
    EXPECT_EQ(replay::stream::NormaliseObjectName("Stadium_P.TheWorld:PersistentLevel.GoalVolume_TA_4"),
              "Stadium_P.TheWorld:PersistentLevel.GoalVolume_TA_4");
    EXPECT_EQ(replay::stream::NormaliseObjectName("Archetypes.Car.Car_Default"), "Archetypes.Car.Car_Default");
    EXPECT_EQ(replay::stream::KnownClassOfObject("Archetypes.Ball.Ball_Default"), "TAGame.Ball_TA");
    // The parent chain climbs to Core.Object, whose parent is nullopt, and that ends the chain.
    EXPECT_EQ(replay::stream::ParentClass("TAGame.CarComponent_Boost_TA"), "TAGame.CarComponent_AirActivate_TA");
    EXPECT_EQ(replay::stream::ParentClass("Engine.Actor"), "Core.Object");
    EXPECT_EQ(replay::stream::ParentClass("Core.Object"), std::nullopt);
}

// Tables built over the synthetic match's body, plus objects added per case.
struct Classes {
    replay::stream::NetworkStreamInput input;
    replay::stream::StreamVersion version;
    std::unique_ptr<ActorClasses> classes;

    // Extra objects go after the match's own, so the one added last is at last(). The version
    // switches come from the extended input before the tables are built on it.
    explicit Classes(std::vector<std::string> extraObjects = {}) {
        SyntheticMatch match;
        input = match.input();
        for (std::string& object : extraObjects) input.objects.push_back(std::move(object));
        version = replay::stream::VersionSwitches(input);
        classes = std::make_unique<ActorClasses>(input, version);
    }
    // Index of the object appended last.
    std::uint32_t last() const { return static_cast<std::uint32_t>(input.objects.size() - 1); }
};

TEST(ActorClasses, CarTableIsTheUnionOfItsClassChain) {
    Classes tables;
    // The car's table merges the attributes of each class up its chain into one table indexed by
    // stream id.
    const replay::stream::ObjectClass& car = tables.classes->classOf(CarArchetype);
    EXPECT_EQ(car.className, "TAGame.Car_TA");
    EXPECT_EQ(car.kind, ActorKind::Car);
    EXPECT_EQ(car.initialData, InitialData::LocationAndRotation);
    // Asserted, because the lookups below index the table by ids that must lie under the bound.
    ASSERT_EQ(car.streamIdBound, car::Bound);
    EXPECT_EQ(car.attributes[car::RigidBody].role, AttributeRole::RigidBody);  // from TAGame.RBActor_TA
    EXPECT_EQ(car.attributes[car::Steer].role, AttributeRole::Steer);         // from TAGame.Vehicle_TA
    EXPECT_EQ(car.attributes[car::Player].role, AttributeRole::CarPlayer);    // from Engine.Pawn
    EXPECT_EQ(car.attributes[car::Steer].fixedBits, 8u);
}

TEST(ActorClasses, KindsAndCreationDataFollowTheClass) {
    Classes tables;
    const struct {
        Object object;
        ActorKind kind;
        InitialData data;
        std::int32_t team;
    } cases[] = {
        {BallArchetype, ActorKind::Ball, InitialData::LocationAndRotation, -1},
        {PlayerArchetype, ActorKind::Player, InitialData::Location, -1},
        {Team0Archetype, ActorKind::Team, InitialData::Location, 0},
        {Team1Archetype, ActorKind::Team, InitialData::Location, 1},
        {BoostArchetype, ActorKind::BoostComponent, InitialData::Location, -1},
        {MatchArchetype, ActorKind::Match, InitialData::Location, -1},
    };
    // Only the team archetypes carry a team number; the other kinds give -1.
    for (const auto& c : cases) {
        const replay::stream::ObjectClass& cls = tables.classes->classOf(c.object);
        EXPECT_EQ(cls.kind, c.kind) << tables.input.objects[c.object];
        EXPECT_EQ(cls.initialData, c.data) << tables.input.objects[c.object];
        EXPECT_EQ(cls.teamNumber, c.team) << tables.input.objects[c.object];
    }
}

TEST(ActorClasses, PlacedBoostPadCarriesNothing) {
    // The class object is added first, so the placed pad normalises to a known class. The pad then
    // has no creation data and no attribute ids at all.
    Classes tables({"TAGame.VehiclePickup_Boost_TA", "Stadium_P.TheWorld:PersistentLevel.VehiclePickup_Boost_TA_30"});
    const replay::stream::ObjectClass& pad = tables.classes->classOf(tables.last());
    EXPECT_EQ(pad.className, "TAGame.VehiclePickup_Boost_TA");
    EXPECT_EQ(pad.initialData, InitialData::None);
    EXPECT_EQ(pad.streamIdBound, 0u);
}

TEST(ActorClasses, UnknownDefaultAndPlacedObjectsFallBackToTheirNamedClass) {
    // An unknown default object drops Default__ to name its class, and an unknown placed one drops
    // its map prefix and number. A path that names no class throws, and so does an index past the
    // last object.
    Classes defaults({"TAGame.Default__Whatever_TA"});
    EXPECT_EQ(defaults.classes->classOf(defaults.last()).className, "TAGame.Whatever_TA");
    Classes placed({"Map_P.TheWorld:PersistentLevel.Gadget_TA_12"});
    EXPECT_EQ(placed.classes->classOf(placed.last()).className, "TAGame.Gadget_TA");
    Classes unknown({"Archetypes.Nothing.Known"});
    EXPECT_THROW(unknown.classes->classOf(unknown.last()), StreamError);
    EXPECT_THROW(unknown.classes->classOf(unknown.last() + 1), StreamError);
}

TEST(ActorClasses, StreamIdBoundComesFromTheLargestInheritedId) {
    // A class whose own largest id is 64 makes the bound 65: the case where the top bit is rare.
    SyntheticMatch match;
    replay::stream::NetworkStreamInput input = match.input();
    // Adds a team-class entry that places the team score at stream id 64. The bound becomes 64 + 1
    // = 65, while ids that nothing maps, such as 30, stay Missing.
    input.netCache.push_back({TeamClass, 0, 65, {{TeamScoreAttribute, 64}}});
    const replay::stream::StreamVersion version = replay::stream::VersionSwitches(input);
    ActorClasses classes(input, version);
    const replay::stream::ObjectClass& team = classes.classOf(Team0Archetype);
    EXPECT_EQ(team.streamIdBound, 65u);
    EXPECT_EQ(team.attributes[0].role, AttributeRole::TeamScore);
    EXPECT_EQ(team.attributes[64].role, AttributeRole::TeamScore);
    EXPECT_EQ(team.attributes[30].object, replay::stream::AttributeSlot::Missing);

    // An id at MaxStreamIds is too wide. Building the tables still succeeds; the error comes on
    // the class lookup.
    input.netCache.back().attributes[0].streamId = replay::stream::MaxStreamIds;
    ActorClasses wide(input, version);
    EXPECT_THROW(wide.classOf(Team0Archetype), StreamError);
}

}  // namespace
