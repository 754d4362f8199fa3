#pragma once
// The driver figure drawn in the bus's model: each frame its arms and legs bend toward the four
// limb goals of the figure's Animator by two-bone inverse kinematics, and the bus's model draws
// the upper arm and forearm, thigh and shin at the solved angles. A goal's position weight
// blends between the resting limb (0) and the goal (1).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/animator.h"
#include "platform/object.h"

namespace bl {

class MeshRenderer;

// One limb of the figure, in the figure's own frame (its origin is the middle of the hips, on
// the seat; +z ahead): where it is rooted, its two bones' lengths and resting directions, and
// the side the middle joint bends toward.
struct FigureLimb {
  AvatarIKGoal goal;
  std::string_view upper_node, lower_node;
  Vec3 root;
  float upper_length, lower_length;
  Vec3 upper_rest, lower_rest;
  Vec3 bend;
};

// The driver's limbs as the bus models are built: shoulders 0.5 m and hips 0.03 m above the
// seat; upper arms hang, forearms, thighs point ahead, shins hang.
const std::array<FigureLimb, 4>& driver_limbs();

// The middle joint of a two-bone chain from `root` reaching for `goal`: bones of `upper` and
// `lower` length, bending toward `bend`. A goal out of reach gives the chain stretched toward
// it; one too close, the chain folded as far as its lengths allow.
Vec3 two_bone_joint(Vec3 root, Vec3 goal, float upper, float lower, Vec3 bend);

// The rotation turning direction `from` onto `to` by the shortest arc (both non-zero).
Quat arc_between(Vec3 from, Vec3 to);

class DriverFigure : public Component {
  BL_COMPONENT(DriverFigure)
 public:
  void awake() override;
  // After the figure's script has set its goals in the same pass.
  void late_update() override;

 private:
  Animator* animator_ = nullptr;
  MeshRenderer* mesh_ = nullptr;  // the bus's model, on the root object
  // The model's poses of each limb's upper and lower bone, limb by limb.
  std::array<std::size_t, 8> slots_{};
  // What the last solve read: the bus and the figure as of their transform versions, and each
  // goal's weight and position. While the bus stands with the figure's goals held, the poses
  // it wrote are the answer again.
  struct Inputs {
    const GameObject* root = nullptr;
    std::uint64_t root_version = 0, version = 0;
    std::array<std::array<float, 4>, 4> goals{};  // weight, position
  };
  Inputs solved_;
  bool has_solved_ = false;
};

}  // namespace bl
