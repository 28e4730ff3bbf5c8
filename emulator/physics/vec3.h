#pragma once
// Arithmetic vector for the simulation's insides. The public state keeps the
// host's Vector; this type exists so that our operators never meet anyone
// else's operators on Vector.

#include <cmath>

#include "host/value_types.h"

namespace emu {

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 toVec3(Vector v) { return {v.X, v.Y, v.Z}; }
inline Vector toVector(Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace emu
