// The 3D view's gathering in the drive (level 3 under the autopilot, 50 traffic vehicles) as
// the window gathers it each frame: the kept spheres brought in step with what moved, then the
// main camera's list and the minimap's in one walk. In the window the software rasterizer
// streams tens of MiB through the shared L3 between frames, so 32 MiB are written before each
// gathering, which starts on a cold cache as it does there. Reports the gathering's p50 and
// p99 besides the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "autopilot_app.h"
#include "engine/app.h"
#include "engine/log.h"
#include "render/model.h"
#include "engine/scene_runtime.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/minimap.h"
#include "render/draw_list.h"
#include "render/model_loader.h"
#include "support/test_app.h"

namespace {

constexpr float frame_time = 1.0f / 60.0f;
constexpr std::size_t cache_bytes = 32u << 20;

// The models' shapes as the renderer numbers them, without a GL context.
std::map<std::string, bl::ModelShape, std::less<>> model_shapes() {
  bl::EngineLog quiet({.to_stderr = false, .keep_in_memory = false, .file = {}});
  std::map<std::string, bl::ModelShape, std::less<>> shapes;
  int first = 0;
  auto models = bl::load_models(bl::asset_dir() / "models", quiet);
  models.emplace("box", bl::box_model());
  for (const auto& [name, model] : models) {
    shapes.emplace(name, bl::shape_of_model(model, first));
    first += static_cast<int>(model.nodes.size());
  }
  return shapes;
}

void BM_DrawGathering(benchmark::State& state) {
  bl::test::TempDir dir;
  auto app = bl::bench::make_autopilot_app(dir.path(), 3);
  app->start(1);
  for (int i = 0; i < 300; ++i) app->run_frame(frame_time);  // the drive under way
  const auto shapes = model_shapes();
  const bl::MeshLookup lookup = [&](std::string_view name) {
    auto it = shapes.find(name);
    return it != shapes.end() ? &it->second : &shapes.find("box")->second;
  };
  bl::SceneRuntime& runtime = app->scene_runtime();
  bl::Camera* map_camera = nullptr;
  for (bl::Component* c : runtime.components_of("Minimap")) map_camera = static_cast<bl::Minimap*>(c)->map_camera();
  std::vector<char> flush(cache_bytes);
  bl::DrawCull cull;
  std::uint64_t version = ~std::uint64_t{0};
  std::vector<std::uint32_t> moved;
  bl::DrawList main_list, map_list;
  std::vector<double> times;
  std::size_t instances = 0;
  for (auto _ : state) {
    app->run_frame(frame_time);
    for (std::size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<char>(flush[i] + 1);
    benchmark::ClobberMemory();
    const auto begin = std::chrono::steady_clock::now();
    const auto& meshes = runtime.showing_meshes();
    runtime.take_moved_meshes(moved);
    cull.update(meshes, std::exchange(version, runtime.showing_meshes_version()) != version, moved);
    std::vector<bl::CullView> views;
    bl::CameraView main_view, map_view;
    if (bl::Camera* camera = runtime.main_camera()) {
      main_view = bl::camera_view(*camera, 16.0f / 9.0f);
      views.push_back({camera, &main_view, &main_list});
    }
    if (map_camera) {
      map_view = bl::camera_view(*map_camera, 1.0f);
      views.push_back({map_camera, &map_view, &map_list});
    }
    cull.collect(views, lookup);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1e6);
    instances = main_list.instance_count() + map_list.instance_count();
  }
  std::sort(times.begin(), times.end());
  state.counters["p50_us"] = times[times.size() / 2];
  state.counters["p99_us"] = times[times.size() * 99 / 100];
  state.counters["instances"] = static_cast<double>(instances);
  app->shutdown();
}
BENCHMARK(BM_DrawGathering)->Unit(benchmark::kMicrosecond)->Iterations(600)->UseManualTime();

}  // namespace
