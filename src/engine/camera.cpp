#include "platform/camera.h"

#include <array>
#include <cmath>

namespace bl {

namespace {
// The 3D view's aspect: the reference screen is 1280 x 720.
constexpr float view_aspect = 16.0f / 9.0f;
constexpr std::array<std::string_view, 10> layer_names{
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Traffic", "Player", "Buildings", "Props"};
}  // namespace

void Camera::look_at(Vec3 target) {
  const Vec3 dir = target - object().position();
  if (glm::length(dir) > 1e-6f) object().set_rotation(look_rotation(dir));
}

float Camera::distance_limit(int layer) const {
  if (layer >= 0 && layer < layer_count && cull_[static_cast<std::size_t>(layer)] > 0.0f)
    return cull_[static_cast<std::size_t>(layer)];
  return far_clip;
}

bool Camera::within_distance(int layer, Vec3 point) const {
  return glm::length(point - object().position()) <= distance_limit(layer);
}

bool Camera::sees(const GameObject& target, float radius) const {
  const Vec3 at = target.position();
  const Vec3 to = at - object().position();
  const float dist = glm::length(to);
  if (dist <= radius) return true;
  if (!within_distance(target.layer(), at)) return false;
  // A cone around the view direction wide enough for the screen's corners, widened by the
  // angle the sphere covers. The visibility pass asks this for every mesh each frame, so the
  // cone's angle is worked out again only when the field of view changes.
  static thread_local float cone_fov = -1.0f;
  static thread_local float half_diag = 0.0f, cos_diag = 1.0f, sin_diag = 0.0f;
  if (field_of_view != cone_fov) {
    cone_fov = field_of_view;
    const float half_v = glm::radians(field_of_view) * 0.5f;
    const float half_h = std::atan(std::tan(half_v) * view_aspect);
    half_diag = std::atan(std::hypot(std::tan(half_v), std::tan(half_h)));
    cos_diag = std::cos(half_diag);
    sin_diag = std::sin(half_diag);
  }
  const float cos_angle = std::clamp(glm::dot(to / dist, forward_of(object().rotation())), -1.0f, 1.0f);
  const float k = std::min(1.0f, radius / dist);  // sine of the angle the sphere covers
  // angle <= half_diag + asin(k), compared as cosines while the sum stays below pi.
  if (half_diag < glm::half_pi<float>()) return cos_angle >= cos_diag * std::sqrt(1.0f - k * k) - sin_diag * k;
  return std::acos(cos_angle) <= half_diag + std::asin(k);
}

// Every node has one pose at most, so the search may start anywhere and wrap round.
std::size_t MeshRenderer::pose_slot(std::string_view node) {
  const std::size_t n = poses.size();
  const std::size_t start = pose_hint_ < n ? pose_hint_ : 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = start + k < n ? start + k : start + k - n;
    if (poses[i].node == node) {
      pose_hint_ = i + 1;
      return i;
    }
  }
  poses.push_back(NodePose{std::string(node)});
  pose_hint_ = poses.size();
  return n;
}

const NodePose* MeshRenderer::find_pose(std::string_view node) const {
  for (const NodePose& p : poses)
    if (p.node == node) return &p;
  return nullptr;
}

float MeshRenderer::bounding_radius() const {
  const Vec3 s = size * object().lossy_scale();
  return 0.5f * glm::length(s) + glm::length(offset);
}

int layer_from_name(std::string_view name) {
  for (std::size_t i = 0; i < layer_names.size(); ++i)
    if (!name.empty() && layer_names[i] == name) return static_cast<int>(i);
  return -1;
}

std::string_view layer_name(int layer) {
  if (layer < 0 || layer >= static_cast<int>(layer_names.size())) return {};
  return layer_names[static_cast<std::size_t>(layer)];
}

BL_REFLECT(Camera) {
  b.field("field_of_view", &Camera::field_of_view).field("far_clip", &Camera::far_clip).field("is_main", &Camera::is_main);
}

BL_REFLECT(MeshRenderer) { b.field("mesh", &MeshRenderer::mesh); }

}  // namespace bl
