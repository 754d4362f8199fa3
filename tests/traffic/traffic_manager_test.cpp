// The traffic manager in a running headless app: vehicles as scene objects the bus can hit.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "packages/traffic/traffic_manager.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "support/test_app.h"
#include "traffic/road_fixtures.h"

namespace bl {
namespace {

using traffic::TrafficManager;

TrafficManager& manager(test::TestApp& app) { return dynamic_cast<TrafficManager&>(app->traffic()); }

struct HitLog : Component {
  BL_COMPONENT(HitLog)
  std::vector<GameObject*> hits;
  void on_collision_enter(const Collision& c) override { hits.push_back(c.other); }
};
BL_REFLECT(HitLog) { (void)b; }

TEST(TrafficManager, VehiclesAreKinematicBodiesThatDriveInThePhysicsStep) {
  test::TestApp app;
  auto& t = app->traffic();
  EXPECT_FALSE(t.set_active_map(0)) << "no map loaded yet";
  EXPECT_FALSE(t.spawn_random_vehicle(-1, -1));
  t.load_map(0, test::grid_map(3, 100.0f));
  ASSERT_TRUE(t.set_active_map(0));
  ASSERT_TRUE(t.spawn_random_vehicle(2, 0));
  EXPECT_EQ(t.total_vehicles(), 1);

  GameObject* car = app.scene().find("TrafficCar");
  ASSERT_NE(car, nullptr);
  auto* body = car->get_component<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->is_kinematic);
  ASSERT_NE(car->get_component<BoxCollider>(), nullptr);
  ASSERT_NE(car->get_component<MeshRenderer>(), nullptr);
  EXPECT_EQ(car->layer(), layer_from_name("Traffic"));

