#include "scenes/data_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace bl {
namespace {

std::string escape_key(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string type_name(const nlohmann::json& j) { return j.type_name(); }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

nlohmann::json parse_data(std::string_view text) {
  if (text.size() > data_max_bytes) throw DataError("", "file larger than 16 MiB");
  // Deep documents crash nlohmann-json's copy and dump, so values below the cap are dropped
  // while parsing and the document is refused.
  bool too_deep = false;
  auto guard = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > data_max_depth) too_deep = true;
    return depth <= data_max_depth;
  };
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), guard, false);
  if (too_deep) throw DataError("", "nested deeper than " + std::to_string(data_max_depth) + " levels");
  if (doc.is_discarded()) {
    // Parse again without building anything, only to learn where the text goes wrong.
    struct Locate : nlohmann::json_sax<nlohmann::json> {
      std::size_t at = 0;
      std::string what;
      bool null() override { return true; }
      bool boolean(bool) override { return true; }
      bool number_integer(number_integer_t) override { return true; }
      bool number_unsigned(number_unsigned_t) override { return true; }
      bool number_float(number_float_t, const string_t&) override { return true; }
      bool string(string_t&) override { return true; }
      bool binary(binary_t&) override { return true; }
      bool start_object(std::size_t) override { return true; }
      bool key(string_t&) override { return true; }
      bool end_object() override { return true; }
      bool start_array(std::size_t) override { return true; }
      bool end_array() override { return true; }
      bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override {
        at = pos;
        return false;
      }
    } locate;
    nlohmann::json::sax_parse(text.begin(), text.end(), &locate);
    throw DataError("", "not valid JSON (at byte " + std::to_string(locate.at) + ")");
  }
  return doc;
}

std::string read_data_text(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) throw DataError("", "cannot read the file");
  if (size > data_max_bytes) throw DataError("", "file larger than 16 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("", "cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

nlohmann::json read_data_file(const std::filesystem::path& path) { return parse_data(read_data_text(path)); }

std::string data_error_line(std::string_view kind, std::string_view file, const DataError& e) {
  std::string line(kind);
  line += " file ";
  line += file;
  line += ": ";
  line += e.pointer.empty() ? std::string("(document)") : e.pointer;
  line += ": ";
  line += e.what();
  return line;
}

void DataNode::expect_object() const {
  if (!value_->is_object()) fail("expected an object, found " + type_name(*value_));
}

bool DataNode::has(std::string_view key) const {
  expect_object();
  return value_->contains(key);
}

DataNode DataNode::at(std::string_view key) const {
  expect_object();
  auto it = value_->find(key);
  std::string p = pointer_ + "/" + escape_key(key);
  if (it == value_->end()) throw DataError(p, "missing");
  return DataNode(*it, p);
}

std::optional<DataNode> DataNode::find(std::string_view key) const {
  expect_object();
  auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return DataNode(*it, pointer_ + "/" + escape_key(key));
}

std::vector<DataNode> DataNode::items() const {
  if (!value_->is_array()) fail("expected an array, found " + type_name(*value_));
  std::vector<DataNode> out;
  out.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i)
    out.emplace_back((*value_)[i], pointer_ + "/" + std::to_string(i));
  return out;
}

std::string DataNode::text() const {
  if (!value_->is_string()) fail("expected a text, found " + type_name(*value_));
  return value_->get<std::string>();
}

bool DataNode::boolean() const {
  if (!value_->is_boolean()) fail("expected true or false, found " + type_name(*value_));
  return value_->get<bool>();
}

float DataNode::number(float min, float max) const {
  if (!value_->is_number()) fail("expected a number, found " + type_name(*value_));
  double d = value_->get<double>();
  if (!std::isfinite(d) || d < min || d > max) {
    std::ostringstream r;
    r << "expected a number from " << min << " to " << max << ", found " << value_->dump();
    fail(r.str());
  }
  return static_cast<float>(d);
}

int DataNode::integer(int min, int max) const {
  if (!value_->is_number_integer()) fail("expected a whole number, found " + value_->dump().substr(0, 40));
  auto v = value_->get<long long>();
  if (v < min || v > max)
    fail("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
         ", found " + std::to_string(v));
  return static_cast<int>(v);
}

Vec3 DataNode::vec3() const {
  if (!value_->is_array() || value_->size() != 3) fail("expected [x, y, z]");
  auto e = items();
  constexpr float lim = 1e6f;
  return Vec3(e[0].number(-lim, lim), e[1].number(-lim, lim), e[2].number(-lim, lim));
}

Vec2 DataNode::vec2() const {
  if (!value_->is_array() || value_->size() != 2) fail("expected [x, z]");
  auto e = items();
  constexpr float lim = 1e6f;
  return Vec2(e[0].number(-lim, lim), e[1].number(-lim, lim));
}

Color DataNode::color() const {
  std::string s = text();
  if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
    float c[4] = {1, 1, 1, 1};
    bool ok = true;
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = hex_digit(s[1 + 2 * i]), lo = hex_digit(s[2 + 2 * i]);
      ok = ok && hi >= 0 && lo >= 0;
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (ok) return Color{c[0], c[1], c[2], c[3]};
  }
  fail("expected a colour \"#rrggbb\", found \"" + s.substr(0, 20) + "\"");
}

std::string DataNode::text_or(std::string_view key, std::string fallback) const {
  auto n = find(key);
  return n ? n->text() : std::move(fallback);
}
bool DataNode::boolean_or(std::string_view key, bool fallback) const {
  auto n = find(key);
  return n ? n->boolean() : fallback;
}
float DataNode::number_or(std::string_view key, float fallback, float min, float max) const {
  auto n = find(key);
  return n ? n->number(min, max) : fallback;
}
int DataNode::integer_or(std::string_view key, int fallback, int min, int max) const {
  auto n = find(key);
  return n ? n->integer(min, max) : fallback;
}
Vec3 DataNode::vec3_or(std::string_view key, Vec3 fallback) const {
  auto n = find(key);
  return n ? n->vec3() : fallback;
}
Color DataNode::color_or(std::string_view key, Color fallback) const {
  auto n = find(key);
  return n ? n->color() : fallback;
}

}  // namespace bl
