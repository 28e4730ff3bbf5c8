#pragma once
// How each replicated attribute's value is laid out in the stream, by attribute name.

#include <cstdint>
#include <string_view>

namespace replay::stream {

enum class Encoding : std::uint8_t {
    Unknown,
    AppliedDamage,
    Boolean,
    Byte,
    ByteRotator,
    CamSettings,
    ClubColors,
    DamageState,
    Demolish,
    DemolishExtended,
    DemolishFx,
    Enum,
    Explosion,
    ExtendedExplosion,
    FlaggedByte,
    Float,
    GameMode,
    GameServerId,
    Impulse,
    Int32,
    Int64,
    Loadout,
    LoadoutOnline,
    LoadoutsOnline,
    LogoData,
    MusicStinger,
    ObjectRef,
    PartyLeader,
    Pickup,
    PickupInfo,
    PickupNew,
    PlayerHistoryKey,
    PrivateMatchSettings,
    RepStatTitle,
    ReplicatedBoost,
    Reservation,
    RigidBody,
    StatEvent,
    String,
    TeamLoadout,
    TeamPaint,
    Title,
    UniqueId,
    Vector,
    Welded,
};

// Unknown for names without a known layout: an update of such an attribute cannot be skipped.
Encoding EncodingOfAttribute(std::string_view attributeName);

}  // namespace replay::stream
