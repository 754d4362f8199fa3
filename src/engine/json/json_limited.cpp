/*
 * Parses JSON text only after its size and nesting have passed the limits, the cheapest test
 * first, so an oversized document never reaches the parser. Each refusal returns nullopt and, if
 * the caller gave a string, says why in it; success leaves that string alone.
 */
#include "platform/json.h"

namespace bl {

namespace {
// The deepest nesting of arrays and objects, counted outside strings; stops counting past
// `cap` so a hostile document costs one linear scan.
int nesting_depth(std::string_view text, int cap) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // Returns at the first level past `cap`: with cap 2, "[[1]]" gives 2 and "[[[" gives 3.
      // Closers at depth 0 are ignored, so "]][[" still counts 2.
      if (++depth > deepest && (deepest = depth) > cap) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

std::optional<nlohmann::json> parse_json_limited(std::string_view text, const JsonLimits& limits,
                                                 std::string* error) {
  if (text.size() > limits.max_bytes) {
    set_error(error, "document larger than " + std::to_string(limits.max_bytes) + " bytes");
    return std::nullopt;
  }
  if (nesting_depth(text, limits.max_depth) > limits.max_depth) {
    set_error(error, "document nested deeper than " + std::to_string(limits.max_depth) + " levels");
    return std::nullopt;
  }
  auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error comes back as a discarded value.
  if (doc.is_discarded()) {
    set_error(error, "not a JSON document");
    return std::nullopt;
  }
  return doc;
}

}  // namespace bl
