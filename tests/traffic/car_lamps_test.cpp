// The traffic cars' lamps as drawn: brake lights with the braking state, an indicator blinking
// on the side the car indicates and never on the other; and their engines' pitch with their speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "packages/traffic/car_sounds.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "support/test_app.h"

namespace bl {
namespace {

TEST(CarLamps, BrakeLightsAndIndicatorsShowTheTrafficState) {
  test::TestApp app;
  app->scenes().load(1);
  app.frames(2);
  auto& traffic = dynamic_cast<traffic::TrafficManager&>(app->traffic());
  std::map<const traffic::TrafficCar*, std::pair<int, int>> blinks;  // lit and dark frames while indicating
  int braking_seen = 0;
  for (int frame = 0; frame < 120; ++frame) {
    app.frames(1);
    for (auto* car : traffic.cars()) {
      auto* mesh = car->object().get_component<MeshRenderer>();
      ASSERT_NE(mesh, nullptr);
      const TrafficLamps lamps = car->lamps();
      auto glow = [&](const char* node) {
        const NodePose* p = mesh->find_pose(node);
        return p ? p->glow : 0.0f;
      };
      EXPECT_EQ(glow("brake_lights"), lamps.braking ? 1.0f : 0.0f);
      braking_seen += lamps.braking;
      const float left = glow("indicator_left"), right = glow("indicator_right");
      if (lamps.indicator == 0) {
        EXPECT_EQ(left + right, 0.0f);
        continue;
      }
      EXPECT_EQ(lamps.indicator < 0 ? right : left, 0.0f);  // the other side stays dark
      auto& [lit, dark] = blinks[car];
      ((lamps.indicator < 0 ? left : right) > 0 ? lit : dark) += 1;
    }
  }
  EXPECT_GT(braking_seen, 0);
  // A car that indicated through a whole blink showed both phases.
  int blinked = 0;
  for (const auto& [car, counts] : blinks) blinked += counts.first > 0 && counts.second > 0;
  EXPECT_GT(blinked, 0);
}

TEST(CarSounds, EnginePitchFollowsTheCarsSpeed) {
  test::TestApp app;
  app->scenes().load(1);
  app.frames(2);
  auto& traffic = dynamic_cast<traffic::TrafficManager&>(app->traffic());
  ASSERT_FALSE(traffic.cars().empty());
  float lowest = 2.0f, highest = 0.0f;
  for (int frame = 0; frame < 240; ++frame) {
    app.frames(1);
    for (auto* car : traffic.cars()) {
      auto* engine = car->object().get_component<AudioSource>();
      ASSERT_NE(engine, nullptr);
      // Set again only once it is 0.03 off, from 0.8 standing to 1.5 at 14 m/s.
      const float wanted = 0.8f + std::min(car->speed() / 14.0f, 1.0f) * 0.7f;
      EXPECT_NEAR(engine->pitch(), wanted, 0.0301f);
      lowest = std::min(lowest, engine->pitch());
      highest = std::max(highest, engine->pitch());
    }
  }
  EXPECT_LT(lowest, 0.85f);  // some stood and some drove
  EXPECT_GT(highest, 1.0f);
}

// A car that has stood a while honks at the bus when it is within reach, once a pause, and
// finds the bus again when the one it knew is gone.
TEST(CarSounds, HonksAtTheBusWithinReachOnceAPause) {
  for (float distance : {10.0f, 30.0f}) {
    SCOPED_TRACE(distance);
    test::TestApp app;
    auto add_bus = [&] {
      GameObject& bus = app.scene().create("Bus");
      equip_bus(bus);
      bus.get_component<Rigidbody>()->use_gravity = false;
      bus.set_position(Vec3(distance, 0, 0));
      return &bus;
    };
    GameObject* bus = add_bus();
    auto& sounds = app.scene().create("Car").add_component<traffic::CarSounds>();
    app.frames(1);
    auto honks = [&] {
      const auto& plays = app->audio().plays();
      return std::count_if(plays.begin(), plays.end(), [](const OneShotPlay& p) { return p.clip == "car_horn"; });
    };
    auto stand = [&](int tenths) {
      for (int k = 0; k < tenths; ++k) sounds.hear(0.0f, 0.1f);
    };
    const int near = distance <= sounds.horn_reach ? 1 : 0;
    stand(35);  // 3.5 s: not yet
    EXPECT_EQ(honks(), 0);
    stand(10);
    EXPECT_EQ(honks(), near);
    stand(100);  // within the pause
    EXPECT_EQ(honks(), near);
    stand(30);
    EXPECT_EQ(honks(), 2 * near);
    app.scene().destroy(*bus);
    app.frames(1);
    add_bus();
    app.frames(1);
    stand(130);
    EXPECT_EQ(honks(), 3 * near);
  }
}

}  // namespace
}  // namespace bl
