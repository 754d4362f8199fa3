// Route guidance on real levels: the target, the arrow along the route, the minimap's marks and
// the target messages, and nothing in free drive or with guidance off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drive_fixture.h"
#include "driving/route_guide.h"
#include "platform/minimap.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace bl::test {
namespace {

RouteGuide& guide(DriveApp& d) {
  return *d.app().scenes().current().find("RouteGuide")->get_component<RouteGuide>();
}

float yaw_of(Vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); }

// Degrees from the bus's heading to the route's first leg, clockwise.
float first_leg_degrees(const RouteGuide& g, const GameObject& bus) {
  const auto& pts = g.route()->points;
  float a = yaw_of(pts[1] - bus.position()) - yaw_of(forward_of(bus.rotation()));
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return a;
}

bool has_icon(const MinimapView& map, const std::string& icon) {
  return std::any_of(map.markers.begin(), map.markers.end(), [&](const MinimapMarker& m) { return m.icon == icon; });
}

TEST(RouteGuide, LeadsAPassengerRunToTheStopThenToTheDepot) {
  DriveApp d({1, 3, 0});
  d.seconds(3.5);
  RouteGuide& g = guide(d);
  GameObject& bus = *d.gm().player;
  ASSERT_EQ(g.target_name(), "stop");
  EXPECT_EQ(g.message(), "Drive to the stop");
  ASSERT_TRUE(g.route());
  EXPECT_TRUE(g.guide_panel->showing());
  EXPECT_NEAR(g.arrow->rotation, first_leg_degrees(g, bus), 10.0f);
  EXPECT_NE(g.distance_text->text.find(" m"), std::string::npos);
  ASSERT_TRUE(g.map_view);
  EXPECT_TRUE(has_icon(*g.map_view, "bus") && has_icon(*g.map_view, "stop"));
  EXPECT_GE(g.map_view->route.size(), 2u);

  // Turned away from the road, the arrow swings to point back along the route.
  bus.set_rotation(bus.rotation() * euler_deg(0, 60, 0));
  d.seconds(0.5);
  EXPECT_NEAR(g.arrow->rotation, first_leg_degrees(g, bus), 10.0f);
  EXPECT_LT(g.arrow->rotation, -40.0f) << "the route lies to the left now";
  bus.set_rotation(bus.rotation() * euler_deg(0, -60, 0));

  // Close to the stop the message asks for the bay.
  GameObject* stop = g.target();
  bus.set_position(stop->position() - forward_of(bus.rotation()) * 30.0f + Vec3(0, 0.2f, 0));
  d.seconds(0.5);
  EXPECT_EQ(g.message(), "Stop in the bay");
  EXPECT_TRUE(g.target_message->showing());

  // Boarded: the mission hides the stop and shows the finish.
  stop->hide();
  d.gm().current_mission->child(4)->show();
  d.seconds(0.5);
  EXPECT_EQ(g.target_name(), "finish");
  EXPECT_EQ(g.message(), "Drive to the depot");
  EXPECT_TRUE(has_icon(*g.map_view, "finish"));
  d.seconds(4.0);
  EXPECT_FALSE(g.target_message->showing()) << "the message goes after a few seconds";
}

TEST(RouteGuide, LeadsAGateCourseGateByGate) {
  DriveApp d({1, 1, 0});
  d.seconds(3.5);
  RouteGuide& g = guide(d);
  ASSERT_EQ(g.target_name(), "gate");
  EXPECT_EQ(g.message(), "Drive through the gate");
  EXPECT_TRUE(has_icon(*g.map_view, "gate"));
  EXPECT_NEAR(g.arrow->rotation, first_leg_degrees(g, *d.gm().player), 10.0f);
}

TEST(RouteGuide, GuidesNothingInFreeDriveOrWhenSwitchedOff) {
  {
    DriveApp d({0, 3, 0});
    d.seconds(3.5);
    RouteGuide& g = guide(d);
    EXPECT_EQ(g.target_name(), "none");
    EXPECT_FALSE(g.guide_panel->showing());
    EXPECT_TRUE(g.map_view->markers.empty());
  }
  RouteGuide::guidance_enabled = false;
  DriveApp d({1, 3, 0});
  d.seconds(3.5);
  RouteGuide& g = guide(d);
  RouteGuide::guidance_enabled = true;
  EXPECT_FALSE(g.guide_panel->showing());
  EXPECT_TRUE(g.message().empty());
  EXPECT_TRUE(g.map_view->route.empty());
  EXPECT_TRUE(has_icon(*g.map_view, "stop")) << "the map still marks the targets";
}

}  // namespace
}  // namespace bl::test
