/*
 * Builds a fixed city scene for measuring drawing: a road grid, filled blocks, moving cars, a bus
 * carrying the camera, and a HUD whose values stay as set here. The mesh and widget helpers create
 * the objects, and BenchMover keeps the vehicles going once the scene runs. Sizes, colours and
 * places that vary come from one private number sequence, so the order of the draws is part of the
 * layout.
 */
#include "app/desktop/bench_scene.h"

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace bl {
namespace {

constexpr float grid = 80.0f;  // metres between parallel roads
constexpr int roads = 6;
// With 6 roads 80 apart this is 200, so the roads lie at -200, -120, -40, 40, 120 and 200 on both
// axes.
constexpr float half_extent = grid * (roads - 1) * 0.5f;

// Moves its object along its forward axis, wrapping round the city.
class BenchMover : public Component {
  BL_COMPONENT(BenchMover)
 public:
  float speed = 10.0f;
  void update() override {
    GameObject& o = object();
    Vec3 p = o.position() + forward_of(o.rotation()) * speed * engine().clock().delta_time();
    // Wraps x and z and leaves the height alone. The span is 480: a vehicle reaching 241 reappears
    // at -239, 40 beyond the outermost road, and keeps its overshoot.
    for (int k : {0, 2}) {
      if (p[k] > half_extent + 40) p[k] -= 2 * half_extent + 80;
      if (p[k] < -half_extent - 40) p[k] += 2 * half_extent + 80;
    }
    o.set_position(p);
  }
};

BL_REFLECT(BenchMover) { b.field("speed", &BenchMover::speed); }

// A fixed sequence of numbers in 0..1, so the layout never depends on the game's seed.
struct Sequence {
  // A xorshift generator: the starting state must not be zero, since shifts and xors would then
  // give zero for ever.
  std::uint32_t state = 2463534242u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Gives steps of 0.0001 from 0 to 0.9999; 1 itself is not reached.
    return static_cast<float>(state % 10000) / 10000.0f;
  }
};

// The position is local when a parent is given and in world space otherwise.
GameObject& mesh(Scene& s, const char* name, const char* kind, Vec3 at, Vec3 size, Color c,
                 int layer = 0, GameObject* parent = nullptr) {
  GameObject& o = s.create(name, parent);
  if (parent) o.set_local_position(at);
  else o.set_position(at);
  o.set_layer(layer);
  auto& m = o.add_component<MeshRenderer>();
  m.mesh = kind;
  m.size = size;
  m.color = c;
  return o;
}

template <class W>
W& widget(Scene& s, const char* name, Rect r, GameObject& canvas) {
  GameObject& o = s.create(name, &canvas);
  auto& w = o.add_component<W>();
  w.rect = r;
  return w;
}

}  // namespace

