/*
 * Turns the distance an object has moved since the previous late_update() into a swing of its legs
 * and arms. Distance advances phase_, its sine sets swing_, and the four node rotations follow
 * from that, each arm opposed to the leg on its own side.
 */
#include "world/walk_cycle.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"

namespace bl {

BL_REFLECT(WalkCycle) {
  b.field("stride", &WalkCycle::stride).field("swing_deg", &WalkCycle::swing_deg).property("swing", &WalkCycle::swing);
}

void WalkCycle::awake() {
  mesh_ = object().get_component<MeshRenderer>();
  if (!mesh_) return;
  const char* const nodes[] = {"leg_left", "leg_right", "arm_left", "arm_right"};
  for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i] = mesh_->pose_slot(nodes[i]);
}

void WalkCycle::late_update() {
  if (!mesh_) return;
  const Vec3 p = object().position();
  // The first update has no earlier position and counts as standing.
  Vec3 moved = placed_ ? p - last_ : Vec3(0.0f);
  moved.y = 0.0f;
  last_ = p;
  placed_ = true;
  const float dt = engine().clock().delta_time();
  const float distance = glm::length(moved);
  // A jump (a teleport, a new level) is not a step.
  const bool walking = dt > 0.0f && distance > 0.0005f && distance < 5.0f * dt + 0.05f;
  constexpr float two_pi = 6.28318531f;
  if (walking) {
    // With a stride of 1.5, a move of 0.025 m adds 0.105 radians. The floor of 0.1 keeps a zero
    // stride from dividing by zero.
    phase_ = std::fmod(phase_ + distance / std::max(stride, 0.1f) * two_pi, two_pi);
    swing_ = swing_deg * std::sin(phase_);
  } else {
    // Ease back to standing.
    swing_ *= std::max(0.0f, 1.0f - 8.0f * dt);
    // Under half a degree the swing snaps to rest, and the next walk begins at the start of the
    // cycle.
    if (std::fabs(swing_) < 0.5f) phase_ = swing_ = 0.0f;
  }
  const Vec3 hip(1, 0, 0);
  const float a = glm::radians(swing_);
  std::vector<NodePose>& poses = mesh_->poses;
  poses[slots_[0]].rotation = glm::angleAxis(-a, hip);
  poses[slots_[1]].rotation = glm::angleAxis(a, hip);
  poses[slots_[2]].rotation = glm::angleAxis(0.7f * a, hip);
  poses[slots_[3]].rotation = glm::angleAxis(-0.7f * a, hip);
}

}  // namespace bl
