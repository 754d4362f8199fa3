/*
 * Builds and takes apart rotations in degrees and eases values towards a target. euler_deg and
 * to_euler_deg must keep the same order, yaw * pitch * roll, or angles no longer survive the round
 * trip. Axes and directions need not be unit length; one of almost no length gives the identity
 * rotation.
 */
#include "platform/math.h"

#include <glm/gtc/quaternion.hpp>

namespace bl {

Quat angle_axis_deg(float deg, Vec3 axis) {
  float len = glm::length(axis);
  if (len < 1e-8f) return identity_rotation();
  return glm::angleAxis(glm::radians(deg), axis / len);
}

Quat euler_deg(Vec3 angles) {
  Quat yaw = angle_axis_deg(angles.y, Vec3(0, 1, 0));
  Quat pitch = angle_axis_deg(angles.x, Vec3(1, 0, 0));
  Quat roll = angle_axis_deg(angles.z, Vec3(0, 0, 1));
  return yaw * pitch * roll;
}

static float wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
  return w < 0 ? w + 360.0f : w;
}

Vec3 to_euler_deg(Quat q) {
  // Inverse of yaw * pitch * roll.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the sine just past 1, where asin would return NaN.
  float sp = std::clamp(-m[2][1], -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::abs(sp) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down, yaw and roll turn about the same line, so the whole turn is
    // given to yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return Vec3(wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll)));
}

Quat look_rotation(Vec3 dir, Vec3 up) {
  float len = glm::length(dir);
  if (len < 1e-8f) return identity_rotation();
  Vec3 f = dir / len;
  Vec3 r = glm::cross(up, f);
  // `up` lies along the direction and gives no sideways axis; with +Y as `up`, the Z axis does.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
  // Keeps the division for omega away from zero.
  smooth_time = std::max(0.0001f, smooth_time);
  if (dt <= 0.0f) return current;
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  // Approximates exp(-x): smooth_time 0.5 and dt 0.25 give x = 1 and decay 1 / 2.715, about 0.368.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float max_change = max_speed * smooth_time;
  // Limits the distance chased, and so the speed. The caller must keep `velocity` between calls,
  // as it carries the motion on.
  change = std::clamp(change, -max_change, max_change);
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float result = (current - change) + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = 0.0f;
  }
  return result;
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_step) {
  Vec3 d = target - current;
  float dist = glm::length(d);
  // Landing exactly on the target ends the approach; the second test avoids dividing by a zero
  // distance.
  if (dist <= max_step || dist < 1e-9f) return target;
  return current + d / dist * max_step;
}

}  // namespace bl
