#pragma once
// Vector types and the conventions of world space.
//
// World space is left-handed with y up: +x is right, +y is up, +z is forward. Euler angles are in
// degrees and apply in the order z, then x, then y (roll, pitch, yaw), so a positive yaw turns +z
// toward +x. Renderers build their view and projection with the left-handed GLM functions.
#define GLM_FORCE_DEPTH_ZERO_TO_ONE_OFF
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

constexpr Vec3 Forward{0, 0, 1};
constexpr Vec3 Right{1, 0, 0};
constexpr Vec3 Up{0, 1, 0};

/// Rotation from Euler angles in degrees (z, then x, then y).
inline Quat FromEuler(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Up) * glm::angleAxis(r.x, Right) * glm::angleAxis(r.z, Forward);
}

/// Euler angles in degrees, each in [0, 360), of a rotation; the inverse of FromEuler.
Vec3 ToEuler(const Quat& q);

/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Up);

/// Rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);

/// Unsigned angle in degrees between two directions.
float Angle(Vec3 a, Vec3 b);

/// Signed angle in degrees from `from` to `to` around `axis`.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);

/// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);

/// Rotates `from` toward `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
/// Length of `v` with y ignored.
inline float FlatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
/// `v` scaled to length 1, or zero when it has no length.
inline Vec3 NormalizeOrZero(Vec3 v) {
    float l = glm::length(v);
    return l > 1e-6f ? v / l : Vec3(0);
}

}  // namespace math
}  // namespace engine
