// What the game manager spawned (the bus, the level's environment) reads null
// once a scene change ends it, so nothing holding those references reads freed memory.
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace bl::test {
namespace {

TEST(ObjectRefs, TheSpawnedBusAndEnvironmentReadNullAfterTheDrive) {
  DriveApp d;
  d.seconds(1);
  ObjectRef bus = d.gm().player, environment = d.gm().current_mission;
  ASSERT_NE(bus.get(), nullptr);
  ASSERT_NE(environment.get(), nullptr);
  d.app().scenes().load(0);
  d.frames(2);
  EXPECT_EQ(bus.get(), nullptr);
  EXPECT_EQ(environment.get(), nullptr);
}

}  // namespace
}  // namespace bl::test
