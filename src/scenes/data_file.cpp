/*
 * Loads JSON under size and nesting limits, then reads typed values out of it. Text passes through
 * a parser handler that stops at excessive depth, and failures found by these checks are thrown as
 * DataError. DataNode walks the finished document, extending a JSON pointer at each step so that
 * an error can say where it happened. Nodes refer to the document without owning it, so it must
 * outlive them.
 */
#include "scenes/data_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace bl {
namespace {

// Escapes the two characters that have a meaning in a JSON pointer, in one pass so that no escape
// is escaped again: key "a/b~c" under "/x" gives "/x/a~1b~0c".
std::string child_pointer(const std::string& parent, std::string_view key) {
  std::string out;
  out.reserve(parent.size() + 1 + key.size());
  out += parent;
  out += '/';
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string type_name(const nlohmann::json& j) { return j.type_name(); }

// Builds the document as nlohmann-json's own parser does, and stops at the first value that
// lies deeper than the nesting cap: deep documents crash nlohmann-json's copy and dump, so
// such a document is refused before it is built. (A parse callback would do the same at the
// cost of a call per value.)
class CappedDom {
 public:
  using json = nlohmann::json;
  // The false makes the builder record a syntax error instead of throwing it.
  explicit CappedDom(json& doc) : dom_(doc, false) {}
  bool too_deep() const { return too_deep_; }
  bool errored() const { return dom_.is_errored(); }
  std::size_t error_at() const { return error_at_; }

  bool null() { return within() && dom_.null(); }
  bool boolean(bool v) { return within() && dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return within() && dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return within() && dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return within() && dom_.number_float(v, s); }
  bool string(json::string_t& v) { return within() && dom_.string(v); }
  bool binary(json::binary_t& v) { return within() && dom_.binary(v); }
  // The depth is checked before open_ grows, so a container is judged by what surrounds it, not by
  // itself. The matching end call lowers the count again.
  bool start_object(std::size_t n) { return within() && (++open_, dom_.start_object(n)); }
  bool key(json::string_t& k) { return within() && dom_.key(k); }
  bool end_object() { return --open_, dom_.end_object(); }
  bool start_array(std::size_t n) { return within() && (++open_, dom_.start_array(n)); }
  bool end_array() { return --open_, dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    // Kept here because the message in parse_data() needs the position.
    error_at_ = at;
    return dom_.parse_error(at, token, e);
  }

 private:
  // A value's depth is the number of arrays and objects open around it.
  bool within() {
    // With a cap of 64, a 65th nested array is still accepted since 64 are open around it, but any
    // value inside it is refused. Returning false makes the parser stop.
    if (open_ > data_max_depth) too_deep_ = true;
    return !too_deep_;
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int open_ = 0;
  bool too_deep_ = false;
  std::size_t error_at_ = 0;
};

// Returns -1 for anything that is not a hexadecimal digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

nlohmann::json parse_data(std::string_view text) {
  if (text.size() > data_max_bytes) throw DataError("", "file larger than 16 MiB");
  nlohmann::json doc;
  CappedDom dom(doc);
  nlohmann::json::sax_parse(text.begin(), text.end(), &dom);
  // Stopping for depth is not a syntax error, so errored() stays false and only this test keeps a
  // half-built document from being returned.
  if (dom.too_deep()) throw DataError("", "nested deeper than " + std::to_string(data_max_depth) + " levels");
  if (dom.errored()) throw DataError("", "not valid JSON (at byte " + std::to_string(dom.error_at()) + ")");
  return doc;
}

std::string read_data_text(const std::filesystem::path& path) {
  std::error_code ec;
  // The size is checked before reading, so an oversized file is not loaded into memory. A missing
  // file arrives here as an error code and leaves as a DataError.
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
  // An empty pointer means the whole document, which would otherwise show as a blank between the
  // colons.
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
  // Made before the test so that the error names the absent member itself, not its parent.
  std::string p = child_pointer(pointer_, key);
  if (it == value_->end()) throw DataError(p, "missing");
  return DataNode(*it, std::move(p));
}

// Only an absent key gives nullopt. A member set to null is found, and the typed accessors then
// reject it.
std::optional<DataNode> DataNode::find(std::string_view key) const {
  expect_object();
  auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return DataNode(*it, child_pointer(pointer_, key));
}

// Elements are named by index from 0, so the second element of "/walls" is "/walls/1".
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
  // Both bounds are inclusive, and the comparison is made in double before narrowing to float.
  if (!std::isfinite(d) || d < min || d > max) {
    std::ostringstream r;
    r << "expected a number from " << min << " to " << max << ", found " << value_->dump();
    fail(r.str());
  }
  return static_cast<float>(d);
}

int DataNode::integer(int min, int max) const {
  // A number written as 3.0 is parsed as floating point and refused here. The quoted value is cut
  // to 40 bytes to keep the log line short.
  if (!value_->is_number_integer()) fail("expected a whole number, found " + value_->dump().substr(0, 40));
  auto v = value_->get<long long>();
  if (v < min || v > max)
    fail("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
         ", found " + std::to_string(v));
  return static_cast<int>(v);
}

// A coordinate of a vector: read in place, as number() would, with the element's pointer
// made only for the message when it is wrong.
float DataNode::coordinate(std::size_t i) const {
  constexpr float lim = 1e6f;
  const nlohmann::json& e = (*value_)[i];
  if (e.is_number()) {
    const double d = e.get<double>();
    if (std::isfinite(d) && d >= -lim && d <= lim) return static_cast<float>(d);
  }
  // Reached only when the checks above failed; number() repeats them with the same limits and
  // throws.
  return DataNode(e, pointer_ + "/" + std::to_string(i)).number(-lim, lim);
}

Vec3 DataNode::vec3() const {
  // The size is tested first because indexing a constant array past its end is undefined.
  if (!value_->is_array() || value_->size() != 3) fail("expected [x, y, z]");
  return Vec3(coordinate(0), coordinate(1), coordinate(2));
}

Vec2 DataNode::vec2() const {
  if (!value_->is_array() || value_->size() != 2) fail("expected [x, z]");
  return Vec2(coordinate(0), coordinate(1));
}

Color DataNode::color() const {
  std::string s = text();
  if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
    float c[4] = {1, 1, 1, 1};
    bool ok = true;
    // Seven characters give three rounds and nine give four, so alpha stays 1 without its own
    // digits. "#ff8000" becomes 1, 128/255 (about 0.5) and 0.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = hex_digit(s[1 + 2 * i]), lo = hex_digit(s[2 + 2 * i]);
      ok = ok && hi >= 0 && lo >= 0;
      // A bad digit makes this value meaningless, but ok is then false and the array is not used.
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (ok) return Color{c[0], c[1], c[2], c[3]};
  }
  fail("expected a colour \"#rrggbb\", found \"" + s.substr(0, 20) + "\"");
}

// In this and the other defaulted readers the fallback covers only an absent member; one that is
// present with a wrong type still throws.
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
  // The range applies to the file's value only; the fallback is returned unchecked.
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
