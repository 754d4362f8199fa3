#pragma once
// The 3D view: flat-shaded, lit, fogged low-poly meshes drawn in instanced batches under a sky
// gradient. Needs a current OpenGL 3.3 core context for its whole life.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "render/draw_list.h"
#include "render/gl_program.h"

namespace bl {

class Log;

class SceneRenderer {
 public:
  explicit SceneRenderer(Log& log);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // False when the shaders failed to build (logged); drawing then only clears.
  bool ready() const { return ready_; }
  // The index of a built-in mesh; an unknown name is logged once and drawn as a box.
  int mesh_index(std::string_view name);
  MeshLookup lookup() { return [this](std::string_view n) { return mesh_index(n); }; }

  // Draws the sky and the batches into the bound framebuffer's `width` x `height` viewport.
  void draw(const DrawList& list, const CameraView& view, int width, int height);
  // Clears to a plain colour (no main camera).
  void clear(Color color, int width, int height);

 private:
  struct GpuMesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    int vertex_count = 0;
  };
  void upload_instances(const DrawList& list);
  void draw_batch(const GpuMesh& mesh, std::size_t first, std::size_t count);

  Log& log_;
  bool ready_ = false;
  GlProgram mesh_program_;
  GlProgram sky_program_;
  unsigned sky_vao_ = 0;
  unsigned instance_vbo_ = 0;
  std::size_t instance_capacity_ = 0;
  std::vector<GpuMesh> meshes_;
  std::map<std::string, int, std::less<>> names_;
  std::set<std::string, std::less<>> unknown_logged_;
  std::vector<float> staging_;
  int u_view_proj_ = -1, u_camera_ = -1, u_light_ = -1, u_fog_color_ = -1, u_fog_range_ = -1;
  int u_sky_top_ = -1, u_sky_horizon_ = -1;
};

}  // namespace bl
