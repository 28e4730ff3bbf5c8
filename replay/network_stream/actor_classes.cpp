/*
 * Resolves each object in a replay's network stream to a description of its class: the class
 * chain, actor kind, initial data layout and one attribute slot per stream id. The constructor
 * indexes the object names, the class index and the net cache, rejecting object indices outside
 * the objects list, and sizes two lazy caches. classOf builds an ObjectClass on first request from
 * chainOf, the rule tables and the net caches of every class on the chain, then returns the stored
 * one on later calls. attributeSlot fills and caches one slot per attribute object in the same
 * lazy way.
 */
#include "replay/network_stream/actor_classes.h"

#include <algorithm>
#include <cctype>

#include "replay/network_stream/bit_reader.h"
#include "replay/network_stream/class_hierarchy.h"

namespace replay::stream {

namespace {

// A loop in the class tables would otherwise walk forever.
constexpr std::size_t MaxChainLength = 64;

// Kind of a creation record's initial data, by the first of these names met on the class chain.
struct InitialDataRule {
    std::string_view name;
    InitialData data;
};
// The first chain name that both appears in the objects list and has a rule wins; the chain runs
// from the object up to its root classes, so Engine.Actor last gives any other actor Location.
constexpr InitialDataRule InitialDataRules[] = {
    {"TAGame.RBActor_TA", InitialData::LocationAndRotation},
    {"TAGame.KeepUpIndicator_TA", InitialData::LocationAndRotation},
    {"TAGame.CrowdActor_TA", InitialData::None},
    {"TAGame.CrowdManager_TA", InitialData::None},
    {"TAGame.VehiclePickup_Boost_TA", InitialData::None},
    {"TAGame.InMapScoreboard_TA", InitialData::None},
    {"TAGame.BreakOutActor_Platform_TA", InitialData::None},
    {"TAGame.PlayerStart_Platform_TA", InitialData::None},
    {"TAGame.HauntedBallTrapTrigger_TA", InitialData::None},
    {"Engine.ZoneInfo", InitialData::None},
    {"Engine.Actor", InitialData::Location},
};

// Kind of actor, by the first of these classes on its chain.
struct KindRule {
    std::string_view className;
    ActorKind kind;
};
// The nearest class on the chain with a rule decides the kind; with no match the kind keeps its
// default.
constexpr KindRule KindRules[] = {
    {"TAGame.Car_TA", ActorKind::Car},
    {"TAGame.Ball_TA", ActorKind::Ball},
    {"TAGame.PRI_TA", ActorKind::Player},
    {"TAGame.Team_TA", ActorKind::Team},
    {"TAGame.CarComponent_Boost_TA", ActorKind::BoostComponent},
    {"TAGame.GameEvent_TA", ActorKind::Match},
    {"TAGame.CrowdActor_TA", ActorKind::Crowd},
};

struct RoleRule {
    std::string_view attributeName;
    AttributeRole role;
    Encoding encoding;  // the layout the role's reader expects
};
constexpr RoleRule RoleRules[] = {
    {"TAGame.RBActor_TA:ReplicatedRBState", AttributeRole::RigidBody, Encoding::RigidBody},
    {"TAGame.Vehicle_TA:ReplicatedSteer", AttributeRole::Steer, Encoding::Byte},
    {"TAGame.Vehicle_TA:ReplicatedThrottle", AttributeRole::Throttle, Encoding::Byte},
    {"TAGame.Vehicle_TA:bReplicatedHandbrake", AttributeRole::Handbrake, Encoding::Boolean},
    {"Engine.Pawn:PlayerReplicationInfo", AttributeRole::CarPlayer, Encoding::ObjectRef},
    {"TAGame.CarComponent_TA:Vehicle", AttributeRole::ComponentVehicle, Encoding::ObjectRef},
    {"TAGame.CarComponent_Boost_TA:ReplicatedBoostAmount", AttributeRole::BoostAmount, Encoding::Byte},
    {"TAGame.CarComponent_Boost_TA:ReplicatedBoost", AttributeRole::ReplicatedBoost, Encoding::ReplicatedBoost},
    {"Engine.PlayerReplicationInfo:PlayerName", AttributeRole::PlayerName, Encoding::String},
    {"Engine.PlayerReplicationInfo:Team", AttributeRole::PlayerTeam, Encoding::ObjectRef},
    {"Engine.TeamInfo:Score", AttributeRole::TeamScore, Encoding::Int32},
    {"TAGame.GameEvent_Soccar_TA:SecondsRemaining", AttributeRole::SecondsRemaining, Encoding::Int32},
    {"TAGame.GameEvent_TA:ReplicatedRoundCountDownNumber", AttributeRole::RoundCountdown, Encoding::Int32},
    {"TAGame.CrowdActor_TA:ReplicatedRoundCountDownNumber", AttributeRole::RoundCountdown, Encoding::Int32},
    {"TAGame.GameEvent_TA:ReplicatedGameStateTimeRemaining", AttributeRole::GameStateTimeRemaining, Encoding::Int32},
    {"TAGame.Ball_TA:HitTeamNum", AttributeRole::BallHitTeam, Encoding::Byte},
    {"TAGame.Ball_Breakout_TA:LastTeamTouch", AttributeRole::BallHitTeam, Encoding::Byte},
    {"TAGame.Ball_Haunted_TA:LastTeamTouch", AttributeRole::BallHitTeam, Encoding::Byte},
};

// Both the name and the encoding must match, so an attribute whose layout differs from its role's
// reader gets None.
AttributeRole RoleOf(std::string_view attributeName, Encoding encoding) {
    for (const RoleRule& rule : RoleRules)
        if (rule.attributeName == attributeName && rule.encoding == encoding) return rule.role;
    return AttributeRole::None;
}

void CheckObjectIndex(std::uint32_t index, std::size_t objectCount, std::string_view where) {
    if (index >= objectCount)
        throw StreamError(std::string(where) + " names object " + std::to_string(index) +
                          ", outside the objects list of " + std::to_string(objectCount));
}

// Fallbacks for objects the class table does not know: "Pkg.Default__Name" and "…PersistentLevel.Short_12".
std::string FallbackClassOf(std::string_view objectName) {
    // For example, "TAGame.Default__Car_TA" becomes "TAGame.Car_TA".
    constexpr std::string_view Default = "Default__";
    if (const std::size_t dot = objectName.find('.'); dot != std::string_view::npos &&
                                                      objectName.substr(dot + 1).starts_with(Default))
        return std::string(objectName.substr(0, dot + 1)) + std::string(objectName.substr(dot + 1 + Default.size()));
    // For example, "X.TheWorld:PersistentLevel.CrowdActor_TA_5" becomes "TAGame.CrowdActor_TA".
    // The part after the last underscore must be non-empty and all digits.
    constexpr std::string_view Level = "TheWorld:PersistentLevel.";
    if (const std::size_t level = objectName.find(Level); level != std::string_view::npos) {
        std::string_view placed = objectName.substr(level + Level.size());
        const std::size_t underscore = placed.rfind('_');
        if (underscore != std::string_view::npos && underscore + 1 < placed.size() &&
            std::all_of(placed.begin() + static_cast<std::ptrdiff_t>(underscore + 1), placed.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            return "TAGame." + std::string(placed.substr(0, underscore));
    }
    // An empty result means no fallback exists; chainOf then throws.
    return {};
}

}  // namespace

ActorClasses::ActorClasses(const NetworkStreamInput& input, const StreamVersion& version)
    : objects_(input.objects), version_(version) {
    const std::size_t count = objects_.size();
    firstObjectIndex_.reserve(count);
    productOfObject_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // emplace does not overwrite, so a repeated name keeps its first index.
        firstObjectIndex_.emplace(objects_[i], i);
        productOfObject_[i] = ProductAttributeOf(objects_[i]);
    }
    for (const ClassIndexEntry& entry : input.classIndices) {
        CheckObjectIndex(entry.objectIndex, count, "class index entry " + entry.className);
        classObjectIndex_.emplace(entry.className, entry.objectIndex);
    }
    for (const NetCacheEntry& entry : input.netCache) {
        CheckObjectIndex(entry.objectIndex, count, "a net cache entry");
        for (const NetCacheAttribute& attribute : entry.attributes)
            CheckObjectIndex(attribute.objectIndex, count, "a net cache attribute");
        // Stores pointers into input.netCache grouped by object index, so `input` must outlive
        // this object.
        netCacheOfObject_[entry.objectIndex].push_back(&entry);
    }
    // Both caches have one entry per object and are filled on demand.
    attributeOfObject_.resize(count);
    classOfObject_.resize(count);
}

std::vector<std::string> ActorClasses::chainOf(std::uint32_t objectId) const {
    const std::string& name = objects_[objectId];
    std::string className;
    // Tries the known-class table on the normalised name first, then the name itself when the
    // class index lists it, then the name-based fallback.
    if (std::optional<std::string_view> known = KnownClassOfObject(NormaliseObjectName(name))) {
        className = *known;
    } else if (classObjectIndex_.contains(name)) {
        className = name;
    } else {
        className = FallbackClassOf(name);
        if (className.empty()) throw StreamError("no class is known for object " + std::to_string(objectId) + " " + name);
    }
    // The object itself, then its class (the same name when the object is a class), then the parents.
    std::vector<std::string> chain{name, className};
    // Follows ParentClass until there is none; MaxChainLength stops a cycle in the tables.
    while (std::optional<std::string_view> parent = ParentClass(chain.back())) {
        if (chain.size() >= MaxChainLength)
            throw StreamError("the class chain of object " + std::to_string(objectId) + " " + name + " does not end");
        chain.emplace_back(*parent);
    }
    return chain;
}

InitialData ActorClasses::initialDataOf(const std::vector<std::string>& chain) const {
    for (const std::string& name : chain) {
        // A rule name counts only if that name also occurs in the objects list.
        if (!firstObjectIndex_.contains(name)) continue;
        for (const InitialDataRule& rule : InitialDataRules)
            if (rule.name == name) return rule.data;
    }
    return InitialData::None;
}

const AttributeSlot& ActorClasses::attributeSlot(std::uint32_t attributeObject) {
    AttributeSlot& slot = attributeOfObject_[attributeObject];
    // The Missing sentinel marks a slot not yet filled, so each attribute object is resolved once.
    if (slot.object == AttributeSlot::Missing) {
        slot.object = attributeObject;
        slot.encoding = EncodingOfAttribute(objects_[attributeObject]);
        slot.role = RoleOf(objects_[attributeObject], slot.encoding);
        slot.fixedBits = FixedValueBits(slot.encoding, version_);
    }
    return slot;
}

const ObjectClass& ActorClasses::classOf(std::uint32_t objectId) {
    // The range check comes before the cache lookup, which indexes by objectId.
    if (objectId >= objects_.size())
        throw StreamError("new actor's object " + std::to_string(objectId) + " is outside the objects list of " +
                          std::to_string(objects_.size()));
    if (classOfObject_[objectId]) return *classOfObject_[objectId];

    const std::vector<std::string> chain = chainOf(objectId);
    auto built = std::make_unique<ObjectClass>();
    ObjectClass& cls = *built;
    // chain[1] is the class; it equals chain[0] when the object is itself a class.
    cls.className = chain[1];
    cls.initialData = initialDataOf(chain);
    for (const std::string& name : chain) {
        const auto rule = std::find_if(std::begin(KindRules), std::end(KindRules),
                                       [&](const KindRule& r) { return r.className == name; });
        if (rule != std::end(KindRules)) {
            cls.kind = rule->kind;
            break;
        }
    }
    // A team's number comes from the last character of its object name: a name ending in '0' gives
    // 0, one ending in '1' gives 1, anything else none.
    if (cls.kind == ActorKind::Team && !chain[0].empty() && (chain[0].back() == '0' || chain[0].back() == '1'))
        cls.teamNumber = chain[0].back() - '0';

    // The union of the net cache lists of every class on the chain.
    for (const std::string& name : chain) {
        // The class object comes from the class index first, then from the first object with that
        // name; a name found in neither is skipped.
        std::uint32_t classObject = 0;
        if (auto found = classObjectIndex_.find(name); found != classObjectIndex_.end()) classObject = found->second;
        else if (auto first = firstObjectIndex_.find(name); first != firstObjectIndex_.end()) classObject = first->second;
        else continue;
        const auto entries = netCacheOfObject_.find(classObject);
        if (entries == netCacheOfObject_.end()) continue;
        for (const NetCacheEntry* entry : entries->second) {
            for (const NetCacheAttribute& attribute : entry->attributes) {
                // Bounds the stream id before it sizes the slot vector.
                if (attribute.streamId >= MaxStreamIds)
                    throw StreamError("class " + name + " has stream id " + std::to_string(attribute.streamId) +
                                      ", above the limit of " + std::to_string(MaxStreamIds - 1));
                if (attribute.streamId >= cls.attributes.size()) cls.attributes.resize(attribute.streamId + 1);
                AttributeSlot& slot = cls.attributes[attribute.streamId];
                // The first slot filled for a stream id stays, so the class nearest the object
                // wins over its parents.
                if (slot.object == AttributeSlot::Missing) slot = attributeSlot(attribute.objectIndex);
            }
        }
    }
    // One past the highest stream id seen; ids in the gaps keep Missing slots.
    cls.streamIdBound = static_cast<std::uint32_t>(cls.attributes.size());
    classOfObject_[objectId] = std::move(built);
    return cls;
}

}  // namespace replay::stream
