#pragma once
// Vector and rotation types shared by the game and the engine. The world is y-up with +z as
// forward; Euler angles are in degrees and applied roll (z), then pitch (x), then yaw (y).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace bl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Quat identity_rotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees (pitch about x, yaw about y, roll about z).
Quat euler_deg(Vec3 angles);
inline Quat euler_deg(float x, float y, float z) { return euler_deg(Vec3(x, y, z)); }
// Euler angles in degrees (each in 0..360) of a rotation made by euler_deg.
Vec3 to_euler_deg(Quat q);
// Rotation of `deg` degrees about `axis` (need not be normalised).
Quat angle_axis_deg(float deg, Vec3 axis);
// Rotation that looks along `dir` with `up` as the up direction.
Quat look_rotation(Vec3 dir, Vec3 up = Vec3(0, 1, 0));

inline Vec3 forward_of(Quat q) { return q * Vec3(0, 0, 1); }
inline Vec3 right_of(Quat q) { return q * Vec3(1, 0, 0); }
inline Vec3 up_of(Quat q) { return q * Vec3(0, 1, 0); }

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// Critically damped approach of `current` toward `target` (a spring that never overshoots in
// one step); `velocity` carries the state between calls.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = std::numeric_limits<float>::infinity());

// Moves `current` toward `target` by at most `max_step`, never past it.
Vec3 move_towards(Vec3 current, Vec3 target, float max_step);

}  // namespace bl
