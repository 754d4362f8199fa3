#pragma once
// Cameras and drawn meshes. A camera draws every layer up to its far distance, or up to the
// layer's own distance where one is set (0 = the far distance applies).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace bl {

inline constexpr int layer_count = 32;

class Camera : public Component {
  BL_COMPONENT(Camera)
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  bool is_main = true;        // the camera the 3D view uses
  Color background{0.55f, 0.75f, 0.95f, 1.0f};
  const std::array<float, layer_count>& layer_cull_distances() const { return cull_; }
  void set_layer_cull_distances(const std::array<float, layer_count>& d) { cull_ = d; }
  // Turns the camera's object to look at a point.
  void look_at(Vec3 target);
  // Whether an object on `layer` at `point` is within this camera's drawing distance.
  bool within_distance(int layer, Vec3 point) const;
  // The drawing distance of `layer`.
  float distance_limit(int layer) const;
  // Whether a sphere around the object is in view: inside the view cone and drawing distance.
  bool sees(const GameObject& object, float radius) const;

 private:
  std::array<float, layer_count> cull_{};
};

// A moving part of a drawn model, found by its node's name ("wheel_fl", "door_0",
// "brake_lights"): turned about the node's pivot, shifted (metres, in the object's frame) and
// its lamps lit (`glow` 0..1). Parts without a pose are drawn at rest; a pose naming no node of
// the model changes nothing.
struct NodePose {
  std::string node;
  Quat rotation{1, 0, 0, 0};
  Vec3 shift{0, 0, 0};
  float glow = 0.0f;
};

// A drawn shape: one of the game's models, by name ("box", "bus0", "saloon", "person", "tree",
// "cylinder", "road", ...), fitted into a box of `size` and coloured.
class MeshRenderer final : public Component {
  BL_COMPONENT(MeshRenderer)
 public:
  std::string mesh = "box";
  Vec3 size{1, 1, 1};
  Vec3 offset{0, 0, 0};
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  std::vector<NodePose> poses;  // one per node; never taken out
  // The pose of a node, added at rest when it has none yet.
  NodePose& pose(std::string_view node) { return poses[pose_slot(node)]; }
  // Where the pose of a node sits in `poses`, added at rest when it has none yet. A part posed
  // every frame looks its slot up once and keeps it, instead of searching by name each frame.
  std::size_t pose_slot(std::string_view node);
  const NodePose* find_pose(std::string_view node) const;
  // Kept up to date on objects with a component that takes became-visible / invisible events.
  bool visible_to_camera() const { return visible_; }
  // Radius of a sphere around the object that holds the mesh (for culling).
  float bounding_radius() const;

 private:
  // The visibility pass reports changes here, which raises the object's became-visible /
  // became-invisible events.
  friend class SceneRuntime;
  void set_visible_to_camera(bool v) { visible_ = v; }
  bool visible_ = false;
  // Where pose_slot() looks first: just past the slot it last gave. Animations ask for the
  // same nodes in the same order, so the search mostly ends at its first look.
  std::size_t pose_hint_ = 0;
};

// Layer names of the scenes, and their numbers (-1 for an unknown name).
int layer_from_name(std::string_view name);
std::string_view layer_name(int layer);

}  // namespace bl