  Vec3 start = car->position();
  app.frames(120);
  EXPECT_GT(glm::distance(car->position(), start), 5.0f);
  // The object stands where the lane system has the vehicle, facing along its lane.
  auto* sim = manager(app).sim();
  EXPECT_LT(glm::distance(car->position(), sim->position(0)), 0.05f);
  EXPECT_GT(glm::dot(forward_of(car->rotation()), sim->direction(0)), 0.99f);
}

// A lamp shows one colour per light and changes in the step its light changes, through
// whole cycles of every phase.
TEST(TrafficManager, SignalLampsChangeWithTheirLights) {
  test::TestApp app;
  auto& t = manager(app);
  t.load_map(0, test::grid_map(3, 100.0f, 2));
  ASSERT_TRUE(t.set_active_map(0));
  ASSERT_TRUE(t.spawn_random_vehicle(-1, -1));
  app.frames(5);
  ASSERT_FALSE(t.signal_heads().empty());
  std::map<std::pair<traffic::Light, int>, int> colours;  // (light, channel) -> colour, in steps of 1/1000
  std::set<traffic::Light> seen;
  for (int n = 0; n < 4000; ++n) {  // 80 s: two cycles of the centre's lights
    app.frames(1);
    for (auto* head : t.signal_heads()) {
      const traffic::Light light = t.sim()->light(head->lane());
      auto* lamp = head->object().child(0)->get_component<MeshRenderer>();
      ASSERT_NE(lamp, nullptr);
      seen.insert(light);
      const float rgb[3] = {lamp->color.r, lamp->color.g, lamp->color.b};
      for (int c = 0; c < 3; ++c) {
        const int shown = static_cast<int>(std::lround(rgb[c] * 1000.0f));
        auto [it, first] = colours.emplace(std::pair{light, c}, shown);
        ASSERT_EQ(it->second, shown) << "a lamp lags its light at " << t.sim()->time() << " s";
      }
    }
  }
  EXPECT_EQ(seen.size(), 3u) << "green, amber and red were all shown";
  for (traffic::Light a : seen)
    for (traffic::Light b : seen)
      if (a != b) {
        bool differ = false;
        for (int c = 0; c < 3; ++c) differ = differ || colours[{a, c}] != colours[{b, c}];
        EXPECT_TRUE(differ) << "two lights look alike";
      }
}

TEST(TrafficManager, DeclinesAtTheLimitAndSeedingStaysBounded) {
  test::TestApp app;
  auto& t = app->traffic();
  t.load_map(0, test::straight_map(80.0f));
  t.set_active_map(0);
  // 80 m of road holds a handful of cars: asking for 50 ends after the bounded requests.
  int seeded = seed_traffic(t, 50, 200);
  EXPECT_GT(seeded, 1);
  EXPECT_LT(seeded, 50);
  EXPECT_FALSE(t.spawn_random_vehicle(-1, -1));

  t.load_map(1, test::grid_map(4, 100.0f));
  ASSERT_TRUE(t.set_active_map(1));
  EXPECT_EQ(t.total_vehicles(), 0) << "the old map's vehicles go";
  t.settings().max_vehicles = 7;
  EXPECT_EQ(seed_traffic(t, 50, 200), 7);
  EXPECT_FALSE(t.spawn_random_vehicle(-1, -1));
  app.frames(2);
  EXPECT_EQ(app.scene().find_all("TrafficCar").size(), 7u);
}

TEST(TrafficManager, TheBusHitsAVehicleAndVehiclesStopForTheBus) {
  test::TestApp app;
  auto& t = app->traffic();
  t.load_map(0, test::straight_map(400.0f));
  t.set_active_map(0);
  ASSERT_TRUE(t.spawn_random_vehicle(0, 0));
  GameObject* car = app.scene().find("TrafficCar");

  // A 12 m bus standing across the car's lane 40 m ahead of it.
  GameObject& bus = app.scene().create("Bus");
  auto* sim = manager(app).sim();
  bus.set_pose(sim->position(0) + sim->direction(0) * 40.0f + Vec3(0, 1.5f, 0), euler_deg(0, 90, 0));
  auto& body = bus.add_component<Rigidbody>();
  body.mass = 12000.0f;
  body.use_gravity = false;
  bus.add_component<BoxCollider>().set_size(Vec3(2.5f, 3.0f, 12.0f));
  auto& hits = bus.add_component<HitLog>();
  t.add_monitored_transform(bus);

  app.frames(600);
  EXPECT_EQ(sim->speed(0), 0.0f) << "the car waits for the bus";
  EXPECT_TRUE(hits.hits.empty()) << "and does not touch it";

  // The bus backs into the standing car.
  bus.set_position(car->position() + Vec3(0, 1.5f, 0) - sim->direction(0) * 12.0f);
  bus.set_rotation(look_rotation(sim->direction(0)));
  body.set_velocity(sim->direction(0) * 8.0f);
  app.frames(60);
  EXPECT_NE(std::find(hits.hits.begin(), hits.hits.end(), car), hits.hits.end());
}

TEST(TrafficManager, ForgetsVehiclesAndMonitoredObjectsThatGo) {
  test::TestApp app;
  auto& t = app->traffic();
  t.load_map(0, test::grid_map(4, 100.0f));
  t.set_active_map(0);
  GameObject& bus = app.scene().create("Bus");
  t.add_monitored_transform(bus);
  t.add_monitored_transform(bus);
  EXPECT_EQ(seed_traffic(t, 20, 100), 20);
  app.frames(3);
  auto cars = app.scene().find_all("TrafficCar");
  app.scene().destroy(*cars[3]);
  app.scene().destroy(*cars[0]);
  app.scene().destroy(bus);
  app.frames(3);
  EXPECT_EQ(t.total_vehicles(), 18);
  // Every remaining vehicle's object still tracks its own lane position.
  auto* sim = manager(app).sim();
  for (int i = 0; i < sim->count(); ++i)
    EXPECT_LT(glm::distance(manager(app).cars()[i]->object().position(), sim->position(i)), 0.05f);
  // A scene change takes the vehicles with it.
  app->scenes().load(0);
  app.frames(2);
  EXPECT_EQ(t.total_vehicles(), 0);
  EXPECT_TRUE(t.spawn_random_vehicle(-1, -1));
}

}  // namespace
}  // namespace bl
