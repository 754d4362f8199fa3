// drive, bus at, bus speed, bus slide, hit: the bus's inputs and the world around it.
#include <string>

#include "app/script/commands.h"
#include "engine/app.h"
#include "engine/input_feed.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl::script {

namespace {

float in_range(const std::string& word, float lo, float hi, const char* range) {
  float v = parse_float(word);
  if (v < lo || v > hi) throw ScriptError(word + " is outside " + range);
  return v;
}

VehicleController& bus(Session& s) {
  VehicleController* v = VehicleController::find(s.app().scenes().current());
  if (!v) throw ScriptError("there is no bus in this scene");
  return *v;
}

Rigidbody& body_of(VehicleController& v) {
  auto* rb = v.object().get_component<Rigidbody>();
  if (!rb) throw ScriptError("the bus has no rigid body");
  return *rb;
}

// The first solid collider of an object's tree that shows, preferring one on an object tagged
// `tag`; null if none.
Collider* solid_collider(GameObject& o, const char* tag) {
  std::vector<Collider*> all;
  o.get_components_in_children<Collider>(all);
  Collider* first = nullptr;
  for (auto* c : all) {
    if (c->is_trigger() || !c->active_and_enabled()) continue;
    if (tag && c->object().has_tag(tag)) return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace

void register_vehicle_commands(Commands& c) {
  c.add({"drive", 3, 3, false, [](Session& s, const Args& a) {
           DriveAxes d;
           d.throttle = in_range(a[0], -1, 1, "-1..1");
           d.steer = in_range(a[1], -1, 1, "-1..1");
           d.brake = in_range(a[2], 0, 1, "0..1");
           InputFeed(s.app().input()).set_drive(d);
         }});
  c.add({"bus at", 1, 1, false, [](Session& s, const Args& a) {
           GameObject& target = s.find(a[0]);
           VehicleController& v = bus(s);
           Rigidbody& rb = body_of(v);
           v.object().set_pose(target.position(), target.rotation());
           rb.set_velocity(Vec3(0, 0, 0));
           rb.set_angular_velocity(Vec3(0, 0, 0));
           rb.sleep();
         }});
  c.add({"bus speed", 1, 1, false, [](Session& s, const Args& a) {
           float kmh = parse_float(a[0]);
           VehicleController& v = bus(s);
           Rigidbody& rb = body_of(v);
           Vec3 fwd = forward_of(v.object().rotation());
           rb.set_velocity(fwd * (kmh / 3.6f));
           rb.wake_up();
         }});
  // The bus slides sideways (to its right) at KMH, its speed along the heading 0.
  c.add({"bus slide", 1, 1, false, [](Session& s, const Args& a) {
           float kmh = parse_float(a[0]);
           VehicleController& v = bus(s);
           Rigidbody& rb = body_of(v);
           rb.set_velocity(right_of(v.object().rotation()) * (kmh / 3.6f));
           rb.wake_up();
         }});
  c.add({"hit", 1, 2, false, [](Session& s, const Args& a) {
           int n = a.size() > 1 ? parse_int(a[1]) : 1;
           if (n < 1) throw ScriptError("hit needs a count of at least 1, got " + a[1]);
           GameObject& target = s.find(a[0]);
           Collider* other = solid_collider(target, nullptr);
           if (!other) throw ScriptError(a[0] + " has no solid collider that is showing");
           VehicleController& v = bus(s);
           // The collider tagged "Player" is the one the game's props check for.
           Collider* mine = solid_collider(v.object(), "Player");
           if (!mine) throw ScriptError("the bus has no solid collider that is showing");
           float speed = v.min_collision_force + 1.0f;
           for (int i = 0; i < n; ++i) s.app().physics().report_collision(*mine, *other, 1, speed);
         }});
}

}  // namespace bl::script
