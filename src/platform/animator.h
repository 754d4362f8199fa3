#pragma once
// The animation component of a figure. Its inverse-kinematics goals pin the hands and feet to
// points: each goal has a position and a rotation, and a weight for each (0 = the animation's
// own pose, 1 = the goal). Scripts on the figure set them in the frame's IK pass (late update).
#include <array>

#include "platform/math.h"
#include "platform/object.h"

namespace bl {

enum class AvatarIKGoal { RightHand, LeftHand, RightFoot, LeftFoot };

class Animator : public Component {
  BL_COMPONENT(Animator)
 public:
  struct Goal {
    float position_weight = 0.0f;
    float rotation_weight = 0.0f;
    Vec3 position{0, 0, 0};
    Quat rotation = identity_rotation();
    bool placed = false;  // a position or rotation was set since the figure was made
  };

  void set_ik_position_weight(AvatarIKGoal g, float w) { at(g).position_weight = clamp01(w); }
  void set_ik_rotation_weight(AvatarIKGoal g, float w) { at(g).rotation_weight = clamp01(w); }
  void set_ik_position(AvatarIKGoal g, Vec3 p) {
    at(g).position = p;
    at(g).placed = true;
  }
  void set_ik_rotation(AvatarIKGoal g, Quat q) {
    at(g).rotation = q;
    at(g).placed = true;
  }
  const Goal& goal(AvatarIKGoal g) const { return goals_[static_cast<std::size_t>(g)]; }

 private:
  Goal& at(AvatarIKGoal g) { return goals_[static_cast<std::size_t>(g)]; }
  std::array<Goal, 4> goals_{};
};

}  // namespace bl
