/*
 * Poses four two-bone limbs on the root object's mesh from the goals of an Animator. awake() finds
 * both components and the pose slots; late_update() gathers the goals and transform versions,
 * stops if they equal those of the last solve, and otherwise carries each limb into the bus's
 * frame. There two_bone_joint() places the middle joint and arc_between() turns each resting
 * direction onto the solved one. The limb table, the slots and the stored goals share one index,
 * limb by limb.
 */
#include "world/driver_figure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera.h"

namespace bl {

BL_REFLECT(DriverFigure) {}

namespace {
const Vec3 down(0, -1, 0), ahead(0, 0, 1);
}

const std::array<FigureLimb, 4>& driver_limbs() {
  static const std::array<FigureLimb, 4> limbs{{
      {AvatarIKGoal::RightHand, "driver_arm_right", "driver_forearm_right", {0.23f, 0.5f, -0.02f}, 0.28f, 0.3f,
       down, ahead, {1, -1, 0}},
      {AvatarIKGoal::LeftHand, "driver_arm_left", "driver_forearm_left", {-0.23f, 0.5f, -0.02f}, 0.28f, 0.3f,
       down, ahead, {-1, -1, 0}},
      {AvatarIKGoal::RightFoot, "driver_leg_right", "driver_shin_right", {0.1f, 0.03f, 0.0f}, 0.42f, 0.42f,
       ahead, down, {0, 1, 0.3f}},
      {AvatarIKGoal::LeftFoot, "driver_leg_left", "driver_shin_left", {-0.1f, 0.03f, 0.0f}, 0.42f, 0.42f,
       ahead, down, {0, 1, 0.3f}},
  }};
  return limbs;
}

Vec3 two_bone_joint(Vec3 root, Vec3 goal, float upper, float lower, Vec3 bend) {
  Vec3 to_goal = goal - root;
  float d = glm::length(to_goal);
  // With the goal on the root there is no direction to normalise, so the reach falls back to
  // straight ahead.
  const Vec3 axis = d > 1e-5f ? to_goal / d : ahead;
  // Keep the triangle of the two bones and the reach possible.
  d = std::clamp(d, std::fabs(upper - lower) + 1e-4f, upper + lower - 1e-4f);
  // The joint's distance along the reach and off it (the law of cosines).
  const float along = (upper * upper - lower * lower + d * d) / (2.0f * d);
  // Bones of 0.28 and 0.3 with d = 0.5 give along = (0.0784 - 0.09 + 0.25) / 1 = 0.238 and off =
  // sqrt(0.0784 - 0.0568) = 0.147. The max keeps rounding from putting a negative number under the
  // root.
  const float off = std::sqrt(std::max(0.0f, upper * upper - along * along));
  Vec3 side = bend - axis * glm::dot(bend, axis);
  // A bend parallel to the reach leaves nothing to normalise. The substitute is y, or x when the
  // reach is itself nearly vertical; the next line squares it to the reach.
  if (glm::length(side) < 1e-5f) side = std::fabs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  side -= axis * glm::dot(side, axis);
  return root + axis * along + glm::normalize(side) * off;
}

Quat arc_between(Vec3 from, Vec3 to) {
  from = glm::normalize(from);
  to = glm::normalize(to);
  const float c = glm::dot(from, to);
  // Near -1 both the scalar 1 + c and the cross product approach zero, and normalising them would
  // give no usable axis.
  if (c < -0.9999f) {
    // Opposite: half a turn about any axis square to `from`.
    Vec3 axis = glm::cross(from, std::fabs(from.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    return glm::angleAxis(3.14159265f, glm::normalize(axis));
  }
  const Vec3 v = glm::cross(from, to);
  // (1 + c, from x to) is the half-angle quaternion times a positive factor, so normalising is
  // enough. For a right angle c = 0 and |v| = 1, which gives a scalar of 0.707, the cosine of 45
  // degrees.
  return glm::normalize(Quat(1.0f + c, v.x, v.y, v.z));
}

void DriverFigure::awake() {
  animator_ = object().get_component<Animator>();
  mesh_ = object().root().get_component<MeshRenderer>();
  if (!mesh_) return;
  for (std::size_t i = 0; i < driver_limbs().size(); ++i) {
    // Limb i owns slot 2i for its upper bone and 2i + 1 for its lower; late_update() relies on
    // this layout.
    slots_[2 * i] = mesh_->pose_slot(driver_limbs()[i].upper_node);
    slots_[2 * i + 1] = mesh_->pose_slot(driver_limbs()[i].lower_node);
  }
}

void DriverFigure::late_update() {
  // A figure that is its own root has no bus to be posed in.
  if (!animator_ || !mesh_ || &object().root() == &object()) return;
  const GameObject& bus = object().root();
  // Compared as raw bytes below, so a field added to Inputs must leave no padding between members.
  Inputs in;
  in.root = &bus;
  in.root_version = bus.transform_version();
  in.version = object().transform_version();
  for (std::size_t i = 0; i < driver_limbs().size(); ++i) {
    const Animator::Goal& g = animator_->goal(driver_limbs()[i].goal);
    // A goal that is not placed gets weight 0, which leaves the limb at rest.
    in.goals[i] = {g.placed ? g.position_weight : 0.0f, g.position.x, g.position.y, g.position.z};
  }
  // Compared bit for bit: a goal moved from -0 to +0 is solved again.
  if (has_solved_ && std::memcmp(&in, &solved_, sizeof in) == 0) return;
  solved_ = in;
  has_solved_ = true;
  // Everything in the bus's frame, in metres, where the model's parts are posed.
  const Mat4& world_to_bus = bus.inverse_world_matrix();
  const Mat4 to_bus = world_to_bus * object().world_matrix();
  // Directions take just the 3x3 part, so the figure's offset in the bus does not shift them.
  const glm::mat3 turn(to_bus);
  std::vector<NodePose>& poses = mesh_->poses;
  for (std::size_t i = 0; i < driver_limbs().size(); ++i) {
    const FigureLimb& limb = driver_limbs()[i];
    const Vec3 root = Vec3(to_bus * Vec4(limb.root, 1.0f));
    const Vec3 rest_joint = root + turn * limb.upper_rest * limb.upper_length;
    const Vec3 rest_end = rest_joint + turn * limb.lower_rest * limb.lower_length;
    const float w = in.goals[i][0];
    const Vec3 goal_at(in.goals[i][1], in.goals[i][2], in.goals[i][3]);
    // The goal is in world space and is brought into the bus's frame before blending; at w = 0.5
    // the limb aims halfway between its resting end and the goal.
    const Vec3 goal = glm::mix(rest_end, Vec3(world_to_bus * Vec4(goal_at, 1.0f)), w);
    const Vec3 joint = two_bone_joint(root, goal, limb.upper_length, limb.lower_length, turn * limb.bend);
    poses[slots_[2 * i]].rotation = arc_between(rest_joint - root, joint - root);
    NodePose& lower = poses[slots_[2 * i + 1]];
    // The lower node is posed on its own, not as a child of the upper: it needs the joint's
    // displacement as well as a rotation measured from its own resting direction.
    lower.shift = joint - rest_joint;
    lower.rotation = arc_between(rest_end - rest_joint, goal - joint);
  }
}

}  // namespace bl
