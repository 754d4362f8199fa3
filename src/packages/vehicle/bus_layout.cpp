#include "packages/vehicle/bus_layout.h"

#include "physics/bullet_world.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl::vehicle {

namespace {
constexpr float wheel_radius = 0.5f;
constexpr float front_axle = 3.6f;  // a 6.2 m wheelbase: a turning circle of about 20 m
constexpr float rear_axle = -2.6f;
constexpr float half_track = 1.05f;
}  // namespace

physics::VehicleTuning bus_tuning() { return physics::VehicleTuning{}; }

std::vector<physics::WheelSpec> bus_wheels() {
  physics::VehicleTuning t = bus_tuning();
  // The suspension meets the body where the wheel, sagging under the bus's weight
  // (g / (wheels x stiffness)), touches the ground at the origin's height.
  float sag = 9.81f / (4.0f * t.suspension_stiffness);
  float y = wheel_radius + t.suspension_rest - sag;
  return {
      {Vec3(-half_track, y, front_axle), wheel_radius, true},
      {Vec3(half_track, y, front_axle), wheel_radius, true},
      {Vec3(-half_track, y, rear_axle), wheel_radius, false},
      {Vec3(half_track, y, rear_axle), wheel_radius, false},
  };
}

}  // namespace bl::vehicle

namespace bl {

VehicleController& equip_bus(GameObject& bus, Color body_color) {
  using namespace vehicle;
  bus.set_tag("Player");
  auto& rb = bus.add_component<Rigidbody>();
  rb.mass = bus_mass;
  rb.center_of_mass = bus_center_of_mass;
  rb.angular_drag = 0.5f;
  auto& body = bus.add_component<BoxCollider>();
  body.size = bus_body_size;
  body.center = bus_body_center;
  GameObject& inner = bus.scene().create("Player_collider", &bus);
  inner.set_tag("Player_collider");
  auto& inner_box = inner.add_component<BoxCollider>();
  inner_box.size = bus_body_size - Vec3(0.1f, 0.2f, 0.2f);
  inner_box.center = bus_body_center;
  auto& mesh = bus.add_component<MeshRenderer>();
  mesh.mesh = "bus";
  mesh.size = Vec3(bus_body_size.x, bus_body_size.y + 0.4f, bus_body_size.z);
  mesh.offset = bus_body_center - Vec3(0, 0.2f, 0);
  mesh.color = body_color;
  bus.add_component<AudioSource>();
  return bus.add_component<VehicleController>();
}

}  // namespace bl
