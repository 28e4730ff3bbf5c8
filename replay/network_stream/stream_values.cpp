/*
 * Reads and skips attribute values in a replay's bit stream and converts rotations.
 * VersionSwitches turns a stream's engine, licensee and net versions into the StreamVersion flags
 * that pick value layouts. SkipValue skips any value whose encoding has a fixed width from
 * FixedValueBits, and otherwise follows a layout per encoding made of texts, vectors, player ids,
 * loadouts and products. Lengths and counts read from the stream are checked against what remains,
 * and unknown platforms, product objects or encodings throw StreamError. QuaternionToRotator turns
 * a decoded quaternion into rotator units, using four-lane atan2 arithmetic without branches.
 */
#include "replay/network_stream/stream_values.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include "replay/file/text_encoding.h"
#include "replay/network_stream/interpolation.h"

namespace replay::stream {

// Version switches

namespace {

using Version = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// Tuples compare lexicographically: engine first, then licensee, then net. Input 868/18/5 is below
// 868/20/0 because 18 < 20, whatever the net version.
bool AtLeast(const NetworkStreamInput& input, Version version) {
    return Version{input.engineVersion, input.licenseeVersion, input.netVersion} >= version;
}

}  // namespace

StreamVersion VersionSwitches(const NetworkStreamInput& input) {
    StreamVersion v;
    // From licensee 20 on this holds for every match type; from 14 to 19 it holds for every type
    // except "Lan".
    v.nameIdInNewActors = AtLeast(input, {868, 20, 0}) || (AtLeast(input, {868, 14, 0}) && input.matchType != "Lan");
    v.vectorSizeBound = input.netVersion >= 7 ? 22 : 20;
    v.quaternionRotation = input.netVersion >= 7;
    // Net versions 3 and 4 never occur; the unscaled era ends somewhere between 2 and 5.
    v.scaledRigidBody = input.netVersion >= 5;
    v.gameModeByte = AtLeast(input, {868, 12, 0});
    v.reservationTail = AtLeast(input, {868, 12, 0});
    v.sevenCameraFloats = AtLeast(input, {868, 20, 0});
    v.newPaintedValue = AtLeast(input, {868, 18, 0});
    v.newUserColorValue = AtLeast(input, {868, 23, 8});
    v.longPlatformTwoId = input.netVersion >= 1;
    v.platformSevenExtraBytes = input.netVersion < 10;
    // Build versions compare as plain text; the server id became a text with this build.
    v.gameServerIdIsText = input.buildVersion.has_value() && *input.buildVersion >= std::string("221120.42953.406184");
    return v;
}

// Only the exact full object names are recognised; anything else is None, which SkipProduct
// rejects.
ProductAttribute ProductAttributeOf(std::string_view objectName) {
    if (objectName == "TAGame.ProductAttribute_UserColor_TA") return ProductAttribute::UserColor;
    if (objectName == "TAGame.ProductAttribute_Painted_TA") return ProductAttribute::Painted;
    if (objectName == "TAGame.ProductAttribute_TeamEdition_TA") return ProductAttribute::TeamEdition;
    if (objectName == "TAGame.ProductAttribute_SpecialEdition_TA") return ProductAttribute::SpecialEdition;
    if (objectName == "TAGame.ProductAttribute_TitleID_TA") return ProductAttribute::TitleId;
    return ProductAttribute::None;
}

// Primitive values

IntVector ReadByteRotator(BitReader& reader) {
    // Each component is read only when its flag bit is set, as a signed byte, so a byte of 200
    // gives -56.
    IntVector r;
    for (std::int32_t* component : {&r.x, &r.y, &r.z})
        if (reader.bit()) *component = static_cast<std::int8_t>(reader.u8());
    return r;
}

// Texts

namespace {

// Bytes of the text's body after its length; checks the length before anything is read or allocated.
std::uint64_t TextBytes(BitReader& reader, std::int32_t length) {
    // This one value is rejected before any conversion.
    if (length == std::numeric_limits<std::int32_t>::min())
        throw StreamError("text length " + std::to_string(length) + " is invalid");
    // A length of 5 means 5 Latin-1 bytes; -5 means 5 UTF-16 units, which is 10 bytes.
    const std::uint64_t bytes = length > 0 ? std::uint64_t(length) : 2 * std::uint64_t(-std::int64_t{length});
    if (bytes > MaxTextBytes)
        throw StreamError("text length " + std::to_string(length) + " is above the limit of " +
                          std::to_string(MaxTextBytes) + " bytes");
    // remaining() counts bits, hence bytes * 8.
    if (bytes * 8 > reader.remaining())
        throw StreamError("text length " + std::to_string(length) + " exceeds the remaining stream");
    return bytes;
}

}  // namespace

std::string ReadText(BitReader& reader) {
    const std::int32_t length = reader.i32();
    // A zero length reads nothing more and gives an empty text.
    if (length == 0) return {};
    // A positive length counts Latin-1 bytes, a negative one UTF-16LE code units.
    std::vector<std::uint8_t> raw(TextBytes(reader, length));
    for (std::uint8_t& byte : raw) byte = reader.u8();
    std::string text = length > 0 ? file::Latin1ToUtf8(raw) : file::Utf16LeToUtf8(raw);
    // At most one trailing NUL is dropped.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

void SkipText(BitReader& reader) {
    const std::int32_t length = reader.i32();
    // The same length checks apply as in ReadText, but the body is skipped without decoding.
    if (length != 0) reader.skip(TextBytes(reader, length) * 8);
}

// Compound values

namespace {

// Each platform number has its own id width. Platform 2 takes 8 * 32 + 64 = 320 bits with the long
// id, or 8 * 24 + 64 = 256 without it. Platform 11 carries a text.
void SkipRemoteId(BitReader& reader, std::uint8_t system, const StreamVersion& version) {
    switch (system) {
        case 0: reader.skip(24); return;
        case 1:
        case 4:
        case 5: reader.skip(64); return;
        case 2: reader.skip(8 * (16 + (version.longPlatformTwoId ? 16 : 8)) + 64); return;
        case 6: reader.skip(64 + 8 * 24); return;
        case 7: reader.skip(64 + (version.platformSevenExtraBytes ? 8 * 24 : 0)); return;
        case 11: SkipText(reader); return;
        default: throw StreamError("unknown online platform " + std::to_string(system) + " in a player id");
    }
}

void SkipUniqueId(BitReader& reader, const StreamVersion& version) {
    // The platform byte comes first and decides the id's layout; 8 more bits follow the id.
    SkipRemoteId(reader, reader.u8(), version);
    reader.skip(8);
}

// Platform 0 is a local player with a 24-bit id. Any other platform has a remote id followed by a
// text. Both end in 2 bits, plus 6 more from the versions with the reservation tail.
void SkipReservation(BitReader& reader, const StreamVersion& version) {
    reader.skip(3);
    const std::uint8_t system = reader.u8();
    if (system == 0) {
        const std::uint32_t localId = reader.bits(24);
        reader.skip(8);
        // Local players carry their name as a zero-ended byte run.
        if (localId != 0)
            for (int i = 0; i < 255 && reader.u8() != 0; ++i) {
            }
    } else {
        SkipRemoteId(reader, system, version);
        reader.skip(8);
        SkipText(reader);
    }
    reader.skip(2);
    if (version.reservationTail) reader.skip(6);
}

// The item count grows with the loadout's own version byte. Version 17 has 7 + 1 + 3 + 1 = 12
// items, or 384 bits.
void SkipLoadout(BitReader& reader) {
    const std::uint8_t version = reader.u8();
    std::uint32_t items = 7;
    if (version >= 11) items += 1;
    if (version >= 16) items += 3;
    if (version >= 17) items += 1;
    if (version >= 19) items += 1;
    if (version >= 22) items += 3;
    reader.skip(32 * items);
}

void SkipProduct(BitReader& reader, const ValueContext& context) {
    reader.skip(1);
    const std::uint32_t object = reader.u32();
    // The object index comes from the stream, so it is checked against the table before the
    // lookup.
    if (object >= context.productOfObject.size())
        throw StreamError("product attribute object " + std::to_string(object) + " is outside the objects list");
    const StreamVersion& version = context.version;
    switch (context.productOfObject[object]) {
        case ProductAttribute::UserColor:
            if (version.newUserColorValue) reader.skip(32);
            else if (reader.bit()) reader.skip(31);
            return;
        case ProductAttribute::Painted:
        case ProductAttribute::TeamEdition:
            if (version.newPaintedValue) reader.skip(31);
            else reader.bounded(14);
            return;
        case ProductAttribute::SpecialEdition: reader.skip(31); return;
        case ProductAttribute::TitleId: SkipText(reader); return;
        case ProductAttribute::None: break;
    }
    throw StreamError("object " + std::to_string(object) + " is not a known product attribute");
}

void SkipOnlineLoadout(BitReader& reader, const ValueContext& context) {
    const std::uint8_t slots = reader.u8();
    // Each slot takes at least its 8-bit count, and each product at least 33 bits. Counts that
    // cannot fit are rejected before looping.
    if (slots * 8u > reader.remaining())
        throw StreamError("loadout of " + std::to_string(slots) + " slots cannot fit in the remaining stream");
    for (std::uint8_t slot = 0; slot < slots; ++slot) {
        const std::uint8_t products = reader.u8();
        if (products * 33u > reader.remaining())
            throw StreamError("loadout slot of " + std::to_string(products) +
                              " products cannot fit in the remaining stream");
        for (std::uint8_t product = 0; product < products; ++product) SkipProduct(reader, context);
    }
}

void SkipDemolish(BitReader& reader, const StreamVersion& version) {
    // Two 33-bit fields come before the two vectors.
    reader.skip(2 * 33);
    SkipVector(reader, version);
    SkipVector(reader, version);
}

void SkipExplosion(BitReader& reader, const StreamVersion& version) {
    reader.skip(33);
    SkipVector(reader, version);
}

}  // namespace

// 0 means there is no fixed width, so SkipValue falls through to its layout switch. GameServerId
// returns 0 when it is a text, and is then skipped as one.
std::uint32_t FixedValueBits(Encoding encoding, const StreamVersion& version) {
    switch (encoding) {
        case Encoding::Boolean: return 1;
        case Encoding::Byte: return 8;
        case Encoding::Int32:
        case Encoding::Float: return 32;
        case Encoding::Int64:
        case Encoding::Impulse: return 64;
        case Encoding::Enum: return 11;
        case Encoding::ObjectRef:
        case Encoding::StatEvent:
        case Encoding::LogoData: return 33;
        case Encoding::FlaggedByte: return 9;
        case Encoding::PlayerHistoryKey: return 14;
        case Encoding::CamSettings: return version.sevenCameraFloats ? 7 * 32 : 6 * 32;
        case Encoding::ClubColors: return 18;
        case Encoding::TeamPaint: return 88;
        case Encoding::Pickup: return 34;
        case Encoding::PickupNew:
        case Encoding::MusicStinger: return 41;
        case Encoding::PickupInfo: return 100;
        case Encoding::Title: return 163;
        case Encoding::GameMode: return version.gameModeByte ? 8 : 2;
        case Encoding::GameServerId: return version.gameServerIdIsText ? 0 : 64;
        case Encoding::ReplicatedBoost: return 32;
        default: return 0;
    }
}

void SkipValue(BitReader& reader, Encoding encoding, const ValueContext& context) {
    const StreamVersion& version = context.version;
    if (const std::uint32_t bits = FixedValueBits(encoding, version); bits != 0) {
        reader.skip(bits);
        return;
    }
    switch (encoding) {
        case Encoding::String:
        case Encoding::GameServerId: SkipText(reader); return;
        case Encoding::Vector: SkipVector(reader, version); return;
        // The rotator is read only to move past it; the result is dropped.
        case Encoding::ByteRotator: ReadByteRotator(reader); return;
        case Encoding::RigidBody: SkipRigidBody(reader, version); return;
        case Encoding::UniqueId: SkipUniqueId(reader, version); return;
        case Encoding::PartyLeader:
            // A platform of 0 means no leader, and nothing more follows.
            if (const std::uint8_t system = reader.u8(); system != 0) {
                SkipRemoteId(reader, system, version);
                reader.skip(8);
            }
            return;
        case Encoding::Reservation: SkipReservation(reader, version); return;
        case Encoding::Loadout: SkipLoadout(reader); return;
        case Encoding::TeamLoadout:
            SkipLoadout(reader);
            SkipLoadout(reader);
            return;
        case Encoding::LoadoutOnline: SkipOnlineLoadout(reader, context); return;
        case Encoding::LoadoutsOnline:
            SkipOnlineLoadout(reader, context);
            SkipOnlineLoadout(reader, context);
            reader.skip(2);
            return;
        case Encoding::PrivateMatchSettings:
            SkipText(reader);
            reader.skip(64);
            SkipText(reader);
            SkipText(reader);
            reader.skip(1);
            return;
        case Encoding::Demolish: SkipDemolish(reader, version); return;
        case Encoding::DemolishFx:
            reader.skip(33);
            SkipDemolish(reader, version);
            return;
        case Encoding::DemolishExtended:
            reader.skip(33 + 33 + 1 + 33 + 33 + 33);
            SkipVector(reader, version);
            SkipVector(reader, version);
            return;
        case Encoding::Explosion: SkipExplosion(reader, version); return;
        case Encoding::ExtendedExplosion:
            SkipExplosion(reader, version);
            reader.skip(33);
            return;
        case Encoding::AppliedDamage:
            reader.skip(8);
            SkipVector(reader, version);
            reader.skip(64);
            return;
        case Encoding::DamageState:
            reader.skip(8 + 1 + 32);
            SkipVector(reader, version);
            reader.skip(2);
            return;
        case Encoding::Welded:
            reader.skip(1 + 32);
            SkipVector(reader, version);
            reader.skip(32);
            ReadByteRotator(reader);
            return;
        case Encoding::RepStatTitle:
            reader.skip(1);
            SkipText(reader);
            reader.skip(33 + 32);
            return;
        default: break;
    }
    // An encoding with neither a fixed width nor a case above cannot be skipped, so decoding stops
    // here.
    throw StreamError("no known layout for this attribute's value");
}

// Rotations

namespace {

// `yes` when `condition`, else `no`, by masking bits: compilers turn a float ?: into a branch, and
// which octant a body's angle lies in is a coin toss.
inline float Select(bool condition, float yes, float no) {
    // 0u - 1 sets all bits, and 0u - 0 sets none, so the mask keeps exactly one of the two bit
    // patterns.
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(condition);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(yes) & mask) | (std::bit_cast<std::uint32_t>(no) & ~mask));
}

// Four lanes of floats, and masks of their comparisons (all bits set where true).
using Float4 = float __attribute__((vector_size(16)));
using Mask4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Select4(Mask4 condition, Float4 yes, Float4 no) {
    // This is the lane-wise form of Select; each comparison lane is all ones or all zeros.
    return reinterpret_cast<Float4>((condition & reinterpret_cast<Mask4>(yes)) | (~condition & reinterpret_cast<Mask4>(no)));
}

// atan2 as an odd minimax polynomial on [0, 1] plus octant folding: within 2e-6 rad (0.02 rotator
// units) of the library's, at a fraction of the cost. Four at once: a rotation takes three, and a
// match file turns ~100,000 quaternions.
inline Float4 FastAtan2(Float4 y, Float4 x) {
    // Clearing the sign bit gives the absolute value in each lane.
    const Float4 ax = reinterpret_cast<Float4>(reinterpret_cast<Mask4>(x) & 0x7FFFFFFF);
    const Float4 ay = reinterpret_cast<Float4>(reinterpret_cast<Mask4>(y) & 0x7FFFFFFF);
    const Mask4 steep = ay > ax;
    // As std::min and std::max pick them.
    const Float4 low = Select4(ay < ax, ay, ax);
    const Float4 high = Select4(ax < ay, ay, ax);
    const Float4 t = low / high;
    const Float4 t2 = t * t;
    // This approximates atan(t) for t in [0, 1].
    const Float4 near = t * (0.99997726f +
                             t2 * (-0.33262347f + t2 * (0.19354346f + t2 * (-0.11643287f + t2 * (0.05265332f + t2 * -0.01172120f)))));
    // When |y| > |x|, atan(|y|/|x|) = pi/2 - atan(|x|/|y|).
    const Float4 folded = Select4(steep, std::numbers::pi_v<float> / 2 - near, near);
    // A negative x reflects the angle to pi minus itself, and a negative y then negates it. A -0.0
    // counts as not negative here.
    const Float4 side = Select4(x < 0, std::numbers::pi_v<float> - folded, folded);
    const Float4 angle = Select4(y < 0, -side, side);
    // atan2(0, 0) gives 0 instead of NaN.
    return Select4((ax == 0) & (ay == 0), Float4{}, angle);
}

static_assert(RotatorUnitsPerTurn == 1 << 16, "Wrap16 wraps onto a circle of 16 bits");

std::int32_t RotatorUnits(float radians) {
    // 32768 / pi is about 10430.4 units per radian.
    constexpr float UnitsPerRadian = (RotatorUnitsPerTurn / 2) / std::numbers::pi_v<float>;
    const float units = radians * UnitsPerRadian;
    // Rounds half away from zero before Wrap16. For example, 1.5708 rad is about 16384.2 units,
    // which gives 16384.
    return Wrap16(static_cast<std::int32_t>(units + Select(units >= 0, 0.5f, -0.5f)));
}

}  // namespace

