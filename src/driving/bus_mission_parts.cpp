// The mission parts every bus carries: the stop reactions, the boarding zone and the driver.
#include "driving/bus_doors.h"
#include "driving/bus_stops.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "world/car_driver_handler.h"
#include "world/colliders.h"
#include "world/driver_figure.h"

namespace bl {

namespace {
// Where the door is along the bus: at the boarding point, child 0.
float door_z(const GameObject& bus) { return bus.child(0) ? bus.child(0)->local_position().z : 3.0f; }

// The boarding zone sits on the kerb side at the door, from the ground to 2 m up. It lives under
// child 2, so it is there only while passengers board.
void add_boarding_zone(GameObject& bus) {
  GameObject* sign = bus.child(2);
  if (!sign) return;
  GameObject& zone = bus.scene().create("BoardingZone", sign);
  zone.set_local_position(Vec3(2.2f, 1.0f, door_z(bus)) - sign->local_position());
  auto& box = zone.add_component<BoxCollider>();
  box.set_size({2.4f, 2.0f, 3.5f});
  box.set_trigger(true);
  zone.add_component<Colliders>();
}

GameObject& marker(GameObject& parent, std::string name, Vec3 local) {
  GameObject& o = parent.scene().create(std::move(name), &parent);
  o.set_local_position(local);
  return o;
}

// The driver sits at the front on the left, hands on the wheel, feet on the pedals; the figure
// itself is part of the bus's model, bent toward these points each frame.
void add_driver(GameObject& bus) {
  GameObject& driver = marker(bus, "Driver", {-0.7f, 1.45f, door_z(bus) + 1.9f});
  driver.add_component<Animator>();
  GameObject& wheel = marker(driver, "hands", {0, 0.33f, 0.42f});
  // The wheel faces the driver: its rim turns about the column (the hands' z).
  GameObject& rim = marker(wheel, "rim", {0, 0, 0});
  rim.set_local_rotation(euler_deg(90, 0, 0));
  auto& look = rim.add_component<MeshRenderer>();
  look.mesh = "cylinder";
  look.size = {0.45f, 0.04f, 0.45f};
  look.color = {0.1f, 0.1f, 0.1f, 1};
  auto& handler = driver.add_component<CarDriverHandler>();
  handler.hands = &wheel;
  handler.IKPoints.RightHand = &marker(wheel, "RightHand", {0.2f, 0, 0});
  handler.IKPoints.LeftHand = &marker(wheel, "LeftHand", {-0.2f, 0, 0});
  handler.IKPoints.RightFoot = &marker(driver, "RightFoot", {0.12f, -0.26f, 0.62f});
  handler.IKPoints.LeftFoot = &marker(driver, "LeftFoot", {-0.12f, -0.26f, 0.62f});
  handler.IkActive = true;
  driver.add_component<DriverFigure>();
}
}  // namespace

void add_bus_mission_parts(GameObject& bus) {
  bus.add_component<BusStops>();
  bus.add_component<BusDoors>();
  add_boarding_zone(bus);
  add_driver(bus);
}

}  // namespace bl
