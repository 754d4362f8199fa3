// What the drive spawns (the bus, the level's environment, the passengers) reads null in every
// holder once it is gone, and the holders run on without it; under AddressSanitizer a holder
// that still read the freed object fails these tests.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "drive_fixture.h"
#include "driving/kilometer_count.h"
#include "driving/route_guide.h"
#include "platform/minimap.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl::test {
namespace {

// Searches the current scene in object order and returns the first match. It returns a reference,
// so a missing component throws, which GoogleTest reports as a failure of the test.
template <class T>
T& first_in_scene(DriveApp& d) {
  for (GameObject* o : d.app().scenes().current().objects())
    if (T* c = o->get_component<T>()) return *c;
  throw std::runtime_error("the driving scene has no such component");
}

// The controls and the dashboard hold the vehicle component, not the bus object. This gives the
// owning object for comparison and passes null through.
GameObject* object_of(VehicleController* v) { return v ? &v->object() : nullptr; }

// `read` fetches the holder's value anew at each call, so the same table serves before and after
// the bus is destroyed.
struct Holder {
  const char* name;
  std::function<GameObject*()> read;
};

TEST(ObjectRefs, EveryHolderOfTheBusReadsNullOnceItIsGone) {
  DriveApp d;
  d.seconds(2);
  GameObject* bus = d.gm().player;
  ASSERT_NE(bus, nullptr);
  auto& map = first_in_scene<Minimap>(d);
  auto& camera = first_in_scene<FollowCamera>(d);
  auto& odometer = first_in_scene<KilometerCount>(d);
  auto& controls = first_in_scene<MobileControls>(d);
  auto& dashboard = first_in_scene<BusDashboard>(d);
  const Holder holders[] = {
      {"game manager", [&] { return d.gm().player.get(); }},
      {"minimap", [&] { return map.target.get(); }},
      {"follow camera", [&] { return camera.target.get(); }},
      {"odometer", [&] { return odometer.v3.get(); }},
      {"on-screen controls", [&] { return object_of(controls.vehicle); }},
      {"dashboard", [&] { return object_of(dashboard.vehicle); }},
  };
  // Each holder must point at the bus first; one that was never set would read null later and
  // prove nothing. `bus` itself is a plain pointer and is not used after the destroy below.
  for (const Holder& h : holders) ASSERT_EQ(h.read(), bus) << h.name;
  d.app().scenes().current().destroy(*bus);
  d.frames(1);
  for (const Holder& h : holders) EXPECT_EQ(h.read(), nullptr) << h.name;
  d.seconds(2);  // the drive runs on without a bus
}

TEST(ObjectRefs, TheEnvironmentAndThePassengersReadNullOnceTheyAreGone) {
  DriveApp d;
  auto& guide = first_in_scene<RouteGuide>(d);
  // The guide may take some frames to pick its target, and without one the null check at the end
  // would pass for nothing.
  ASSERT_TRUE(d.run_until([&] { return guide.target() != nullptr; }, 5.0)) << "the route guide has a target";
  GameObject* environment = d.gm().current_mission;
  ASSERT_NE(environment, nullptr);
  // The test makes its own passengers object, so it does not depend on a boarding having taken
  // place.
  d.gm().walking_people = &d.app().scenes().current().create("Passengers");
  d.app().scenes().current().destroy(*d.gm().walking_people);
  d.app().scenes().current().destroy(*environment);
  d.frames(1);
  EXPECT_EQ(d.gm().current_mission.get(), nullptr);
  EXPECT_EQ(d.gm().walking_people.get(), nullptr);
  // The guide's target goes with the environment, though only the environment was destroyed by
  // name.
  EXPECT_EQ(guide.target(), nullptr);
  d.seconds(2);
}

TEST(ObjectRefs, TheSpawnedBusAndEnvironmentReadNullAfterTheDrive) {
  DriveApp d;
  d.seconds(1);
  // The test keeps its own refs, so it can read them after scene 0 has been loaded without going
  // through the game manager.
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
