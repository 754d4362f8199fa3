// A level file's start without the rest of the file: the parse stops once the top-level
// "start" value is complete, so it costs the first few lines of the file.
#include "scenes/level_start.h"

#include <string>
#include <vector>

namespace bl {
namespace {

// Builds the top-level "start" value from the parser's events and stops the parse there.
class StartReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The start value once found (the parse stopped right after it).
  const std::optional<nlohmann::json>& start() const { return start_; }
  bool too_deep() const { return too_deep_; }

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override { return value(v); }
  bool binary(binary_t& v) override { return value(nlohmann::json::binary(v)); }
  bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
  bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (!open_.empty()) key_ = k;
    else if (depth_ == 1) wanted_ = k == "start";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Where the next value inside the start goes.
  nlohmann::json& slot() {
    nlohmann::json& parent = *open_.back();
    if (parent.is_object()) return parent[key_];
    parent.push_back(nullptr);
    return parent.back();
  }
  bool value(nlohmann::json v) {
    if (!open_.empty()) {
      slot() = std::move(v);
      return true;
    }
    if (depth_ == 1 && wanted_) {
      start_ = std::move(v);
      return false;
    }
    return true;
  }
  bool open(nlohmann::json container) {
    if (++depth_ > data_max_depth) {
      too_deep_ = true;
      return false;
    }
    if (!open_.empty()) {
      nlohmann::json& placed = slot();
      placed = std::move(container);
      open_.push_back(&placed);
    } else if (depth_ == 2 && wanted_) {
      building_ = std::move(container);
      open_.push_back(&building_);
    }
    return true;
  }
  bool close() {
    --depth_;
    if (open_.empty()) return true;
    open_.pop_back();
    if (!open_.empty()) return true;
    start_ = std::move(building_);
    return false;
  }

  int depth_ = 0;         // containers open in the document
  bool wanted_ = false;   // the top-level key just read is "start"
  bool too_deep_ = false;
  std::string key_;       // the key of the next member inside the start
  nlohmann::json building_;
  std::vector<nlohmann::json*> open_;  // the start's containers being filled, innermost last
  std::optional<nlohmann::json> start_;
};

std::optional<LevelStart> read_start(const std::filesystem::path& path) {
  try {
    const std::string text = read_data_text(path);
    StartReader reader;
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    if (!reader.start() || reader.too_deep()) return std::nullopt;
    return read_level_start(DataNode(*reader.start(), "/start"));
  } catch (const DataError&) {
    return std::nullopt;
  }
}

}  // namespace

LevelStart read_level_start(const DataNode& start) {
  return LevelStart{start.at("position").vec3(), start.number_or("yaw", 0.0f, -360.0f, 360.0f)};
}

std::optional<LevelStart> load_level_start(const std::filesystem::path& path, Log& log) {
  if (auto start = read_start(path)) return start;
  std::optional<LevelFile> file = load_level_file(path, log);
  if (!file) return std::nullopt;
  return LevelStart{file->start_position, file->start_yaw};
}

}  // namespace bl
