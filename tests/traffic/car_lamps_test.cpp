// The traffic cars' lamps as drawn: brake lights with the braking state, an indicator blinking
// on the side the car indicates and never on the other.
#include <gtest/gtest.h>

#include <map>

#include "packages/traffic/traffic_manager.h"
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

}  // namespace
}  // namespace bl
