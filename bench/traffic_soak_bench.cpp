// Ten simulated minutes of the city with 50 vehicles while the autopilot drives level 3's
// route again and again (the level is reloaded after each end). Every frame it counts the
// pairs of boxes (vehicle and vehicle, vehicle and parked car, vehicle and bus) that overlap,
// how long any vehicle has stood still other than at a red light or behind the standing bus,
// and the vehicles and parked cars that stand off the paved roads and junctions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/autopilot.h"
#include "autopilot_app.h"
#include "engine/app.h"
#include "packages/traffic/footprint.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace {

using bl::Vec2;
using bl::Vec3;
using bl::traffic::Footprint;

constexpr float frame_time = 1.0f / 60.0f;
constexpr double soak_seconds = 600.0;
constexpr int level = 3;

// Whether a point lies on a road's paving or in a junction.
struct Paving {
  struct Strip {
    Vec2 a, b;
    float half_width;
  };
  std::vector<Strip> strips;
  std::vector<Vec2> junctions;

  explicit Paving(const bl::TrafficMap& map) {
    for (const bl::TrafficRoad& r : map.roads) {
      const float half = 0.5f * static_cast<float>(r.lanes_forward + r.lanes_backward) * r.lane_width;
      for (std::size_t i = 1; i < r.points.size(); ++i)
        strips.push_back({bl::traffic::ground(r.points[i - 1]), bl::traffic::ground(r.points[i]), half});
    }
    for (const bl::TrafficJunction& j : map.junctions) junctions.push_back(bl::traffic::ground(j.position));
  }

  bool on_road(Vec2 p) const {
    for (Vec2 j : junctions)
      if (std::abs(p.x - j.x) <= 8.5f && std::abs(p.y - j.y) <= 8.5f) return true;
    for (const Strip& s : strips) {
      Vec2 ab = s.b - s.a;
      float t = std::clamp(glm::dot(p - s.a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
      if (glm::length(s.a + ab * t - p) <= s.half_width + 0.25f) return true;
    }
    return false;
  }
};

void BM_TrafficSoak(benchmark::State& state) {
  int overlapping_pairs = 0, bus_overlaps = 0, pushed_into_bus = 0, off_road = 0, levels_played = 0, levels_won = 0;
  float deepest_bus = 0.0f;
  double longest_stand = 0.0;
  for (auto _ : state) {
    bl::test::TempDir dir;
    auto app = bl::bench::make_autopilot_app(dir.path(), level);
    auto world = bl::load_world_file(bl::default_world_path(), app->log());
    if (!world) {
      state.SkipWithError("no city");
      return;
    }
    const Paving paving(world->roads);
    auto& traffic = dynamic_cast<bl::traffic::TrafficManager&>(app->traffic());
    app->start(1);
    app->run_frame(frame_time);

    std::vector<double> standing;
    std::vector<float> depth_before;  // each vehicle's overlap with the bus in the last frame
    std::vector<Vec2> where_before;
    const double start = app->clock().time();
    while (app->clock().time() - start < soak_seconds) {
      app->run_frame(frame_time);
      bl::Autopilot* pilot = bl::find_autopilot(*app);
      if (pilot && pilot->finished()) {
        ++levels_played;
        levels_won += pilot->won();
        app->scenes().load(1);
        standing.clear();
        depth_before.clear();
        where_before.clear();
        continue;
      }
      bl::traffic::TrafficSim* sim = traffic.sim();
      bl::GameObject* bus = app->scenes().current().find_with_tag("Player");
      if (!sim || !bus) continue;
      bl::GameObject& root = bus->root();
      const auto* box = root.get_component<bl::BoxCollider>();
      const auto* drive = root.get_component<bl::VehicleController>();
      if (!box || !drive) continue;
      const Footprint bus_print =
          bl::traffic::footprint_of(root.position(), bl::forward_of(root.rotation()), 0.5f * box->size().z, 0.5f * box->size().x);
      const bool bus_standing = drive->speed_kmh() < 1.0f;
      standing.resize(static_cast<std::size_t>(sim->count()), 0.0);
      depth_before.resize(standing.size(), 0.0f);
      where_before.resize(standing.size(), Vec2(1e9f));
      for (int i = 0; i < sim->count(); ++i) {
        const Footprint car = sim->footprint(i);
        const float into_bus = bl::traffic::overlap_depth(car, bus_print);
        bus_overlaps += into_bus > 0.0f;
        deepest_bus = std::max(deepest_bus, into_bus);
        // The vehicle moved and is now deeper in the bus than before: traffic pushed, not the bus.
        const std::size_t n = static_cast<std::size_t>(i);
        const bool moved = glm::length(car.centre - where_before[n]) > 1e-3f && where_before[n].x < 1e8f;
        pushed_into_bus += into_bus > 0.0f && into_bus > depth_before[n] + 1e-4f && moved;
        depth_before[n] = into_bus;
        where_before[n] = car.centre;
        for (int k = i + 1; k < sim->count(); ++k)
          if (glm::length(car.centre - sim->footprint(k).centre) < 8.0f)
            overlapping_pairs += bl::traffic::overlap_depth(car, sim->footprint(k)) > 0.0f;
        for (const bl::traffic::Monitor& parked : sim->parked())
          overlapping_pairs += bl::traffic::overlap_depth(car, parked.footprint()) > 0.0f;
        off_road += !paving.on_road(car.centre);
        // Standing at a light or behind the standing bus is waiting as it should.
        const bl::traffic::Light light = sim->light(sim->lane(i));
        const bool at_light = light == bl::traffic::Light::red || light == bl::traffic::Light::amber;
        const bool behind_bus = bus_standing && glm::length(car.centre - bus_print.centre) < 40.0f;
        double& s = standing[static_cast<std::size_t>(i)];
        s = sim->speed(i) > 0.1f ? 0.0 : s + (at_light || behind_bus ? 0.0 : frame_time);
        longest_stand = std::max(longest_stand, s);
      }
      for (const bl::traffic::Monitor& parked : sim->parked()) off_road += !paving.on_road(bl::traffic::ground(parked.position));
    }
    app->shutdown();
  }
  state.counters["overlapping_pairs"] = overlapping_pairs;
  state.counters["bus_overlap_frames"] = bus_overlaps;  // the bus driving into a vehicle
  state.counters["traffic_into_bus"] = pushed_into_bus;
  state.counters["deepest_into_bus_m"] = deepest_bus;
  state.counters["longest_stand_s"] = longest_stand;
  state.counters["off_road_vehicle_frames"] = off_road;
  state.counters["levels_played"] = levels_played;
  state.counters["levels_won"] = levels_won;
}
BENCHMARK(BM_TrafficSoak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
