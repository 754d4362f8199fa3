// Building the city's static objects from a WorldFile.
#include <algorithm>

#include "platform/camera.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "scenes/world_file.h"

namespace bl {
namespace {

const Color asphalt{0.22f, 0.23f, 0.25f, 1.0f}, pavement{0.62f, 0.62f, 0.6f, 1.0f}, grass{0.35f, 0.55f, 0.3f, 1.0f},
    trunk{0.3f, 0.5f, 0.25f, 1.0f};

// The position is relative to the parent, and yaw is in degrees about y. A zero yaw leaves the new
// object's rotation untouched.
GameObject& child(Scene& scene, GameObject& parent, std::string name, Vec3 position, float yaw = 0.0f) {
  GameObject& o = scene.create(std::move(name), &parent);
  o.set_local_position(position);
  if (yaw != 0.0f) o.set_local_rotation(euler_deg(0.0f, yaw, 0.0f));
  return o;
}

void add_mesh(GameObject& o, const char* mesh, Vec3 size, Color color) {
  auto& m = o.add_component<MeshRenderer>();
  m.mesh = mesh;
  m.size = size;
  m.color = color;
}

// `center` is an offset from the object's origin. Buildings have their origin at mid-height and
// need none; trees have theirs at the foot and do.
void add_box(GameObject& o, Vec3 size, Vec3 center = Vec3(0)) {
  auto& c = o.add_component<BoxCollider>();
  c.set_size(size);
  c.set_center(center);
}

// The depot's hall, towers for the tall ones, and plain blocks and rows of shops by turns.
const char* facade(const WorldBlock& block, std::size_t index, const WorldBuilding& h) {
  // The order of the tests matters: a depot block keeps its own mesh however tall the building is.
  // A height of exactly 28 does not count as tall, and `index` counts the tall buildings too, so
  // they take a turn in the alternation.
  if (block.kind == "depot") return "depot";
  if (h.size.y > 28.0f) return "building_tall";
  return index % 2 == 0 ? "building" : "building_shops";
}

// A street light on each corner of a block's pavement, facing the road.
void add_street_lights(Scene& scene, GameObject& block, Vec2 size, int layer) {
  const float inset = 0.8f;
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of `corner` picks the x side and bit 1 the z side. On a 60 by 40 block, corner 3 lands
    // at (29.2, 19.2), which is 0.8 in from both edges.
    const float sx = corner & 1 ? 1.0f : -1.0f, sz = corner & 2 ? 1.0f : -1.0f;
    const Vec3 at(sx * (size.x * 0.5f - inset), 0.0f, sz * (size.y * 0.5f - inset));
    GameObject& light = child(scene, block, "StreetLight", at, sx > 0 ? 90.0f : -90.0f);
    auto& m = light.add_component<MeshRenderer>();
    m.mesh = "street_light";
    m.size = Vec3(1.2f, 7.0f, 2.4f);
    // Half the height of 7, which lifts the centre of the mesh so that its foot stands at the
    // object's origin.
    m.offset = Vec3(0.0f, 3.5f, 0.0f);
    m.color = Color{0.3f, 0.32f, 0.35f, 1.0f};
    // A negative layer means the name was not found; the light then stays on the layer it was
    // created with.
    if (layer >= 0) light.set_layer(layer);
  }
}

}  // namespace

WorldParts build_world_ground(Scene& scene, const WorldFile& w) {
  GameObject& root = scene.create("World");
  // The ground's top is at y = 0.
  Vec2 gsize = w.ground_max - w.ground_min, gmid = (w.ground_max + w.ground_min) * 0.5f;
  // The slab is 1 m thick, so its centre goes half a metre down.
  GameObject& ground = child(scene, root, "Ground", Vec3(gmid.x, -0.5f, gmid.y));
  add_box(ground, Vec3(gsize.x, 1.0f, gsize.y));
  add_mesh(ground, "box", Vec3(gsize.x, 1.0f, gsize.y), grass);

  GameObject& roads = child(scene, root, "Roads", Vec3(0));
  for (std::size_t r = 0; r < w.roads.roads.size(); ++r) {
    const TrafficRoad& road = w.roads.roads[r];
    // road_ids runs parallel to roads.roads, as junction_ids does to the junctions, so both lists
    // must keep the same order and length.
    GameObject& ro = child(scene, roads, w.road_ids[r], Vec3(0));
    float width = (road.lanes_forward + road.lanes_backward) * road.lane_width;
    // A two-way road's lanes meet on the centreline; a one-way road's lie across it.
    for (std::size_t i = 1; i < road.points.size(); ++i) {
      Vec3 a = road.points[i - 1], b = road.points[i];
      Vec3 d = b - a;
      // Length and yaw are taken on the ground plane, so a segment between points of different
      // height lies flat at their mean height. With atan2(x, z), a road toward +z has yaw 0 and
      // one toward +x has 90.
      float len = glm::length(Vec3(d.x, 0, d.z));
      float yaw = glm::degrees(std::atan2(d.x, d.z));
      GameObject& seg = child(scene, ro, "Segment", (a + b) * 0.5f + Vec3(0, 0.01f, 0), yaw);
      // The extra half width adds a quarter at each end, so neighbouring segments overlap and
      // cover the gap at a bend. A 10 m segment of a 7 m wide road is drawn 13.5 m long.
      add_mesh(seg, "road", Vec3(width, 0.02f, len + width * 0.5f), asphalt);
    }
  }
  // Junction pads lie 1.5 cm above the roads running into them, enough that the two never
  // fight over a pixel at the far end of the view.
  for (std::size_t j = 0; j < w.roads.junctions.size(); ++j) {
    GameObject& jo = child(scene, roads, w.junction_ids[j], w.roads.junctions[j].position + Vec3(0, 0.025f, 0));
    add_mesh(jo, "junction", Vec3(16.0f, 0.02f, 16.0f), asphalt);
  }
  // The empty "Blocks" object is made here so that build_world_blocks can be called repeatedly
  // with the same parts.
  return WorldParts{&root, &child(scene, root, "Blocks", Vec3(0))};
}

