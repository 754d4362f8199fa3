#include "driving/bus_templates.h"

#include <string>

#include "platform/camera.h"
#include "platform/physics.h"

namespace bl {

namespace {
struct BusLook {
  Color color;
  float length;
  float mass;
};

// Looks and weight differ a little from bus to bus.
constexpr BusLook looks[bus_count] = {
    {{0.95f, 0.75f, 0.15f, 1}, 11.0f, 11000.0f}, {{0.2f, 0.45f, 0.85f, 1}, 11.5f, 11500.0f},
    {{0.85f, 0.2f, 0.2f, 1}, 12.0f, 12000.0f},   {{0.2f, 0.65f, 0.35f, 1}, 12.0f, 12500.0f},
    {{0.9f, 0.9f, 0.92f, 1}, 12.5f, 13000.0f},   {{0.55f, 0.3f, 0.7f, 1}, 13.0f, 13500.0f},
    {{0.15f, 0.15f, 0.18f, 1}, 13.5f, 14000.0f},
};

constexpr Vec3 body_size(float length) { return {2.5f, 3.0f, length}; }

void build_bus(GameObject& root, const BusLook& look) {
  Scene& scene = root.scene();
  root.set_tag("Player");
  auto& body = root.add_component<Rigidbody>();
  body.mass = look.mass;
  auto& chassis = root.add_component<BoxCollider>();
  chassis.size = body_size(look.length);
  chassis.center = Vec3(0, 1.5f, 0);
  auto& mesh = root.add_component<MeshRenderer>();
  mesh.mesh = "bus";
  mesh.size = body_size(look.length);
  mesh.color = look.color;

  const float door = look.length * 0.35f;
  scene.create("BoardingPoint", &root).set_local_position({-2.0f, 0, door});
  scene.create("BoardingStep", &root).set_local_position({-1.4f, 0, door});
  GameObject& boarding = scene.create("BoardingSign", &root);
  boarding.set_local_position({0, 3.4f, 0});
  auto& sign = boarding.add_component<MeshRenderer>();
  sign.mesh = "box";
  sign.size = {0.6f, 0.6f, 0.6f};
  sign.color = {0.1f, 0.8f, 0.2f, 1};
  boarding.hide();
  scene.create("ExitPoint", &root).set_local_position({-3.0f, 0, door});

  GameObject& shell = scene.create("PlayerCollider", &root);
  shell.set_tag("Player_collider");
  auto& shell_box = shell.add_component<BoxCollider>();
  shell_box.size = body_size(look.length) - Vec3(0.1f, 0.1f, 0.1f);
  shell_box.center = Vec3(0, 1.5f, 0);
}

void build_leaving_passengers(GameObject& root) {
  for (int i = 0; i < 3; ++i) {
    GameObject& p = root.scene().create("Passenger" + std::to_string(i + 1), &root);
    p.set_local_position({-0.9f * static_cast<float>(i), 0, 0.8f * static_cast<float>(i)});
    auto& mesh = p.add_component<MeshRenderer>();
    mesh.mesh = "person";
    mesh.size = {0.5f, 1.75f, 0.35f};
    mesh.color = {0.3f + 0.2f * static_cast<float>(i), 0.4f, 0.6f, 1};
  }
}
}  // namespace

const std::vector<Template>& bus_templates() {
  static const std::vector<Template> templates = [] {
    std::vector<Template> out;
    for (int i = 0; i < bus_count; ++i) {
      const BusLook look = looks[i];
      out.push_back({"Bus" + std::to_string(i), [look](GameObject& root) { build_bus(root, look); }});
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
