#pragma once
// Pieces shared by the physics world's source files.
#include <algorithm>
#include <cmath>

#include "physics/records.h"

namespace bl::physics {

// Contacts of solid pairs count up to this separation; trigger contacts only when touching.
inline constexpr float solid_contact_distance = 0.01f;
// A kinematic body that jumps further than this in one step was put there, not moved.
inline constexpr float kinematic_jump = 10.0f;

inline btVector3 half_extents(Vec3 size, Vec3 scale) {
  Vec3 h = size * scale * 0.5f;
  return btVector3(std::max(std::fabs(h.x), 0.001f), std::max(std::fabs(h.y), 0.001f),
                   std::max(std::fabs(h.z), 0.001f));
}

// Bullet damps as v *= (1 - d)^dt; the game's drag is v /= 1 + drag * dt per step.
inline float damping_for(float drag, float dt) {
  if (drag <= 0.0f) return 0.0f;
  return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// The velocity of a body at a point during the step just taken.
inline btVector3 point_velocity(const BodyRec* b, const btVector3& p) {
  if (!b || !b->body) return btVector3(0, 0, 0);
  btVector3 r = p - b->body->getCenterOfMassPosition();
  if (b->kinematic) return b->body->getLinearVelocity() + b->body->getAngularVelocity().cross(r);
  return b->pre_linear + b->pre_angular.cross(r);
}

// The collider a contact or ray hit names: a standalone one, or a compound's child.
inline ColliderRec* resolve(const ObjectInfo* info, int index) {
  if (info->single) return info->single;
  auto& ch = info->body->children;
  if (ch.empty()) return nullptr;
  if (index < 0 || index >= static_cast<int>(ch.size())) index = 0;
  return ch[static_cast<std::size_t>(index)];
}

}  // namespace bl::physics
