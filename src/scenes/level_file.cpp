/*
 * Turns level JSON, from memory or from disk, into a LevelFile. Both entry points parse the
 * document, then read_level walks it through DataNode and read_object recurses down the
 * environment tree. A DataError on the way is caught at the entry point, logged as one line and
 * turned into an empty result, so a caller gets a whole level or none. Component classes and field
 * names are kept as text and not checked until the level is built.
 */
#include "scenes/level_file.h"

#include <cstdio>

#include "platform/assets.h"
#include "platform/log.h"
#include "scenes/data_file.h"
#include "scenes/level_start.h"

namespace bl {
namespace {

struct KindInfo {
  const char* name;
  LevelObjectKind kind;
};
// A new kind needs a row here, its name in read_kind's message and a case in add_kind.
constexpr KindInfo kinds[] = {
    {"group", LevelObjectKind::Group},         {"marker", LevelObjectKind::Marker},
    {"zone", LevelObjectKind::Zone},           {"gate", LevelObjectKind::Gate},
    {"obstacle", LevelObjectKind::Obstacle},   {"prop", LevelObjectKind::Prop},
    {"passenger", LevelObjectKind::Passenger},
};

LevelObjectKind read_kind(const DataNode& n) {
  std::string s = n.text();
  for (const KindInfo& k : kinds)
    if (s == k.name) return k.kind;
  n.fail("unknown kind \"" + s.substr(0, 40) +
         "\" (group, marker, zone, gate, obstacle, prop or passenger)");
}

Vec3 read_size(const DataNode& n) {
  Vec3 v = n.vec3();
  for (int a = 0; a < 3; ++a)
    if (!(v[a] > 0.0f && v[a] <= 1000.0f)) n.fail("sizes must be above 0 and at most 1000");
  return v;
}

Value read_value(const DataNode& n) {
  const auto& j = n.json();
  if (j.is_boolean()) return Value(j.get<bool>());
  // Must come before the general number test, which integers also pass: 3 is stored as an int, 3.0
  // as a float.
  if (j.is_number_integer()) return Value(n.integer(-1000000000, 1000000000));
  if (j.is_number()) return Value(n.number(-1e9f, 1e9f));
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_array()) {
    auto items = n.items();
    // The first item decides the list's type, and the rest must match it. An empty list becomes a
    // list of ints.
    if (!items.empty() && items[0].json().is_string()) {
      std::vector<std::string> out;
      for (const DataNode& e : items) out.push_back(e.text());
      return Value(out);
    }
    std::vector<int> out;
    for (const DataNode& e : items) out.push_back(e.integer(-1000000000, 1000000000));
    return Value(out);
  }
  n.fail("expected true, false, a number, a text or a list of them");
}

LevelObject read_object(const DataNode& n) {
  LevelObject o;
  o.name = n.text_or("name", "Object");
  if (auto k = n.find("kind")) o.kind = read_kind(*k);
  o.tag = n.text_or("tag", "");
  o.position = n.vec3_or("position", o.position);
  // A yaw alone turns the object about the vertical axis; a full rotation, when given, replaces
  // it.
  o.rotation = n.vec3_or("rotation", Vec3(0.0f, n.number_or("yaw", 0.0f, -360.0f, 360.0f), 0.0f));
  o.active = n.boolean_or("active", true);
  bool boxed = o.kind == LevelObjectKind::Zone || o.kind == LevelObjectKind::Gate ||
               o.kind == LevelObjectKind::Obstacle || o.kind == LevelObjectKind::Prop;
  if (boxed) o.size = read_size(n.at("size"));
  // A zone has no default tag to fall back on: default_tag would leave it "Untagged".
  if (o.kind == LevelObjectKind::Zone && o.tag.empty())
    n.at("tag").fail("a zone needs a tag (\"park\", \"finish\", \"move\", ...)");
  if (o.kind == LevelObjectKind::Prop) o.mass = n.number_or("mass", o.mass, 0.1f, 100000.0f);
  if (auto m = n.find("mesh")) {
    LevelMesh mesh;
    mesh.shape = m->text_or("shape", mesh.shape);
    // Without its own size the mesh fills the object's box; kinds with no box, passengers
    // included, get the 1 x 1 x 1 default.
    mesh.size = m->has("size") ? read_size(m->at("size")) : (boxed ? o.size : mesh.size);
    mesh.color = m->color_or("color", mesh.color);
    mesh.offset = m->vec3_or("offset", mesh.offset);
    o.mesh = mesh;
  }
  if (auto comps = n.find("components")) {
    for (const DataNode& c : comps->items()) {
      LevelComponent lc;
      // Kept because an unknown class or field only shows up while building, when the JSON is no
      // longer at hand.
      lc.pointer = c.pointer();
      lc.class_name = c.at("class").text();
      if (auto fields = c.find("fields")) {
        if (!fields->json().is_object()) fields->fail("expected an object of field values");
        for (auto it = fields->json().begin(); it != fields->json().end(); ++it)
          lc.fields.emplace_back(it.key(), read_value(fields->at(it.key())));
      }
      o.components.push_back(std::move(lc));
    }
  }
  if (auto children = n.find("children"))
    for (const DataNode& c : children->items()) o.children.push_back(read_object(c));
  return o;
}

LevelFile read_level(const DataNode& doc, std::string_view source) {
  LevelFile l;
  l.source = source;
  doc.at("format").integer(1, 1);
  l.level = doc.at("level").integer(1, 99);
  // Shares its reader with load_level_start, so both routes apply the same limits to a start.
  const LevelStart start = read_level_start(doc.at("start"));
  l.start_position = start.position;
  l.start_yaw = start.yaw;
  if (auto route = doc.find("autopilot")) {
    for (const DataNode& p : route->items()) {
      AutopilotPoint a;
      a.position = p.at("position").vec3();
      a.speed = p.number_or("speed", a.speed, 1.0f, 90.0f);
      a.stop = p.boolean_or("stop", false);
      a.wait = p.number_or("wait", 0.0f, 0.0f, 600.0f);
      l.autopilot.push_back(a);
    }
  }
  l.environment = read_object(doc.at("environment"));
  return l;
}

}  // namespace

std::optional<LevelFile> parse_level(std::string_view text, std::string_view source, Log& log) {
  try {
    nlohmann::json doc = parse_data(text);
    return read_level(DataNode(doc, ""), source);
  } catch (const DataError& e) {
    log.line(data_error_line("level", source, e));
  }
  return std::nullopt;
}

std::optional<LevelFile> load_level_file(const std::filesystem::path& path, Log& log) {
  try {
    nlohmann::json doc = read_data_file(path);
    return read_level(DataNode(doc, ""), path.string());
  } catch (const DataError& e) {
    log.line(data_error_line("level", path.string(), e));
  }
  return std::nullopt;
}

std::filesystem::path level_path(int level) {
  char name[32];
  // Pads to two digits, so 7 gives level_07.json. Even the longest int needs only 23 bytes with
  // the terminator.
  std::snprintf(name, sizeof name, "level_%02d.json", level);
  return asset_dir() / "levels" / name;
}

}  // namespace bl
