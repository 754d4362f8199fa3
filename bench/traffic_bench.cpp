// Traffic in the shipped city: the lane system's update alone, and one physics step plus one
// traffic update with N vehicles around a standing 12 t bus among the city's buildings.
#include <benchmark/benchmark.h>

#include "engine/app.h"
#include "engine/log.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/physics.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace {

using bl::Vec3;

struct CityTraffic {
  bl::test::TestApp app;
  bl::traffic::TrafficManager* traffic = nullptr;

  explicit CityTraffic(int vehicles) {
    auto world = bl::load_world_file(bl::default_world_path(), app->log());
    if (!world) return;
    bl::build_world(app.scene(), *world);
    bl::GameObject& bus = app.scene().create("Bus");
    bus.set_pose(Vec3(540, 1.6f, 418.25f), bl::euler_deg(0, 90, 0));
    auto& body = bus.add_component<bl::Rigidbody>();
    body.mass = 12000.0f;
    bus.add_component<bl::BoxCollider>().set_size(Vec3(2.5f, 3.2f, 12.0f));

    traffic = &dynamic_cast<bl::traffic::TrafficManager&>(app->traffic());
    traffic->load_map(0, world->roads);
    traffic->set_active_map(0);
    traffic->add_monitored_transform(bus);
    auto& s = traffic->settings();
    s.max_vehicles = vehicles;
    // The same spawn settings for every count, so the counts compare: the whole city, which
    // thousands of vehicles need.
    s.spawn_max_distance = 3000.0f;
    s.recycle_distance = 4000.0f;
    bl::seed_traffic(*traffic, vehicles, vehicles * 4);
    app.frames(60);  // let the traffic get going and the bus settle
  }
};

void BM_TrafficUpdate(benchmark::State& state) {
  CityTraffic city(static_cast<int>(state.range(0)));
  if (!city.traffic || city.traffic->total_vehicles() < state.range(0)) {
    state.SkipWithError("could not seed the city");
    return;
  }
  for (auto _ : state) city.traffic->before_physics_step(bl::Clock::fixed_step);
  state.counters["vehicles"] = city.traffic->total_vehicles();
}
BENCHMARK(BM_TrafficUpdate)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_PhysicsTrafficStep(benchmark::State& state) {
  CityTraffic city(static_cast<int>(state.range(0)));
  if (!city.traffic || city.traffic->total_vehicles() < state.range(0)) {
    state.SkipWithError("could not seed the city");
    return;
  }
  bl::PhysicsWorld& physics = city.app->physics();
  for (auto _ : state) {
    city.traffic->before_physics_step(bl::Clock::fixed_step);
    physics.step(bl::Clock::fixed_step);
  }
  state.counters["vehicles"] = city.traffic->total_vehicles();
}
BENCHMARK(BM_PhysicsTrafficStep)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
