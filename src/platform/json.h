#pragma once
// Parsing JSON from outside (the cross-promotion feed) with its size and nesting depth capped
// before anything is built: nlohmann-json's copy and dump recurse once per nesting level and
// crash on very deep documents.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bl {

struct JsonLimits {
  std::size_t max_bytes = 1u << 20;
  int max_depth = 32;
};

// The parsed document, or nothing with `error` saying why (too large, too deep, not JSON).
std::optional<nlohmann::json> parse_json_limited(std::string_view text, const JsonLimits& limits,
                                                 std::string* error = nullptr);

}  // namespace bl
