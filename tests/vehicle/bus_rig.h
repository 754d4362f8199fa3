#pragma once
// A bus on a wide flat ground in a headless app, for driving tests.
#include <cmath>

#include "engine/input_feed.h"
#include "physics/bullet_world.h"
#include "platform/vehicle.h"
#include "support/test_app.h"

namespace bl::test {

struct BusRig {
  TestApp app;
  GameObject* bus = nullptr;
  VehicleController* v = nullptr;
  Rigidbody* rb = nullptr;

  explicit BusRig(Vec3 at = Vec3(0, 0, 0)) {
    GameObject& ground = app.scene().create("Ground");
    ground.set_position(Vec3(0, -0.5f, 0));
    ground.add_component<BoxCollider>().set_size(Vec3(4000, 1, 4000));
    Template t{"Bus", [](GameObject& root) { equip_bus(root); }};
    bus = &app.scene().instantiate(t, at, identity_rotation());
    v = bus->get_component<VehicleController>();
    rb = bus->get_component<Rigidbody>();
  }
  void seconds(float s) { app.frames(static_cast<int>(std::lround(s * 60.0f))); }
  void drive(float throttle, float steer, float brake) { InputFeed(app->input()).set_drive({throttle, steer, brake}); }
  void start_engine() {
    v->start_engine();
    seconds(1.1f);
  }
  // Full throttle until the bus reaches `kmh`, at most `limit` seconds.
  void speed_up_to(float kmh, float limit = 60.0f) {
    drive(1, 0, 0);
    for (int i = 0; i < limit * 60 && v->speed_kmh() < kmh; ++i) app.frames(1);
    drive(0, 0, 0);
  }
};

}  // namespace bl::test
