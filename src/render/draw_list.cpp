#include "render/draw_list.h"

#include <array>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "render/model.h"

namespace bl {

CameraView camera_view(const Camera& camera, float aspect) {
  const GameObject& obj = camera.object();
  Quat q = obj.rotation();
  Vec3 c = obj.position(), r = right_of(q), u = up_of(q), f = forward_of(q);
  CameraView out;
  Mat4& v = out.view;
  v = Mat4(1.0f);
  // Rows: right, up and minus forward, as OpenGL's eye space looks down -z.
  v[0][0] = r.x; v[1][0] = r.y; v[2][0] = r.z; v[3][0] = -glm::dot(r, c);
  v[0][1] = u.x; v[1][1] = u.y; v[2][1] = u.z; v[3][1] = -glm::dot(u, c);
  v[0][2] = -f.x; v[1][2] = -f.y; v[2][2] = -f.z; v[3][2] = glm::dot(f, c);
  float near_clip = std::max(camera.near_clip, 0.001f);
  float far_clip = std::max(camera.far_clip, near_clip * 2.0f);
  float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f);
  out.projection = glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.0f, near_clip, far_clip);
  out.position = c;
  out.far_clip = far_clip;
  out.background = camera.background;
  return out;
}

ModelShape shape_of_model(const Model& model, int first_mesh) {
  ModelShape shape;
  for (const ModelNode& node : model.nodes) shape.parts.push_back({first_mesh++, node.name, node.pivot});
  return shape;
}

void DrawList::clear() {
  for (auto& b : batches_) {
    b.opaque.clear();
    b.blended.clear();
  }
  count_ = 0;
}

void DrawList::add(int mesh, const MeshInstance& instance, bool blended) {
  if (mesh < 0) return;
  if (static_cast<std::size_t>(mesh) >= batches_.size()) batches_.resize(mesh + 1);
  auto& batch = batches_[mesh];
  (blended ? batch.blended : batch.opaque).push_back(instance);
  ++count_;
}

ViewVolume::ViewVolume(const CameraView& view) {
  const Mat4 m = view.projection * view.view;
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 w = row(3);
  const Vec4 raw[6] = {w + row(0), w - row(0), w + row(1), w - row(1), w + row(2), w - row(2)};
  // A plane without a direction (a degenerate projection) turns nothing away: it becomes one
  // that every point lies in front of, so the test always looks at six.
  for (std::size_t i = 0; i < 6; ++i) {
    const float len = glm::length(Vec3(raw[i]));
    planes_[i] = len > 0.0f ? raw[i] / len : Vec4(0.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity());
  }
}

bool ViewVolume::holds(Vec3 center, float radius) const {
  for (const Vec4& p : planes_)
    if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
  return true;
}

