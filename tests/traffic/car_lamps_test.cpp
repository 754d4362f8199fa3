// The traffic cars' lamps as drawn: brake lights with the braking state, an indicator blinking
// on the side the car indicates and never on the other; and their engines' pitch with their speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "packages/traffic/traffic_manager.h"
#include "platform/audio.h"
#include "platform/camera.h"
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

}  // namespace
}  // namespace bl
