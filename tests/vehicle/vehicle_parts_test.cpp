#include <gtest/gtest.h>

#include "packages/vehicle/vehicle_parts.h"
#include "platform/camera.h"
#include "vehicle/bus_rig.h"

namespace bl::test {
namespace {

struct Parts : BusRig {
  MeshRenderer* mesh = bus->get_component<MeshRenderer>();
  float glow(const char* node) { return mesh->pose(node).glow; }
  // Degrees the node's axle is turned about the bus's up axis (the roll leaves the axle be).
  float yaw(const char* node) {
    Vec3 axle = mesh->pose(node).rotation * Vec3(1, 0, 0);
    return glm::degrees(std::atan2(-axle.z, axle.x));
  }
};

TEST(VehicleParts, FrontWheelsSteerAndLampsFollowBrakeReverseAndIndicators) {
  Parts p;
  p.start_engine();
  p.speed_up_to(15);
  p.drive(0.3f, 1, 0);
  p.seconds(0.5f);
  EXPECT_GT(p.yaw("wheel_fl"), 10.0f);
  EXPECT_NEAR(p.yaw("wheel_fl"), p.v->wheel_angle_deg(), 1.0f);
  EXPECT_NEAR(p.yaw("wheel_rr"), 0.0f, 0.01f);
  EXPECT_EQ(p.glow("brake_lights"), 0.0f);

  p.drive(0, 0, 1);
  p.app.frames(1);
  EXPECT_EQ(p.glow("brake_lights"), 1.0f);
  p.seconds(4);  // to a standstill, then backwards
  p.drive(-1, 0, 0);
  p.seconds(1.5f);
  EXPECT_LT(p.v->forward_speed_kmh(), 0.0f);
  EXPECT_EQ(p.glow("reverse_lights"), 1.0f);
  EXPECT_EQ(p.glow("brake_lights"), 0.0f);

  // The left indicator blinks: lit for some frames of a second and dark for others; the right
  // one stays dark. Hazards light both.
  p.drive(0, 0, 0);
  p.v->indicators = IndicatorState::Left;
  int lit = 0, right_lit = 0;
  for (int i = 0; i < 60; ++i) {
    p.app.frames(1);
    lit += p.glow("indicator_left") > 0;
    right_lit += p.glow("indicator_right") > 0;
  }
  EXPECT_GT(lit, 20);
  EXPECT_LT(lit, 40);
  EXPECT_EQ(right_lit, 0);
  p.v->indicators = IndicatorState::All;
  p.app.frames(1);
  for (int i = 0; i < 30 && p.glow("indicator_left") == 0; ++i) p.app.frames(1);
  EXPECT_EQ(p.glow("indicator_right"), 1.0f);
}

}  // namespace
}  // namespace bl::test
