#pragma once
// Between two recorded states of a car or the ball, as the replay viewer shows them: locations and
// velocities linearly, each rotation component the shortest way round the 16-bit circle.

#include <cmath>
#include <cstdint>

#include "host/value_types.h"

namespace replay::stream {

inline float Lerp(float a, float b, float alpha) { return a + (b - a) * alpha; }

inline Vector Lerp(const Vector& a, const Vector& b, float alpha) {
    return {Lerp(a.X, b.X, alpha), Lerp(a.Y, b.Y, alpha), Lerp(a.Z, b.Z, alpha)};
}

// A rotator component wrapped onto the game's 16-bit circle: -32768..32767.
inline std::int32_t Wrap16(std::int64_t angle) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(angle & 0xFFFF));
}

// The result lies in -32768..32767; a half turn goes the negative way.
inline std::int32_t LerpAngle(std::int32_t a, std::int32_t b, float alpha) {
    const std::int32_t way = Wrap16(static_cast<std::int64_t>(b) - a);
    return Wrap16(a + std::lround(static_cast<double>(way) * alpha));
}

inline Rotator Lerp(const Rotator& a, const Rotator& b, float alpha) {
    return {LerpAngle(a.Pitch, b.Pitch, alpha), LerpAngle(a.Yaw, b.Yaw, alpha), LerpAngle(a.Roll, b.Roll, alpha)};
}

}  // namespace replay::stream