void build_world_blocks(Scene& scene, const WorldParts& parts, const WorldFile& w, std::size_t first,
                        std::size_t last) {
  const int buildings_layer = layer_from_name("Buildings");
  // The range excludes `last` and is cut at the number of blocks, so a caller stepping in fixed
  // batches may overshoot the end.
  for (std::size_t k = first; k < std::min(last, w.blocks.size()); ++k) {
    const WorldBlock& b = w.blocks[k];
    Vec2 size = b.max - b.min, mid = (b.max + b.min) * 0.5f;
    // The block's object sits at the middle of its rectangle, so world positions of buildings and
    // trees have `mid` subtracted below. In a block from x = 10 to 50, a building at x = 20 gets
    // local x = -10.
    GameObject& bo = child(scene, *parts.blocks, b.id.empty() ? "Block" : b.id, Vec3(mid.x, 0.0f, mid.y));
    add_mesh(bo, "pavement", Vec3(size.x, 0.15f, size.y), b.kind == "park" ? grass : pavement);
    for (std::size_t i = 0; i < b.buildings.size(); ++i) {
      const WorldBuilding& h = b.buildings[i];
      // Raised by half its height so that the base rests at y = 0.
      GameObject& ho = child(scene, bo, "Building",
                             Vec3(h.position.x - mid.x, h.size.y * 0.5f, h.position.y - mid.y), h.yaw);
      add_box(ho, h.size);
      add_mesh(ho, facade(b, i, h), h.size, h.color);
      if (buildings_layer >= 0) ho.set_layer(buildings_layer);
    }
    if (b.kind != "park") add_street_lights(scene, bo, size, buildings_layer);
    for (Vec2 t : b.trees) {
      GameObject& to = child(scene, bo, "Tree", Vec3(t.x - mid.x, 0.0f, t.y - mid.y));
      // The collider covers just a narrow post, 0.6 m wide and 4 m high, so the 3 m wide crown
      // does not block anything.
      add_box(to, Vec3(0.6f, 4.0f, 0.6f), Vec3(0, 2.0f, 0));
      add_mesh(to, "tree", Vec3(3.0f, 6.0f, 3.0f), trunk);
    }
  }
}

void build_world_depot(Scene& scene, const WorldParts& parts, const WorldFile& w) {
  // Just a named position and heading, with no mesh or collider of its own.
  child(scene, *parts.root, "Depot", w.depot.position, w.depot.yaw);
}

GameObject& build_world(Scene& scene, const WorldFile& w) {
  const WorldParts parts = build_world_ground(scene, w);
  build_world_blocks(scene, parts, w, 0, w.blocks.size());
  build_world_depot(scene, parts, w);
  return *parts.root;
}

std::optional<WorldFile> build_city(Scene& scene, TrafficSystem& traffic, Log& log,
                                    const std::filesystem::path& file) {
  std::optional<WorldFile> world = load_world_file(file, log);
  // The pointer is used only during this call, so `world` can still be returned afterwards. The
  // lanes are prepared from the same roads that are drawn.
  build_city(scene, traffic, world ? &*world : nullptr, world ? traffic.prepare_map(world->roads) : nullptr);
  return world;
}

void build_city(Scene& scene, TrafficSystem& traffic, const WorldFile* world,
                std::unique_ptr<PreparedTrafficMap> roads) {
  if (world) {
    build_world(scene, *world);
  } else {
    build_plain_ground(scene);
  }
  give_city_roads(traffic, world, std::move(roads));
}

// A 2 km square centred on the origin with its top at y = 0, the same height as the city's ground.
void build_plain_ground(Scene& scene) {
  GameObject& root = scene.create("World");
  GameObject& ground = child(scene, root, "Ground", Vec3(0, -0.5f, 0));
  add_box(ground, Vec3(2000.0f, 1.0f, 2000.0f));
  add_mesh(ground, "box", Vec3(2000.0f, 1.0f, 2000.0f), grass);
}

// Takes ownership of the prepared lanes. Without a world they are ignored and an empty map is
// loaded instead.
void give_city_roads(TrafficSystem& traffic, const WorldFile* world, std::unique_ptr<PreparedTrafficMap> roads) {
  if (world)
    traffic.load_prepared_map(0, std::move(roads));
  else
    traffic.load_map(0, TrafficMap{});
}

}  // namespace bl
