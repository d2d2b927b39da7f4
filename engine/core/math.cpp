#include "engine/core/math.h"

#include <algorithm>

namespace engine::math {

Vec3 ToEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Rotation matrix of yaw * pitch * roll; pitch comes from the z column's y.
    Mat4 m = glm::mat4_cast(q);
    float sinPitch = std::clamp(-m[2][1], -1.f, 1.f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    auto wrap = [](float deg) {
        float d = std::fmod(deg, 360.f);
        if (d < 0) d += 360.f;
        if (d >= 359.9999f) d = 0;
        return d;
    };
    return {wrap(glm::degrees(pitch)), wrap(glm::degrees(yaw)), wrap(glm::degrees(roll))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? Up : Forward, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = NormalizeOrZero(from), b = NormalizeOrZero(to);
    if (glm::length(a) == 0 || glm::length(b) == 0) return Quat(1, 0, 0, 0);
    return glm::rotation(a, b);
}

float Angle(Vec3 a, Vec3 b) {
    float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (d < 1e-12f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / d, -1.f, 1.f)));
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float angle = Angle(from, to);
    float sign = glm::dot(axis, glm::cross(from, to)) < 0 ? -1.f : 1.f;
    return angle * sign;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float l = glm::length(d);
    if (l <= maxDelta || l == 0) return target;
    return current + d / l * maxDelta;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float cosHalf = std::clamp(std::abs(glm::dot(from, to)), 0.f, 1.f);
    float angle = glm::degrees(2.f * std::acos(cosHalf));
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace engine::math
