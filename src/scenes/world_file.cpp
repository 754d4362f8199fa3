/*
 * Reads the city's JSON document into a WorldFile, checking values as it goes. Both entry points
 * parse the text, wrap it in a DataNode and run read_world. A failed check leaves by a DataError,
 * which they turn into one log line and an empty result, so a half-read world is not returned.
 * Junctions are read before roads and roads before places, because the later ones refer to the
 * earlier by id and are stored with an index.
 */
#include "scenes/world_file.h"

#include <map>

#include "platform/assets.h"
#include "platform/log.h"
#include "scenes/data_file.h"

namespace bl {
namespace {

WorldPose read_pose(const DataNode& n) {
  return WorldPose{n.at("position").vec3(), n.number_or("yaw", 0.0f, -360.0f, 360.0f)};
}

// Ids must be unique within their list; returns id -> index.
template <class F>
std::map<std::string, int> read_ids(const std::vector<DataNode>& items, F&& store) {
  // `store` sees the ids in file order, so the caller's list gets the same indices as this map.
  std::map<std::string, int> ids;
  for (std::size_t i = 0; i < items.size(); ++i) {
    DataNode id = items[i].at("id");
    std::string s = id.text();
    if (s.empty()) id.fail("must not be empty");
    // emplace leaves an existing entry alone and reports false, which is how a repeated id shows.
    if (!ids.emplace(s, static_cast<int>(i)).second) id.fail("\"" + s + "\" is used twice");
    store(s);
  }
  return ids;
}

// Turns a reference by id into an index. `n` is the node holding the reference, so the error
// points at the place that used the id. fail() must not return, since the iterator is dereferenced
// after it.
int lookup(const std::map<std::string, int>& ids, const DataNode& n, const char* what) {
  std::string s = n.text();
  auto it = ids.find(s);
  if (it == ids.end()) n.fail(std::string("no ") + what + " \"" + s + "\"");
  return it->second;
}

WorldBlock read_block(const DataNode& n) {
  WorldBlock b;
  b.id = n.text_or("id", "");
  DataNode kind = n.at("kind");
  b.kind = kind.text();
  if (b.kind != "buildings" && b.kind != "park" && b.kind != "depot")
    kind.fail("expected \"buildings\", \"park\" or \"depot\"");
  b.min = n.at("min").vec2();
  DataNode max = n.at("max");
  b.max = max.vec2();
  // Equal edges fail too, so a block has a positive area on the ground.
  if (!(b.max.x > b.min.x && b.max.y > b.min.y)) max.fail("must lie beyond \"min\" on both axes");
  if (auto list = n.find("buildings")) {
    for (const DataNode& e : list->items()) {
      WorldBuilding w;
      w.position = e.at("position").vec2();
      DataNode size = e.at("size");
      w.size = size.vec3();
      for (int a = 0; a < 3; ++a)
        if (!(w.size[a] > 0.0f && w.size[a] <= 1000.0f)) size.fail("sizes must be above 0 and at most 1000");
      w.yaw = e.number_or("yaw", 0.0f, -360.0f, 360.0f);
      w.color = e.color_or("color", w.color);
      b.buildings.push_back(w);
    }
  }
  if (auto list = n.find("trees"))
    for (const DataNode& e : list->items()) b.trees.push_back(e.vec2());
  return b;
}

WorldFile read_world(const DataNode& doc) {
  WorldFile w;
  // Only format 1 is accepted; the value itself is not kept.
  doc.at("format").integer(1, 1);
  w.name = doc.text_or("name", "City");
  DataNode ground = doc.at("ground");
  w.ground_min = ground.at("min").vec2();
  DataNode gmax = ground.at("max");
  w.ground_max = gmax.vec2();
  if (!(w.ground_max.x > w.ground_min.x && w.ground_max.y > w.ground_min.y))
    gmax.fail("must lie beyond \"min\" on both axes");

  auto junctions = doc.at("junctions").items();
  auto junction_ids = read_ids(junctions, [&](const std::string& id) { w.junction_ids.push_back(id); });
  // Same order as the ids above, so an index from junction_ids also selects the position here.
  for (const DataNode& j : junctions) w.roads.junctions.push_back({j.at("position").vec3()});

  auto roads = doc.at("roads").items();
  if (roads.empty()) doc.at("roads").fail("a city needs at least one road");
  auto road_ids = read_ids(roads, [&](const std::string& id) { w.road_ids.push_back(id); });
  for (const DataNode& r : roads) {
    TrafficRoad road;
    road.name = r.text_or("name", "");
    w.road_names.push_back(road.name);
    // Both ends are optional. The tests below treat a negative index as an end without a junction.
    if (auto f = r.find("from")) road.from = lookup(junction_ids, *f, "junction");
    if (auto t = r.find("to")) road.to = lookup(junction_ids, *t, "junction");
    // The points run from the start junction through the listed ones to the end junction. With
    // both junctions and one listed point, the road has three points and two segments.
    if (road.from >= 0) road.points.push_back(w.roads.junctions[road.from].position);
    if (auto pts = r.find("points"))
      for (const DataNode& p : pts->items()) road.points.push_back(p.vec3());
    if (road.to >= 0) road.points.push_back(w.roads.junctions[road.to].position);
    // Only the straight distance between the two ends is measured, so a loop that returns to its
    // start is refused as well.
    if (road.points.size() < 2 || glm::length(road.points.front() - road.points.back()) < 1.0f)
      r.fail("a road needs two ends at least 1 m apart (\"from\", \"to\" or \"points\")");
    DataNode lanes = r.at("lanes");
    auto ln = lanes.items();
    // [2, 1] means two lanes forward and one backward. A one-way road has a 0 on one side, but [0,
    // 0] is refused.
    if (ln.size() != 2) lanes.fail("expected [forward, backward]");
    road.lanes_forward = ln[0].integer(0, 4);
    road.lanes_backward = ln[1].integer(0, 4);
    if (road.lanes_forward + road.lanes_backward == 0) lanes.fail("a road needs at least one lane");
    road.lane_width = r.number_or("lane_width", 3.5f, 2.5f, 6.0f);
    // Written in km/h in the file and stored in m/s: the default 50 becomes about 13.9.
    road.speed_limit = r.number_or("speed_limit", 50.0f, 5.0f, 130.0f) / 3.6f;
    w.roads.roads.push_back(std::move(road));
  }

  if (auto blocks = doc.find("blocks"))
    for (const DataNode& b : blocks->items()) w.blocks.push_back(read_block(b));
  w.depot = read_pose(doc.at("depot"));
  if (auto places = doc.find("places")) {
    // Used as a set: only the keys matter, to keep place names unique for lookups by name.
    std::map<std::string, int> seen;
    for (const DataNode& p : places->items()) {
      WorldPlace place;
      DataNode name = p.at("name");
      place.name = name.text();
      if (!seen.emplace(place.name, 0).second) name.fail("\"" + place.name + "\" is used twice");
      place.pose = read_pose(p);
      // Without "road" the index stays at -1.
      if (auto road = p.find("road")) place.road = lookup(road_ids, *road, "road");
      w.places.push_back(std::move(place));
    }
  }
  return w;
}

}  // namespace

// Returns a pointer into `places`, or null for an unknown name. It stays valid only while that
// vector is unchanged.
const WorldPlace* WorldFile::place(std::string_view n) const {
  for (const auto& p : places)
    if (p.name == n) return &p;
  return nullptr;
}

std::optional<WorldFile> parse_world(std::string_view text, std::string_view source, Log& log) {
  try {
    nlohmann::json doc = parse_data(text);
    return read_world(DataNode(doc, ""));
  } catch (const DataError& e) {
    log.line(data_error_line("world", source, e));
  }
  return std::nullopt;
}

// Works like parse_world but reads from disk, with the path standing as the source in the log
// line.
std::optional<WorldFile> load_world_file(const std::filesystem::path& path, Log& log) {
  try {
    nlohmann::json doc = read_data_file(path);
    return read_world(DataNode(doc, ""));
  } catch (const DataError& e) {
    log.line(data_error_line("world", path.string(), e));
  }
  return std::nullopt;
}

std::filesystem::path default_world_path() {
  return asset_dir() / "world" / "city.json";
}

}  // namespace bl
