// The reset button puts the bus back upright, turned a little, above where it was.
#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "platform/math.h"

namespace bl::test {
namespace {

TEST(ResetPlayer, LiftsTheBusUprightAndTurnsItTenDegrees) {
  DriveApp d;
  d.seconds(1.5);
  GameObject& bus = *d.gm().player;
  const Vec3 before = bus.position();
  bus.set_rotation(euler_deg(25, 80, -40));
  d.gm().Reset_player();
  const Vec3 euler = to_euler_deg(bus.rotation());
  EXPECT_NEAR(bus.position().y, before.y + 3.0f, 1e-3f);
  EXPECT_NEAR(bus.position().x, before.x, 1e-3f);
  EXPECT_NEAR(euler.y, 90.0f, 0.05f);
  EXPECT_NEAR(std::fmod(euler.x + 180.0f, 360.0f) - 180.0f, 0.0f, 0.05f);
  EXPECT_NEAR(std::fmod(euler.z + 180.0f, 360.0f) - 180.0f, 0.0f, 0.05f);
}

}  // namespace
}  // namespace bl::test
