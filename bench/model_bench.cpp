// Reading every model the game draws, as the renderer does once at start: the glTF files
// through assimp, fitted into the unit cube (the upload to the GPU is not part of it).
#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "platform/assets.h"
#include "render/model_loader.h"

namespace {

void BM_LoadModels(benchmark::State& state) {
  bl::EngineLog log({.to_stderr = false, .keep_in_memory = false, .file = {}});
  std::size_t vertices = 0;
  for (auto _ : state) {
    auto models = bl::load_models(bl::asset_dir() / "models", log);
    vertices = 0;
    for (const auto& [name, m] : models)
      for (const bl::ModelNode& n : m.nodes) vertices += n.mesh.vertices.size();
    benchmark::DoNotOptimize(models);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_LoadModels)->Unit(benchmark::kMillisecond);

}  // namespace
