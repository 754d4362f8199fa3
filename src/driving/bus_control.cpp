#include "driving/bus_control.h"

#include "platform/physics.h"
#include "platform/scene.h"

namespace bl {

// Until the vehicle controller lands the bus is a plain rigid body: its speed is read from the
// body, and the engine is a flag kept on a small component of the bus.
namespace {
class BusEngineFlag : public Component {
  BL_COMPONENT(BusEngineFlag)
 public:
  bool running = false;
};
}  // namespace

BL_REFLECT(BusEngineFlag) { b.field("running", &BusEngineFlag::running); }

namespace {
BusEngineFlag* engine_flag(GameObject* bus) {
  if (!bus) return nullptr;
  if (auto* f = bus->get_component<BusEngineFlag>()) return f;
  return &bus->add_component<BusEngineFlag>();
}
}  // namespace

float bus_speed_kmh(const GameObject* bus) {
  if (!bus) return 0.0f;
  auto* body = bus->get_component<Rigidbody>();
  return body ? glm::length(body->velocity()) * 3.6f : 0.0f;
}

void bus_start_engine(GameObject* bus) {
  if (auto* f = engine_flag(bus)) f->running = true;
}

void bus_kill_engine(GameObject* bus) {
  if (auto* f = engine_flag(bus)) f->running = false;
}

bool bus_engine_running(const GameObject* bus) {
  auto* f = bus ? bus->get_component<BusEngineFlag>() : nullptr;
  return f && f->running;
}

void bus_set_drag(GameObject* bus, float drag) {
  if (!bus) return;
  if (auto* body = bus->get_component<Rigidbody>()) body->drag = drag;
}

void bus_reset(GameObject* bus) {
  if (!bus) return;
  const Vec3 euler = to_euler_deg(bus->rotation());
  bus->set_pose(bus->position() + Vec3(0, 3, 0), euler_deg(0, euler.y + 10.0f, 0));
}

GameObject* find_follow_camera(const Scene& scene) { return scene.find("mainCamera"); }

void set_follow_camera_enabled(GameObject*, bool) {}

}  // namespace bl
