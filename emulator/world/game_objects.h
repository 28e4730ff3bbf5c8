#pragma once
// The game objects the host hands to plugins as handles, as plain data.
// An object id carries its kind in the top byte, so the host finds an object
// from its handle without a table.

#include <array>
#include <cstdint>
#include <string>

#include "emulator/physics/physics_world.h"
#include "host/host_interface.h"
#include "host/value_types.h"

namespace emu {

using Garage::ObjectId;

enum class ObjectKind : std::uint8_t {
    None,
    Event,
    Car,
    Ball,
    Pri,
    Team,
    Boost,
    Playlist,
    Replay,
    Controller,
    Canvas,
};

constexpr ObjectId MakeId(ObjectKind kind, std::uint64_t serial) {
    return (static_cast<ObjectId>(kind) << 56) | (serial & ((ObjectId{1} << 56) - 1));
}
constexpr ObjectKind KindOf(ObjectId id) { return static_cast<ObjectKind>(id >> 56); }
constexpr std::uint64_t SerialOf(ObjectId id) { return id & ((ObjectId{1} << 56) - 1); }

// The same state the simulation moves.
using RigidBody = RigidBodyState;

struct PlayerRecord {
    ObjectId id = 0;
    std::string name;
    int team = 0;
    int ballTouches = 0;
    bool bot = false;
};

struct Car {
    ObjectId id = 0;
    ObjectId pri = 0;
    std::string ownerName;
    int loadoutBody = 23;
    std::uint8_t team = 0;
    RigidBody body;
    std::uint8_t steer = 128;     // replicated: 0 full left, 128 straight, 255 full right
    std::uint8_t throttle = 128;  // replicated: 0 full reverse, 128 none, 255 full
    bool handbrake = false;
    bool hasBoostComponent = true;
    float boostAmount = 0.333f;  // 0..1
    bool boostCheap = false;
    // Set by plugins on the match's cars.
    bool hidden = false;
    bool forcedBoost = false;
    bool handbrakeOverride = false;

    ObjectId boostId() const { return hasBoostComponent ? MakeId(ObjectKind::Boost, SerialOf(id)) : 0; }
};

struct Ball {
    ObjectId id = 0;
    RigidBody body;
};

struct Team {
    ObjectId id = 0;
    int index = 0;
    int score = 0;
};

}  // namespace emu
