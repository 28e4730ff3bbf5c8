#pragma once
// One file's lookups, built once per decode: what class each created object belongs to, what its
// creation record carries, and the attribute table its updates are read with.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "replay/network_stream/attribute_encodings.h"
#include "replay/network_stream/network_stream_input.h"
#include "replay/network_stream/replay_frames.h"
#include "replay/network_stream/stream_values.h"

namespace replay::stream {

enum class InitialData : std::uint8_t { None, Location, LocationAndRotation };

// The attributes whose values make up the replayed state; every other value is skipped.
enum class AttributeRole : std::uint8_t {
    None,
    RigidBody,
    Steer,
    Throttle,
    Handbrake,
    CarPlayer,
    ComponentVehicle,
    BoostAmount,
    ReplicatedBoost,
    PlayerName,
    PlayerTeam,
    TeamScore,
    SecondsRemaining,
    RoundCountdown,
    GameStateTimeRemaining,
    BallHitTeam,
};

struct AttributeSlot {
    static constexpr std::uint32_t Missing = UINT32_MAX;
    std::uint32_t object = Missing;  // the attribute's entry in the objects list
    Encoding encoding = Encoding::Unknown;
    AttributeRole role = AttributeRole::None;
    std::uint32_t fixedBits = 0;  // bits of every value, or 0 when the size varies
};

struct ObjectClass {
    std::string className;
    InitialData initialData = InitialData::None;
    ActorKind kind = ActorKind::Other;
    std::int32_t teamNumber = -1;  // team actors: 0 blue, 1 orange
    std::uint32_t streamIdBound = 0;
    std::vector<AttributeSlot> attributes;  // by stream id
};

// Tables wider than this are taken as damage (real classes stay below 140 stream ids).
constexpr std::uint32_t MaxStreamIds = 65536;

class ActorClasses {
public:
    // Throws StreamError when the body's tables name objects outside the objects list.
    ActorClasses(const NetworkStreamInput& input, const StreamVersion& version);

    // Built on the first creation of the object; throws StreamError when its class cannot be found.
    const ObjectClass& classOf(std::uint32_t objectId);

    std::size_t objectCount() const { return objects_.size(); }
    const std::string& objectName(std::uint32_t objectId) const { return objects_[objectId]; }
    std::span<const ProductAttribute> productAttributes() const { return productOfObject_; }

private:
    std::vector<std::string> chainOf(std::uint32_t objectId) const;
    InitialData initialDataOf(const std::vector<std::string>& chain) const;
    const AttributeSlot& attributeSlot(std::uint32_t attributeObject);

    const std::vector<std::string>& objects_;
    StreamVersion version_;
    std::unordered_map<std::string_view, std::uint32_t> firstObjectIndex_;
    std::unordered_map<std::string_view, std::uint32_t> classObjectIndex_;
    std::unordered_map<std::uint32_t, std::vector<const NetCacheEntry*>> netCacheOfObject_;
    std::vector<ProductAttribute> productOfObject_;
    std::vector<AttributeSlot> attributeOfObject_;  // by object index, resolved on first use
    std::vector<std::unique_ptr<ObjectClass>> classOfObject_;
};

}  // namespace replay::stream
