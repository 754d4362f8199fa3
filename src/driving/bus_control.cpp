/*
 * Gives the driving code one set of calls on the bus and camera holder, looking the needed
 * component up anew each time. The functions that take a pointer accept null: a missing object or
 * component gives 0, false or no action.
 */
#include "driving/bus_control.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl {

namespace {
VehicleController* controller(const GameObject* bus) { return bus ? bus->get_component<VehicleController>() : nullptr; }
}  // namespace

float bus_speed_kmh(const GameObject* bus) {
  auto* v = controller(bus);
  return v ? v->speed_kmh() : 0.0f;
}

float bus_forward_speed_kmh(const GameObject* bus) {
  auto* v = controller(bus);
  return v ? v->forward_speed_kmh() : 0.0f;
}

void bus_start_engine(GameObject* bus) {
  if (auto* v = controller(bus)) v->start_engine();
}

void bus_kill_engine(GameObject* bus) {
  if (auto* v = controller(bus)) v->kill_engine();
}

void bus_set_drag(GameObject* bus, float drag) {
  if (!bus) return;
  if (auto* body = bus->get_component<Rigidbody>()) body->drag = drag;
}

void bus_reset(GameObject* bus) {
  if (auto* v = controller(bus)) v->reset_car();
}

void put_bus_upright(GameObject& bus) {
  const Vec3 euler = to_euler_deg(bus.rotation());
  // Only the heading survives; pitch and roll become zero. A bus on its side at height 0 with
  // heading 90 ends at height 3 with heading 100, and a repeated call lifts and turns it again.
  bus.set_pose(bus.position() + Vec3(0, 3, 0), euler_deg(0, euler.y + 10.0f, 0));
}

bool bus_boarding(const GameObject* bus) {
  const GameObject* sign = bus ? bus->child(2) : nullptr;
  return sign && sign->active_self();
}

void bus_play(GameObject* bus, std::string_view clip, float volume) {
  if (auto* source = bus ? bus->get_component<AudioSource>() : nullptr)
    source->play_one_shot(bus->engine().audio().clip(clip), volume);
}

// With several follow cameras, the first in the scene's object order wins.
GameObject* find_follow_camera(const Scene& scene) {
  for (GameObject* o : scene.objects())
    if (o->get_component<FollowCamera>()) return o;
  return nullptr;
}

void hold_follow_camera(GameObject* camera_holder, bool held) {
  if (auto* cam = camera_holder ? camera_holder->get_component<FollowCamera>() : nullptr) cam->held = held;
}

}  // namespace bl
