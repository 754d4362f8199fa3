/*
 * Gives the bus its wheels, body and components. bus_wheels places four mounts from the body
 * length, and equip_bus loads an object with the rigid body, colliders, mesh, sounds and
 * controller. The controller asks for the wheels itself, from its body_length, so that field and
 * the collider both take build.length and the axles stay under the body.
 */
#include "packages/vehicle/bus_layout.h"

#include "packages/vehicle/vehicle_parts.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl::vehicle {

namespace {
constexpr float wheel_radius = 0.5f;
constexpr float half_track = 1.05f;
}  // namespace

VehicleTuning bus_tuning() { return VehicleTuning{}; }

std::vector<WheelMount> bus_wheels(float length) {
  const float front_axle = length / 2 - 2.4f, rear_axle = -length / 2 + 3.0f;
  VehicleTuning t = bus_tuning();
  // The suspension meets the body where the wheel, sagging under the bus's weight
  // (g / (wheels x stiffness)), touches the ground at the origin's height.
  float sag = 9.81f / (4.0f * t.suspension_stiffness);
  // The 4 in the sag is the number of mounts returned below, so the two must change together. For
  // a length of 12 the axles lie at 3.6 and -3.0.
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

VehicleController& equip_bus(GameObject& bus, const BusBuild& build) {
  using namespace vehicle;
  const Vec3 size(bus_width, bus_body_height, build.length);
  const Vec3 center(0, bus_floor + bus_body_height / 2, 0);
  bus.set_tag("Player");
  // Added ahead of the controller, whose awake looks for it and builds no wheels without it.
  auto& rb = bus.add_component<Rigidbody>();
  rb.mass = build.mass;
  rb.center_of_mass = bus_center_of_mass;
  rb.angular_drag = 0.5f;
  auto& body = bus.add_component<BoxCollider>();
  body.set_size(size);
  body.set_center(center);
  GameObject& inner = bus.scene().create("Player_collider", &bus);
  inner.set_tag("Player_collider");
  auto& inner_box = inner.add_component<BoxCollider>();
  // Lies 5 cm inside the body at each side and 10 cm inside at the other faces.
  inner_box.set_size(size - Vec3(0.1f, 0.2f, 0.2f));
  inner_box.set_center(center);
  auto& mesh = bus.add_component<MeshRenderer>();
  mesh.mesh = build.model;
  mesh.size = build.model_size;
  mesh.offset = Vec3(0, build.model_size.y / 2, 0);
  mesh.color = build.color;
  bus.add_component<AudioSource>();
  auto& v = bus.add_component<VehicleController>();
  v.body_length = build.length;
  v.eye_height = build.eye_height;
  bus.add_component<VehicleParts>();
  bus.add_component<BusSounds>();
  return v;
}

}  // namespace bl