void QuaternionToRotator(const float quaternion[4], std::int32_t rotator[3]) {
    const float x = quaternion[0], y = quaternion[1], z = quaternion[2], w = quaternion[3];
    constexpr float QuarterTurn = std::numbers::pi_v<float> / 2;
    // Twice this value is the sine of the pitch.
    const float singularity = z * x - w * y;
    // Straight up or down, roll and yaw turn about the same axis; keep yaw and put the rest in roll.
    const bool up = singularity > 0.4999995f;
    const bool down = singularity < -0.4999995f;
    const float sine = 2 * singularity;
    // Lanes: yaw; pitch, or the roll's share of a straight up or down; roll.
    const Float4 ys = {2 * (w * z + x * y), up || down ? x : sine, -2 * (w * x + y * z), 0};
    // Away from the poles, cos(pitch) = sqrt(1 - sine²), so lane 1 gives a pitch in [-pi/2, pi/2].
    // Near a pole, lane 1 instead gives atan2(x, w), which is used for roll.
    const Float4 xs = {1 - 2 * (y * y + z * z), up || down ? w : std::sqrt(1 - sine * sine), 1 - 2 * (x * x + y * y), 1};
    const Float4 angles = FastAtan2(ys, xs);
    const float yaw = angles[0];
    float pitch = angles[1];
    float roll = angles[2];
    if (down) {
        pitch = -QuarterTurn;
        // Straight down, the pitch is fixed at -pi/2 and roll = -yaw - 2·atan2(x, w); straight up,
        // it is +pi/2 and roll = yaw - 2·atan2(x, w).
        roll = -yaw - 2 * angles[1];
    } else if (up) {
        pitch = QuarterTurn;
        roll = yaw - 2 * angles[1];
    }
    // The output order is pitch, yaw, roll, matching the Rotator fields.
    rotator[0] = RotatorUnits(pitch);
    rotator[1] = RotatorUnits(yaw);
    rotator[2] = RotatorUnits(roll);
}

}  // namespace replay::stream
