#pragma once
// The value layouts of the network stream: primitives built on the bit reader, the rigid body, and a
// skip for every attribute encoding whose value the replayed state does not need.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>

#include "replay/network_stream/attribute_encodings.h"
#include "replay/network_stream/bit_reader.h"
#include "replay/network_stream/network_stream_input.h"

namespace replay::stream {

// Layout switches of one file's version, computed once.
struct StreamVersion {
    bool nameIdInNewActors = false;
    std::uint32_t vectorSizeBound = 20;  // 22 from net version 7
    bool quaternionRotation = false;     // rigid-body rotation as compressed quaternion (net version 7)
    bool scaledRigidBody = false;        // rigid-body values sent ×100 / ×10000 (net version 5)
    bool gameModeByte = false;
    bool reservationTail = false;
    bool sevenCameraFloats = false;
    bool newPaintedValue = false;
    bool newUserColorValue = false;
    bool longPlatformTwoId = false;
    bool platformSevenExtraBytes = false;
    bool gameServerIdIsText = false;
};

StreamVersion VersionSwitches(const NetworkStreamInput& input);

// Location, velocity and angular velocity go as integers: world units, units/s and rad/s times these.
struct RigidBodyScales {
    double location = 1;
    double velocity = 1;
    double angularVelocity = 1;
};
inline constexpr RigidBodyScales ScaledRigidBodyScales{100, 100, 10000};  // from net version 5
inline constexpr RigidBodyScales UnscaledRigidBodyScales{1, 10, 1000};    // before
constexpr const RigidBodyScales& RigidBodyScalesOf(const StreamVersion& version) {
    return version.scaledRigidBody ? ScaledRigidBodyScales : UnscaledRigidBodyScales;
}

// Rotations go as rotators, each component in 16 bits, before net version 7; from it as a compressed
// quaternion: the left-out component's index, then the other three, each from -1/√2 (0) to 1/√2 (all
// ones), √2 wide.
inline constexpr std::int32_t RotatorUnitsPerTurn = 65536;
inline constexpr std::uint32_t RotatorComponentBits = 16;
inline constexpr std::uint32_t QuaternionIndexBits = 2;
inline constexpr std::uint32_t QuaternionComponentBits = 18;
inline constexpr std::uint32_t QuaternionComponentMax = (1u << QuaternionComponentBits) - 1;
inline constexpr std::uint32_t CompressedQuaternionBits = QuaternionIndexBits + 3 * QuaternionComponentBits;
inline constexpr double QuaternionComponentSpan = std::numbers::sqrt2;

// Which product attribute an object names, for the values inside online loadouts.
enum class ProductAttribute : std::uint8_t { None, UserColor, Painted, TeamEdition, SpecialEdition, TitleId };
ProductAttribute ProductAttributeOf(std::string_view objectName);

struct IntVector {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

// A (flag, id) pair: flag 1 names an actor id, flag 0 an object index; -1 means none.
struct Reference {
    bool isActor = false;
    std::int32_t id = -1;
};

struct RigidBodyValue {
    bool sleeping = false;
    IntVector location;
    bool hasQuaternion = false;
    float quaternion[4] = {0, 0, 0, 1};  // x, y, z, w
    std::int32_t rotator[3] = {0, 0, 0};  // pitch, yaw, roll in 1/65536 turn (files before net version 7)
    IntVector linearVelocity;
    IntVector angularVelocity;
};

struct ValueContext {
    const StreamVersion& version;
    std::span<const ProductAttribute> productOfObject;  // by object index
};

// Pitch, yaw, roll in 1/256 turn.
IntVector ReadByteRotator(BitReader& reader);

// The hot readers are inline: a match file holds hundreds of thousands of them.

inline IntVector ReadVector(BitReader& reader, const StreamVersion& version) {
    const std::uint32_t size = reader.bounded(version.vectorSizeBound);
    const unsigned width = size + 2;
    const std::int32_t offset = std::int32_t{1} << (size + 1);
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    IntVector v;
    // Two or three components from one read of up to 57 bits.
    if (3 * width <= 57) {
        const std::uint64_t xyz = reader.wide(3 * width);
        v.x = static_cast<std::int32_t>(xyz & mask) - offset;
        v.y = static_cast<std::int32_t>((xyz >> width) & mask) - offset;
        v.z = static_cast<std::int32_t>(xyz >> (2 * width)) - offset;
        return v;
    }
    const std::uint64_t xy = reader.wide(2 * width);
    v.x = static_cast<std::int32_t>(xy & mask) - offset;
    v.y = static_cast<std::int32_t>(xy >> width) - offset;
    v.z = static_cast<std::int32_t>(reader.bits(width)) - offset;
    return v;
}

// A vector's bits without their values: what a reader that needs no positions takes of it.
inline void SkipVector(BitReader& reader, const StreamVersion& version) {
    const std::uint32_t size = reader.bounded(version.vectorSizeBound);
    reader.skip(3 * (size + 2));
}

inline Reference ReadReference(BitReader& reader) {
    Reference r;
    r.isActor = reader.bit();
    r.id = reader.i32();
    return r;
}

// Three sent components; the left-out one, never negative, completes the unit length.
inline void ReadQuaternion(BitReader& reader, float quaternion[4]) {
    std::uint64_t packed = reader.wide(CompressedQuaternionBits);  // all of it in one read
    const auto missing = static_cast<std::uint32_t>(packed & ((1u << QuaternionIndexBits) - 1));
    packed >>= QuaternionIndexBits;
    float sumOfSquares = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (i == missing) continue;
        const float c = (static_cast<float>(packed & QuaternionComponentMax) / static_cast<float>(QuaternionComponentMax) -
                         0.5f) *
                        static_cast<float>(QuaternionComponentSpan);
        packed >>= QuaternionComponentBits;
        quaternion[i] = c;
        sumOfSquares += c * c;
    }
    quaternion[missing] = std::sqrt(std::max(0.0f, 1.0f - sumOfSquares));
}

inline RigidBodyValue ReadRigidBody(BitReader& reader, const StreamVersion& version) {
    RigidBodyValue body;
    body.sleeping = reader.bit();
    body.location = ReadVector(reader, version);
    if (version.quaternionRotation) {
        body.hasQuaternion = true;
        ReadQuaternion(reader, body.quaternion);
    } else {
        for (std::int32_t& component : body.rotator) component = static_cast<std::int16_t>(reader.bits(RotatorComponentBits));
    }
    if (!body.sleeping) {
        body.linearVelocity = ReadVector(reader, version);
        body.angularVelocity = ReadVector(reader, version);
    }
    return body;
}

inline void SkipRigidBody(BitReader& reader, const StreamVersion& version) {
    const bool sleeping = reader.bit();
    SkipVector(reader, version);
    reader.skip(version.quaternionRotation ? CompressedQuaternionBits : 3 * RotatorComponentBits);
    if (!sleeping) {
        SkipVector(reader, version);
        SkipVector(reader, version);
    }
}

// Texts longer than this are taken as damage: real ones stay below 40 characters.
constexpr std::int32_t MaxTextBytes = 1024;
// As UTF-8.
std::string ReadText(BitReader& reader);
void SkipText(BitReader& reader);

// Bits taken by every value of this encoding in this version, or 0 when the size varies.
std::uint32_t FixedValueBits(Encoding encoding, const StreamVersion& version);
// Reads past one value; throws StreamError on damage or an encoding without a known layout.
void SkipValue(BitReader& reader, Encoding encoding, const ValueContext& context);

// Quaternion (x, y, z, w) as the game's rotator: pitch, yaw, roll in 1/65536 turn.
void QuaternionToRotator(const float quaternion[4], std::int32_t rotator[3]);

}  // namespace replay::stream
