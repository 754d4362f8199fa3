#pragma once
// What the 3D view draws this frame, gathered without touching OpenGL: the main camera's
// matrices and, per mesh, the instances that are showing, within their layer's drawing distance
// and inside the view. Opaque and see-through instances are kept apart (the latter are blended
// after the former).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.h"

namespace bl {


struct CameraView {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 position{0, 0, 0};
  float far_clip = 1000.0f;
  Color background;
};

// The view of a camera for a viewport of `aspect` = width / height. The screen's right is the
// camera's right (its +x), up its +y, and it looks along its +z.
CameraView camera_view(const Camera& camera, float aspect);

struct MeshInstance {
  Mat4 model{1.0f};
  Vec4 color{1, 1, 1, 1};
  float glow = 0.0f;  // how far the part's lamps are lit
};

struct MeshBatch {
  std::vector<MeshInstance> opaque;
  std::vector<MeshInstance> blended;
};

class DrawList {
 public:
  // Keeps one batch per mesh index; clearing keeps the memory for the next frame.
  void clear();
  void add(int mesh, const MeshInstance& instance, bool blended);
  const std::vector<MeshBatch>& batches() const { return batches_; }
  std::size_t instance_count() const { return count_; }

 private:
  std::vector<MeshBatch> batches_;
  std::size_t count_ = 0;
};

// What gathering needs of a model: each part's mesh index in the renderer's table, the name of
// its node (for the object's poses) and its pivot in the unit cube.
struct ModelPart {
  int mesh = -1;
  std::string name;
  Vec3 pivot{0, 0, 0};
};
struct ModelShape {
  std::vector<ModelPart> parts;
};
struct Model;
// The shape of `model` whose nodes' meshes sit in the table from `first_mesh` on, in order.
ModelShape shape_of_model(const Model& model, int first_mesh);

// Maps a model name to its shape (never null: unknown names give the box).
using MeshLookup = std::function<const ModelShape*(std::string_view)>;

// The six planes that bound a view, worked out once for all the spheres tested against it.
class ViewVolume {
 public:
  explicit ViewVolume(const CameraView& view);
  // True when the sphere at `center` of `radius` (world units) is at least partly inside.
  bool holds(Vec3 center, float radius) const;

 private:
  Vec4 planes_[6];
};

// Gathers, in the given order, every enabled MeshRenderer of `meshes` that `camera` draws. The
// caller gives only those on showing objects (the scene runtime keeps them in a list).
void collect_draws(const std::vector<MeshRenderer*>& meshes, const Camera& camera,
                   const CameraView& view, const MeshLookup& lookup, DrawList& out);

// One view to gather for: its camera, the camera's view and the list it fills.
struct CullView {
  const Camera* camera = nullptr;
  const CameraView* view = nullptr;
  DrawList* out = nullptr;
};

// The same gathering over a list kept between frames, testing first what it keeps of each mesh:
// its bounding sphere and its layer, side by side in one array. The meshes and their objects
// lie all over the heap and are out of the caches by the next frame, so only the meshes that
// pass are read, each with its object's placement as kept here, and tested again as
// collect_draws does, which has the last word. A placement is taken again when its object
// moves, turns, is scaled or changes layer; a sphere also whenever its mesh passes, so a size
// or offset changed on an object that stands still outside the view shows once the object
// moves or the list is made again.
class DrawCull {
 public:
  // Brings the kept placements in step with `meshes`: all of them when `remade` (the list is
  // not the one of the last call), else the entries listed in `moved`. `meshes` must stay
  // unchanged until the next call.
  void update(const std::vector<MeshRenderer*>& meshes, bool remade, const std::vector<std::uint32_t>& moved);
  // Gathers for every view in one walk of the kept spheres: a mesh that several views see
  // (the main view and a minimap's) is read once. The shapes `lookup` gives are kept per mesh while
  // its model name stays: give the same lookup every call, with shapes that last.
  void collect(const std::vector<CullView>& views, const MeshLookup& lookup);
  void collect(const Camera& camera, const CameraView& view, const MeshLookup& lookup, DrawList& out) {
    collect({CullView{&camera, &view, &out}}, lookup);
  }

  // Where an object stands, as the gathering reads it.
  struct Placement {
    Mat4 world{1.0f};
    Vec3 scale{1, 1, 1};
    int layer = 0;
  };
  struct Sphere {
    Vec3 center{0, 0, 0};
    float radius = 0.0f;
    int layer = 0;
  };

 private:
  // What the gathering reads of a passing mesh besides the mesh itself, in two cache lines.
  struct alignas(64) Entry {
    Placement placement;
    const ModelShape* shape = nullptr;
    std::string model;  // the name `shape` was looked up by
  };
  void refresh(std::size_t i);
  const std::vector<MeshRenderer*>* meshes_ = nullptr;
  std::vector<Sphere> spheres_;
  std::vector<Entry> entries_;
  // This call's candidates and the views whose first test each passed (a bit each), kept
  // for their memory.
  struct Candidate {
    std::uint32_t index = 0, views = 0;
  };
  std::vector<Candidate> passed_;
  std::vector<std::uint32_t> views_passed_;  // per sphere
};

}  // namespace bl
