#pragma once
// Reading the game's JSON data files (world and levels) safely: a size and nesting cap before
// anything is built, and typed access that names the JSON pointer of whatever is wrong. A bad
// file becomes one log line "KIND file FILE: POINTER: REASON" and no data, never a crash.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace bl {

class Log;

inline constexpr int data_max_depth = 64;
inline constexpr std::size_t data_max_bytes = 16u << 20;

// What is wrong, and where (a JSON pointer; empty for the whole document).
struct DataError : std::runtime_error {
  DataError(std::string pointer, const std::string& reason)
      : std::runtime_error(reason), pointer(std::move(pointer)) {}
  std::string pointer;
};

// Parses text with the nesting cap; throws DataError.
nlohmann::json parse_data(std::string_view text);
// Reads a file's text, refusing one over the size cap; throws DataError.
std::string read_data_text(const std::filesystem::path& path);
// Reads and parses a file; throws DataError.
nlohmann::json read_data_file(const std::filesystem::path& path);
// The log line for a bad file.
std::string data_error_line(std::string_view kind, std::string_view file, const DataError& e);

// A value inside a document together with its JSON pointer. Accessors check the type and
// range and throw DataError naming the pointer.
class DataNode {
 public:
  DataNode(const nlohmann::json& value, std::string pointer)
      : value_(&value), pointer_(std::move(pointer)) {}

  const std::string& pointer() const { return pointer_; }
  const nlohmann::json& json() const { return *value_; }
  [[noreturn]] void fail(const std::string& reason) const { throw DataError(pointer_, reason); }

  bool has(std::string_view key) const;
  DataNode at(std::string_view key) const;   // a required member
  std::optional<DataNode> find(std::string_view key) const;
  std::vector<DataNode> items() const;       // the elements of an array

  std::string text() const;
  bool boolean() const;
  float number(float min, float max) const;
  int integer(int min, int max) const;
  Vec3 vec3() const;          // [x, y, z]
  Vec2 vec2() const;          // [x, z] on the ground
  Color color() const;        // "#rrggbb" or "#rrggbbaa"

  // Optional members with defaults.
  std::string text_or(std::string_view key, std::string fallback) const;
  bool boolean_or(std::string_view key, bool fallback) const;
  float number_or(std::string_view key, float fallback, float min, float max) const;
  int integer_or(std::string_view key, int fallback, int min, int max) const;
  Vec3 vec3_or(std::string_view key, Vec3 fallback) const;
  Color color_or(std::string_view key, Color fallback) const;

 private:
  void expect_object() const;
  float coordinate(std::size_t i) const;
  const nlohmann::json* value_;
  std::string pointer_;
};

}  // namespace bl
