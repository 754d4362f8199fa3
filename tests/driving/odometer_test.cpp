// The odometer on a body moving at a steady speed: what it adds per second, and when it adds
// nothing.
#include <gtest/gtest.h>

#include "driving/kilometer_count.h"
#include "platform/clock.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/vehicle.h"
#include "progress/keys.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

struct Rig {
  TestApp app;
  Rigidbody* body = nullptr;
  KilometerCount* km = nullptr;
  Rig() {
    GameObject& bus = app.scene().create("Bus");
    equip_bus(bus);
    body = bus.get_component<Rigidbody>();
    body->use_gravity = false;
    GameObject& o = app.scene().create("Odometer");
    km = &o.add_component<KilometerCount>();
    km->counter = &app.scene().create("Counter", &o).add_component<Text>();
    app.frames(1);
    km->v3 = &bus;
  }
  float stored() { return keys::km.get(app->store()); }
};

TEST(Odometer, FreshInstallShowsZeroAndSlowDrivingAddsNothing) {
  Rig rig;
  EXPECT_EQ(rig.km->counter->text, "00.0");
  rig.body->set_velocity({0, 0, 5.0f / 3.6f});  // 5 km/h: not above the threshold
  rig.app.frames(60);
  EXPECT_EQ(rig.stored(), 0.0f);
  EXPECT_FALSE(rig.app->store().has_key("km"));
}

TEST(Odometer, AddsTheSameDistanceAtAnyFrameRate) {
  for (float fps : {60.0f, 120.0f, 30.0f}) {
    Rig rig;
    rig.body->set_velocity({0, 0, 36.0f / 3.6f});
    const int frames = static_cast<int>(fps * 2.0f);
    rig.app.frames(frames, 1.0f / fps);
    // Two seconds at 36 km/h: 120 reference frames of 36 / 100000.
    EXPECT_NEAR(rig.stored(), 120 * 36.0f / 100000.0f, 0.0008f) << fps;
  }
}

TEST(Odometer, PausedGameAddsNothingAndTheTextLagsOneFrame) {
  Rig rig;
  rig.body->set_velocity({0, 0, 10.0f});
  rig.app->clock().set_time_scale(0.0f);
  rig.app.frames(60);
  EXPECT_EQ(rig.stored(), 0.0f);
  rig.app->clock().set_time_scale(1.0f);
  rig.app->store().set_float("km", 41.2f);
  rig.app.frames(1);
  // The text shows the value read before this frame's step.
  EXPECT_EQ(rig.km->counter->text, "41.2");
  EXPECT_GT(rig.stored(), 41.2f);
}

}  // namespace
}  // namespace bl::test
