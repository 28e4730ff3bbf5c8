#pragma once
// Plain values the host passes to and from plugins, in the game's own units.

#include <cstddef>
#include <cstdint>

struct Vector {
    float X = 0;
    float Y = 0;
    float Z = 0;
};

// Rotations in the game's fixed-point angle: 65536 units per turn.
struct Rotator {
    std::int32_t Pitch = 0;
    std::int32_t Yaw = 0;
    std::int32_t Roll = 0;
};

struct LinearColor {
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 0;
};

// Canvas pixels.
struct Vector2 {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// The local player's current vehicle input. Seven axes, then the button word.
struct ControllerInput {
    float Throttle = 0;  // -1 .. 1
    float Steer = 0;
    float Pitch = 0;
    float Yaw = 0;
    float Roll = 0;
    float DodgeForward = 0;
    float DodgeStrafe = 0;
    std::uint32_t ButtonFlags = 0;

    // Bits of ButtonFlags.
    static constexpr std::uint32_t Handbrake = 1u << 0;
    static constexpr std::uint32_t Jump = 1u << 1;
    static constexpr std::uint32_t ActivateBoost = 1u << 2;
    static constexpr std::uint32_t HoldingBoost = 1u << 3;
    static constexpr std::uint32_t Jumped = 1u << 4;
};

static_assert(sizeof(Vector) == 12);
static_assert(sizeof(Rotator) == 12);
static_assert(sizeof(LinearColor) == 16);
static_assert(sizeof(Vector2) == 8);
static_assert(offsetof(ControllerInput, Throttle) == 0);
static_assert(offsetof(ControllerInput, ButtonFlags) == 28);
static_assert(sizeof(ControllerInput) == 32);
