#pragma once
// Reads models from glTF 2.0 binary files (.glb) through assimp. A model file is data anyone
// may replace, so it is read like any outside file: sizes and counts are capped before and
// after parsing, buffers must be inside the file (no paths to other files), and a file that
// fails any check gives one log line and the plain box.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "render/model.h"

namespace bl {

class Log;

struct ModelLimits {
  std::size_t max_file_bytes = 8u << 20;
  std::size_t max_vertices = 200'000;  // over all nodes, after triangulation
  std::size_t max_nodes = 256;
  std::size_t max_accessor_count = 1'000'000;
  int max_json_depth = 32;
};

// The model in `path`, or the plain box (with `fallback` set) after one log line.
Model load_model(const std::filesystem::path& path, Log& log, const ModelLimits& limits = {});

// Every `*.glb` directly in `dir`, by file name without the extension ("bus0.glb" -> "bus0").
std::map<std::string, Model, std::less<>> load_models(const std::filesystem::path& dir, Log& log,
                                                      const ModelLimits& limits = {});

// Drops assimp's code from the process's resident memory (about 3.5 MiB): the models are read
// once, at start. The code is never written to, so nothing is lost: should a model be read
// again, the kernel maps the pages back from the library's file.
void release_model_reader_code();

}  // namespace bl
