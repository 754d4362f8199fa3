#include "driving/bus_templates.h"

#include <string>

#include "driving/bus_control.h"
#include "driving/bus_stops.h"
#include "platform/camera.h"
#include "platform/vehicle.h"
#include "world/walk_cycle.h"

namespace bl {

namespace {
struct BusLook {
  Color color;
  float length;
  float height;
  float mass;
  float top_speed_kmh;
  float engine_force;
  float max_steer_angle;
  float eye_height;
};

// Looks and handling differ from bus to bus: the dearer ones are longer, taller and quicker.
// Lengths and heights are those the models in assets/models were built for (a city bus, a
// shuttle, a three-door liner, two coaches, a double-decker and a touring coach). The driver's
// eye sits so far under each cab's roof that, with the view's top 24 degrees above level, the
// sky through the windscreen fills the top of the driver's view rather than the roof.
constexpr BusLook looks[bus_count] = {
    {{0.95f, 0.75f, 0.15f, 1}, 11.0f, 3.0f, 11000.0f, 80.0f, 15000.0f, 34.0f, 1.95f},
    {{0.2f, 0.45f, 0.85f, 1}, 11.5f, 3.1f, 11500.0f, 82.0f, 15500.0f, 33.0f, 1.7f},
    {{0.85f, 0.2f, 0.2f, 1}, 12.0f, 3.2f, 12000.0f, 84.0f, 16000.0f, 32.0f, 1.9f},
    {{0.2f, 0.65f, 0.35f, 1}, 12.0f, 3.4f, 12500.0f, 86.0f, 17000.0f, 32.0f, 2.2f},
    {{0.9f, 0.9f, 0.92f, 1}, 12.5f, 3.5f, 13000.0f, 88.0f, 17500.0f, 32.0f, 2.15f},
    {{0.55f, 0.3f, 0.7f, 1}, 12.5f, 4.2f, 13500.0f, 90.0f, 18500.0f, 31.0f, 1.9f},
    {{0.15f, 0.15f, 0.18f, 1}, 13.0f, 3.8f, 14000.0f, 90.0f, 19500.0f, 31.0f, 2.35f},
};
// The body's width and its mirrors on both sides.
constexpr float model_width = 2.5f + 2 * 0.17f;

void build_bus(GameObject& root, const BusLook& look, int index) {
  Scene& scene = root.scene();
  // The door is on the kerb side (right: traffic keeps to the right), 3 m behind the front.
  const float door_z = look.length / 2 - 3.0f;
  scene.create("BoardingPoint", &root).set_local_position({2.2f, 0, door_z});
  scene.create("BoardingStep", &root).set_local_position({1.5f, 0, door_z});
  GameObject& boarding = scene.create("BoardingSign", &root);
  boarding.set_local_position({0, 3.6f, 0});
  auto& sign = boarding.add_component<MeshRenderer>();
  sign.mesh = "box";
  sign.size = {0.6f, 0.6f, 0.6f};
  sign.color = {0.1f, 0.8f, 0.2f, 1};
  boarding.hide();
  scene.create("ExitPoint", &root).set_local_position({3.2f, 0, door_z});

  const BusAppearance a = bus_appearance(index);
  VehicleController& v =
      equip_bus(root, BusBuild{look.color, look.length, look.mass, a.model, a.size, look.eye_height});
  v.top_speed_kmh = look.top_speed_kmh;
  v.engine_force = look.engine_force;
  v.max_steer_angle = look.max_steer_angle;
  v.on_reset.push_back([&root] { put_bus_upright(root); });
  add_bus_mission_parts(root);
}

void build_leaving_passengers(GameObject& root) {
  for (int i = 0; i < 3; ++i) {
    GameObject& p = root.scene().create("Passenger" + std::to_string(i + 1), &root);
    p.set_local_position({0.9f * static_cast<float>(i), 0, 0.8f * static_cast<float>(i)});
    auto& mesh = p.add_component<MeshRenderer>();
    mesh.mesh = "person";
    mesh.size = {0.5f, 1.75f, 0.35f};
    mesh.offset = {0, 0.875f, 0};  // feet on the ground
    p.add_component<WalkCycle>();
    mesh.color = {0.3f + 0.2f * static_cast<float>(i), 0.4f, 0.6f, 1};
  }
}
}  // namespace

BusAppearance bus_appearance(int bus) {
  const int i = bus < 0 ? 0 : (bus >= bus_count ? bus_count - 1 : bus);
  const BusLook& look = looks[i];
  return {"bus" + std::to_string(i), look.color, Vec3(model_width, look.height, look.length)};
}

const std::vector<Template>& bus_templates() {
  static const std::vector<Template> templates = [] {
    std::vector<Template> out;
    for (int i = 0; i < bus_count; ++i) {
      const BusLook look = looks[i];
      out.push_back({"Bus" + std::to_string(i), [look, i](GameObject& root) { build_bus(root, look, i); }});
    }
    return out;
  }();
  return templates;
}

const Template& finish_walk_template() {
  static const Template t{"Walking_People", build_leaving_passengers};
  return t;
}

}  // namespace bl
