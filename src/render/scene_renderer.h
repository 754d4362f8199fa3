#pragma once
// The 3D view: flat-shaded, lit, fogged low-poly models (read from assets/models at start) drawn
// in instanced batches, one per model part, under a sky gradient. Needs a current OpenGL 3.3
// core context for its whole life.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "render/draw_list.h"
#include "render/gl_program.h"
#include "render/render_quality.h"
#include "render/shadow_pass.h"

namespace bl {

class Log;
struct Model;

class SceneRenderer {
 public:
  SceneRenderer(Log& log, RenderQuality quality);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  RenderQuality quality() const { return quality_; }
  // Switches the preset (the player's options screen): shadows and anti-aliasing come or go.
  void set_quality(RenderQuality quality);
  // False when the shaders failed to build (logged); drawing then only clears.
  bool ready() const { return ready_; }
  // The shape of a model; an unknown name is logged once and drawn as a box.
  const ModelShape* shape(std::string_view name);
  MeshLookup lookup() { return [this](std::string_view n) { return shape(n); }; }

  // Draws the sky and the batches into the bound framebuffer's `width` x `height` viewport.
  void draw(const DrawList& list, const CameraView& view, int width, int height);
  // Clears to a plain colour (no main camera).
  void clear(Color color, int width, int height);
  // Draws like draw() into an offscreen picture of `width` x `height` kept under `key` (one per
  // view, e.g. a minimap), and returns its colour texture (rows bottom to top, as OpenGL keeps
  // them). The window's framebuffer is bound again afterwards.
  unsigned draw_offscreen(const void* key, const DrawList& list, const CameraView& view, int width, int height);
  // Frees the offscreen pictures not drawn since the last call (once a frame).
  void drop_unused_offscreen();

 private:
  // The mesh program and its uniforms' locations; `shadows` adds the sun's shadow lookups.
  struct MeshProgram {
    GlProgram program;
    int view_proj = -1, camera = -1, light = -1, fog_color = -1, fog_range = -1;
    int light_view_proj = -1, shadow_map = -1;
    bool build(bool shadows);
  };
  struct GpuMesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    int vertex_count = 0;
  };
  struct Offscreen {
    unsigned framebuffer = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool used = false;
    bool color_is_renderbuffer = false;  // the multisampled picture's
  };
  void add_model(const std::string& name, const Model& model);
  // The main view gets the shadows and the anti-aliasing of the quality; offscreen views not.
  void draw_view(const DrawList& list, const CameraView& view, int width, int height, bool main_view);
  void make_multisampled(int width, int height);
  void make_quality_targets();
  void upload_instances(const DrawList& list);
  static void release(Offscreen& target);
  void draw_batch(const GpuMesh& mesh, std::size_t first, std::size_t count);
  // An opaque batch in drawing order: its mesh, its first instance in the upload and how near
  // its nearest instance is to the eye (squared).
  struct OpaqueRun {
    std::size_t mesh = 0, first = 0;
    float distance2 = 0.0f;
  };
  void order_opaque(const DrawList& list, Vec3 eye);
  std::size_t list_opaque_count(const DrawList& list) const;
  void use(const MeshProgram& p, const CameraView& view, const Mat4& view_proj, Vec3 light, Vec3 fog_color);

  Log& log_;
  RenderQuality quality_;
  bool ready_ = false;
  std::unique_ptr<ShadowPass> shadow_;  // high quality, where the driver can
  int msaa_samples_ = 0;                // 0: no anti-aliasing
  Offscreen multisampled_;
  MeshProgram mesh_program_;
  MeshProgram sunlit_program_;  // with the shadows of the high preset
  GlProgram sky_program_;
  unsigned sky_vao_ = 0;
  unsigned instance_vbo_ = 0;
  std::size_t instance_capacity_ = 0;
  std::vector<GpuMesh> meshes_;
  std::map<std::string, ModelShape, std::less<>> shapes_;
  std::set<std::string, std::less<>> unknown_logged_;
  std::vector<float> staging_;
  std::vector<OpaqueRun> opaque_order_;
  std::map<const void*, Offscreen> offscreen_;
  int u_sky_top_ = -1, u_sky_horizon_ = -1, u_sky_sun_ = -1, u_sky_light_ = -1, u_sky_inverse_ = -1;
};

}  // namespace bl