void build_bench_scene(Scene& s) {
  // An extra draw anywhere shifts what follows it, which makes timings hard to compare with
  // earlier runs.
  Sequence rnd;
  mesh(s, "Ground", "plane", Vec3(0, 0, 0), Vec3(2 * half_extent + 200, 1, 2 * half_extent + 200),
       {0.36f, 0.5f, 0.3f, 1});
  for (int i = 0; i < roads; ++i) {
    float c = -half_extent + i * grid;
    mesh(s, "RoadNS", "road", Vec3(c, 0.05f, 0), Vec3(12, 0.1f, 2 * half_extent + 40), {0.25f, 0.25f, 0.27f, 1});
    // The same strip turned by 90 degrees. It lies 0.01 lower than the other direction, so the two
    // surfaces do not flicker where they cross.
    GameObject& ew = mesh(s, "RoadEW", "road", Vec3(0, 0.04f, c), Vec3(12, 0.1f, 2 * half_extent + 40),
                          {0.25f, 0.25f, 0.27f, 1});
    ew.set_rotation(euler_deg(0, 90, 0));
  }
  // Buildings and trees fill the blocks between the roads.
  for (int bx = 0; bx < roads - 1; ++bx)
    for (int bz = 0; bz < roads - 1; ++bz) {
      Vec3 block(-half_extent + (bx + 0.5f) * grid, 0, -half_extent + (bz + 0.5f) * grid);
      for (int k = 0; k < 4; ++k) {
        float h = 10 + 30 * rnd.next();
        // The two bits of k choose the corner: k = 1 gives +16 in x and -16 in z. Half the height
        // as y stands the building on the ground.
        Vec3 at = block + Vec3((k % 2 ? 1 : -1) * 16.0f, h * 0.5f, (k / 2 ? 1 : -1) * 16.0f);
        Color c{0.6f + 0.3f * rnd.next(), 0.55f + 0.3f * rnd.next(), 0.5f + 0.3f * rnd.next(), 1};
        mesh(s, "Building", "building", at, Vec3(20, h, 20), c, 8);
      }
      for (int k = 0; k < 5; ++k) {
        // Trees stay within 30 of the block's centre; with a half width of 2 they reach 32, short
        // of the road edge at 34.
        Vec3 at = block + Vec3((rnd.next() - 0.5f) * 60, 3, (rnd.next() - 0.5f) * 60);
        mesh(s, "Tree", "tree", at, Vec3(4, 6, 4), {0.2f, 0.55f, 0.2f, 1}, 9);
      }
      mesh(s, "Person", "person", block + Vec3(-30, 0.9f, 28), Vec3(0.6f, 1.8f, 0.4f), {0.8f, 0.3f, 0.3f, 1});
    }
  // Traffic: cars in both directions on every road.
  for (int i = 0; i < bench_traffic_cars; ++i) {
    // The index picks the road, then every 6 cars the axis changes and every 12 the direction. Car
    // 13 takes road 1, along z and backwards, so it sits at x = -120 - 2.5 = -122.5, turned by 180
    // degrees.
    int road = i % roads;
    bool along_z = (i / roads) % 2 == 0;
    bool back = (i / (2 * roads)) % 2 == 1;
    float c = -half_extent + road * grid + (back ? -2.5f : 2.5f);
    float along = -half_extent + rnd.next() * 2 * half_extent;
    Vec3 at = along_z ? Vec3(c, 0.85f, along) : Vec3(along, 0.85f, c);
    Color color{rnd.next(), rnd.next(), rnd.next(), 1};
    GameObject& car = mesh(s, "TrafficCar", "car", at, Vec3(1.9f, 1.5f, 4.2f), color, 6);
    car.set_rotation(euler_deg(0, (along_z ? 0.0f : 90.0f) + (back ? 180.0f : 0.0f), 0));
    car.add_component<BenchMover>().speed = 8 + 6 * rnd.next();
  }
  // The bus with the follow camera behind and above it.
  GameObject& bus = mesh(s, "Bus", "bus", Vec3(-half_extent + 2.5f, 1.75f, -half_extent), Vec3(2.6f, 3.2f, 12),
                         {0.95f, 0.75f, 0.2f, 1}, 7);
  bus.add_component<BenchMover>().speed = 12;
  // Being a child of the bus, the camera follows it without any code of its own.
  GameObject& cam = s.create("Main Camera", &bus);
  cam.set_local_position(Vec3(0, 5, -16));
  cam.set_local_rotation(euler_deg(12, 0, 0));
  auto& camera = cam.add_component<Camera>();
  camera.far_clip = 400;
  // Indexed by the layer numbers passed to mesh() above, so a layer changed there must be changed
  // here too.
  std::array<float, layer_count> cull{};
  cull[9] = 150;  // trees
  cull[8] = 300;  // buildings
  camera.set_layer_cull_distances(cull);

  GameObject& hud = s.create("HUD");
  hud.add_component<Canvas>();
  Text& speed = widget<Text>(s, "Speed", {40, 30, 240, 60}, hud);
  speed.text = "42 km/h";
  speed.font_size = 40;
  Image& fuel = widget<Image>(s, "FuelBar", {40, 100, 240, 24}, hud);
  fuel.color = {0.2f, 0.8f, 0.3f, 1};
  fuel.filled = true;
  fuel.set_fill(0.7f);
  widget<Image>(s, "Minimap", {1040, 30, 200, 200}, hud).color = {0.1f, 0.1f, 0.15f, 0.7f};
  const char* labels[] = {"ENGINE", "HORN", "LEFT", "RIGHT", "PAUSE", "RESET"};
  for (int i = 0; i < 6; ++i) {
    // Buttons start 150 apart and are 130 wide, which leaves gaps of 20; the sixth ends at 920.
    Button& b = widget<Button>(s, "HudButton", {40.0f + i * 150, 600, 130, 80}, hud);
    b.label = labels[i];
  }
}

}  // namespace bl
