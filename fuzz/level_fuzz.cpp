// libFuzzer target: a mission level file through the level parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "scenes/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bl::EngineLog log({.to_stderr = false, .keep_in_memory = false, .file = {}});
  (void)bl::parse_level(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", log);
  return 0;
}