namespace {

// Each part sits at its pivot scaled into the renderer's box, so a pose turns it about that
// point in metres: a wheel stays round while it turns, whatever the box's proportions.
void add_parts(const MeshRenderer& mr, const Mat4& base, const ModelShape& shape, DrawList& out) {
  MeshInstance inst;
  inst.color = Vec4(mr.color.r, mr.color.g, mr.color.b, mr.color.a);
  const bool blended = mr.color.a < 0.999f;
  for (const ModelPart& part : shape.parts) {
    Mat4 at = glm::translate(base, mr.size * part.pivot);
    inst.glow = 0.0f;
    if (const NodePose* pose = mr.poses.empty() ? nullptr : mr.find_pose(part.name)) {
      at = glm::translate(at, pose->shift) * glm::mat4_cast(pose->rotation);
      inst.glow = pose->glow;
    }
    inst.model = glm::scale(at, mr.size);
    out.add(part.mesh, inst, blended);
  }
}

// Asks for the cache lines of `*p` ahead of their use.
template <class T>
void prefetch(const T* p) {
  const char* bytes = reinterpret_cast<const char*>(p);
  for (std::size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(bytes + at);
}

// How far ahead the loops below ask for the next meshes and, once those have arrived, for
// their objects.
constexpr std::size_t mesh_lead = 16, object_lead = 8;

// The meshes and their objects lie all over the heap, and the GL driver's threads have pushed
// them out of the caches since the last frame: waiting on them one by one was most of a
// gathering's time, so the next ones are asked for while this one is tested.
template <class MeshAt>
void prefetch_ahead(std::size_t i, std::size_t n, MeshAt mesh_at) {
  if (i + mesh_lead < n) prefetch(mesh_at(i + mesh_lead));
  if (i + object_lead < n) prefetch(&mesh_at(i + object_lead)->object());
}

// A camera's drawing distances and view, for the spheres of one gathering.
struct ViewTest {
  ViewTest(const Camera& camera, const CameraView& view) : volume(view), eye(camera.object().position()) {
    for (std::size_t layer = 0; layer < limits.size(); ++layer) {
      limits[layer] = camera.distance_limit(static_cast<int>(layer));
      limits2[layer] = limits[layer] * limits[layer] * 1.0001f;
    }
  }
  // Layers are 0 to 31 (set_layer keeps them so).
  bool passes(Vec3 center, float radius, int layer) const {
    return glm::length(center - eye) <= limits[static_cast<std::size_t>(layer)] && volume.holds(center, radius);
  }
  // The first test of a kept sphere: passes() without the square root, with room for its
  // rounding, so it never turns away what passes() lets through.
  bool may_pass(Vec3 center, float radius, int layer) const {
    const Vec3 d = center - eye;
    return glm::dot(d, d) <= limits2[static_cast<std::size_t>(layer)] && volume.holds(center, radius);
  }
  ViewVolume volume;
  Vec3 eye;
  std::array<float, layer_count> limits;
  std::array<float, layer_count> limits2;  // squared, a little widened
};

// The sphere round a mesh's box, in the world.
DrawCull::Sphere sphere_of(const MeshRenderer& mr, const DrawCull::Placement& at) {
  return {Vec3(at.world * Vec4(mr.offset, 1.0f)), 0.5f * glm::length(mr.size * at.scale), at.layer};
}

DrawCull::Placement placement_of(const GameObject& obj) { return {obj.world_matrix(), obj.lossy_scale(), obj.layer()}; }

// Tests one mesh as it is now, its object placed `at`, and adds its parts when it shows. An
// enabled mesh leaves its sphere in `sphere`.
template <class ShapeOf>
void gather(const MeshRenderer& mr, const DrawCull::Placement& at, const ViewTest& test, ShapeOf shape_of, DrawList& out,
            DrawCull::Sphere& sphere) {
  if (!mr.enabled() || mr.color.a <= 0.0f) return;
  sphere = sphere_of(mr, at);
  if (test.passes(sphere.center, sphere.radius, sphere.layer))
    add_parts(mr, glm::translate(at.world, mr.offset), shape_of(), out);
}

}  // namespace

void collect_draws(const std::vector<MeshRenderer*>& meshes, const Camera& camera,
                   const CameraView& view, const MeshLookup& lookup, DrawList& out) {
  out.clear();
  const ViewTest test(camera, view);
  const std::size_t n = meshes.size();
  DrawCull::Sphere sphere;
  for (std::size_t i = 0; i < n; ++i) {
    prefetch_ahead(i, n, [&](std::size_t k) { return meshes[k]; });
    const MeshRenderer& mr = *meshes[i];
    gather(mr, placement_of(mr.object()), test, [&]() -> const ModelShape& { return *lookup(mr.mesh); }, out, sphere);
  }
}

void DrawCull::refresh(std::size_t i) {
  const MeshRenderer& mr = *(*meshes_)[i];
  entries_[i].placement = placement_of(mr.object());
  spheres_[i] = sphere_of(mr, entries_[i].placement);
}

void DrawCull::update(const std::vector<MeshRenderer*>& meshes, bool remade, const std::vector<std::uint32_t>& moved) {
  meshes_ = &meshes;
  if (remade || spheres_.size() != meshes.size()) {
    spheres_.resize(meshes.size());
    entries_.assign(meshes.size(), Entry{});
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      prefetch_ahead(i, meshes.size(), [&](std::size_t k) { return meshes[k]; });
      refresh(i);
    }
    return;
  }
  for (std::size_t k = 0; k < moved.size(); ++k) {
    prefetch_ahead(k, moved.size(), [&](std::size_t j) { return meshes[moved[j] < meshes.size() ? moved[j] : 0]; });
    if (moved[k] < spheres_.size()) refresh(moved[k]);
  }
}

void DrawCull::collect(const std::vector<CullView>& views, const MeshLookup& lookup) {
  for (const CullView& v : views) v.out->clear();
  if (!meshes_ || views.empty()) return;
  std::vector<ViewTest> tests;
  tests.reserve(views.size());
  for (const CullView& v : views) tests.emplace_back(*v.camera, *v.view);
  // Each candidate notes the views whose first test it passed; views past the mask's width
  // test every candidate again.
  passed_.clear();
  const std::size_t count = spheres_.size();
  views_passed_.assign(count, tests.size() > 32 ? ~0u : 0u);
  for (std::size_t v = 0; v < tests.size() && v < 32; ++v) {
    const ViewTest& test = tests[v];
    for (std::size_t i = 0; i < count; ++i) {
      const Sphere& s = spheres_[i];
      if (test.may_pass(s.center, s.radius, s.layer)) views_passed_[i] |= 1u << v;
    }
  }
  for (std::uint32_t i = 0; i < count; ++i)
    if (views_passed_[i]) passed_.push_back({i, views_passed_[i]});
  const std::vector<MeshRenderer*>& meshes = *meshes_;
  const std::size_t n = passed_.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + mesh_lead < n) {
      prefetch(meshes[passed_[k + mesh_lead].index]);
      prefetch(&entries_[passed_[k + mesh_lead].index]);
    }
    const auto [i, views_passed] = passed_[k];
    const MeshRenderer& mr = *meshes[i];
    Entry& e = entries_[i];
    auto shape_of = [&]() -> const ModelShape& {
      if (!e.shape || e.model != mr.mesh) {
        e.model = mr.mesh;
        e.shape = lookup(mr.mesh);
      }
      return *e.shape;
    };
    for (std::size_t v = 0; v < views.size(); ++v)
      if (v >= 32 || (views_passed >> v & 1u)) gather(mr, e.placement, tests[v], shape_of, *views[v].out, spheres_[i]);
  }
}

}  // namespace bl
