// The city while the autopilot drives level 3's route again and again (the level is reloaded
// after each end): ten simulated minutes with the level's own 50 vehicles, and three with 2,000
// spread over the whole city as the traffic benchmark spreads them, most of them far from the
// bus (twelve times the vehicle-seconds of the first). Every frame it counts the pairs of boxes
// (vehicle and vehicle, vehicle and parked car, vehicle and bus) that overlap, how long any
// vehicle has stood still other than at a red light or behind the standing bus, and the
// vehicles and parked cars that stand off the paved roads and junctions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/autopilot.h"
#include "autopilot_app.h"
#include "engine/app.h"
#include "packages/traffic/footprint.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/physics.h"
#include "platform/traffic.h"
#include "platform/vehicle.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace {

using bl::Vec2;
using bl::Vec3;
using bl::traffic::Footprint;

constexpr float frame_time = 1.0f / 60.0f;
constexpr int level = 3;

// Ground cells, for finding what is near a point among thousands.
std::uint64_t cell_key(int x, int z) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(z);
}
int cell_index(float v, float size) { return static_cast<int>(std::floor(v / size)); }

// Whether a point lies on a road's paving or in a junction.
struct Paving {
  static constexpr float cell = 16.0f;
  static constexpr float junction_half = 8.5f;
  struct Strip {
    Vec2 a, b;
    float half_width;
  };
  std::vector<Strip> strips;
  std::vector<Vec2> junctions;
  std::unordered_map<std::uint64_t, std::vector<int>> strips_by_cell, junctions_by_cell;

  explicit Paving(const bl::TrafficMap& map) {
    for (const bl::TrafficRoad& r : map.roads) {
      const float half = 0.5f * static_cast<float>(r.lanes_forward + r.lanes_backward) * r.lane_width;
      for (std::size_t i = 1; i < r.points.size(); ++i)
        strips.push_back({bl::traffic::ground(r.points[i - 1]), bl::traffic::ground(r.points[i]), half});
    }
    for (const bl::TrafficJunction& j : map.junctions) junctions.push_back(bl::traffic::ground(j.position));
    // Each strip and junction is filed in every cell its box, grown by what on_road allows, meets.
    auto file = [](auto& by_cell, int k, Vec2 lo, Vec2 hi) {
      for (int x = cell_index(lo.x, cell); x <= cell_index(hi.x, cell); ++x)
        for (int z = cell_index(lo.y, cell); z <= cell_index(hi.y, cell); ++z) by_cell[cell_key(x, z)].push_back(k);
    };
    for (std::size_t k = 0; k < strips.size(); ++k) {
      const Strip& s = strips[k];
      const Vec2 grow(s.half_width + 0.25f);
      file(strips_by_cell, static_cast<int>(k), glm::min(s.a, s.b) - grow, glm::max(s.a, s.b) + grow);
    }
    for (std::size_t k = 0; k < junctions.size(); ++k)
      file(junctions_by_cell, static_cast<int>(k), junctions[k] - Vec2(junction_half), junctions[k] + Vec2(junction_half));
  }

  bool on_road(Vec2 p) const {
    const std::uint64_t key = cell_key(cell_index(p.x, cell), cell_index(p.y, cell));
    if (auto it = junctions_by_cell.find(key); it != junctions_by_cell.end())
      for (int k : it->second)
        if (std::abs(p.x - junctions[k].x) <= junction_half && std::abs(p.y - junctions[k].y) <= junction_half) return true;
    auto it = strips_by_cell.find(key);
    if (it == strips_by_cell.end()) return false;
    for (int k : it->second) {
      const Strip& s = strips[k];
      Vec2 ab = s.b - s.a;
      float t = std::clamp(glm::dot(p - s.a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
      if (glm::length(s.a + ab * t - p) <= s.half_width + 0.25f) return true;
    }
    return false;
  }
};

// The pairs of vehicles whose boxes overlap. No box reaches farther than 4 m from its centre,
// so only vehicles in the cells round each other's are compared.
int overlapping_pairs(const bl::traffic::TrafficSim& sim, std::unordered_map<std::uint64_t, std::vector<int>>& cells) {
  constexpr float reach = 8.0f;
  for (auto& [key, list] : cells) list.clear();
  for (int i = 0; i < sim.count(); ++i) {
    const Vec2 c = sim.footprint(i).centre;
    cells[cell_key(cell_index(c.x, reach), cell_index(c.y, reach))].push_back(i);
  }
  int pairs = 0;
  for (int i = 0; i < sim.count(); ++i) {
    const Footprint car = sim.footprint(i);
    const int cx = cell_index(car.centre.x, reach), cz = cell_index(car.centre.y, reach);
    for (int x = cx - 1; x <= cx + 1; ++x)
      for (int z = cz - 1; z <= cz + 1; ++z) {
        auto it = cells.find(cell_key(x, z));
        if (it == cells.end()) continue;
        for (int k : it->second)
          if (k > i && glm::length(car.centre - sim.footprint(k).centre) < reach)
            pairs += bl::traffic::overlap_depth(car, sim.footprint(k)) > 0.0f;
      }
  }
  return pairs;
}

// `city_vehicles` above 0: each level's traffic, once seeded, is filled up to that many with
// the traffic benchmark's spawn settings (anywhere in the city, none recycled).
void soak(benchmark::State& state, double soak_seconds, int city_vehicles) {
  int overlapping = 0, bus_overlaps = 0, pushed_into_bus = 0, off_road = 0, levels_played = 0, levels_won = 0;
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
    if (city_vehicles > 0) {
      bl::TrafficSettings& s = traffic.settings();
      s.max_vehicles = city_vehicles;
      s.spawn_max_distance = 3000.0f;
      s.recycle_distance = 4000.0f;
    }
    const bl::traffic::TrafficSim* filled = nullptr;  // the level traffic filled up last
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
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
      // A level's traffic replaces the last one's: the old lane system is still there when the
      // new one is made, so the new one is another.
      if (city_vehicles > 0 && sim != filled && sim->count() > 0) {
        bl::seed_traffic(traffic, city_vehicles, 4 * city_vehicles);
        filled = sim;
      }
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
        for (const bl::traffic::Monitor& parked : sim->parked())
          overlapping += bl::traffic::overlap_depth(car, parked.footprint()) > 0.0f;
        off_road += !paving.on_road(car.centre);
        // Standing at a light or behind the standing bus is waiting as it should.
        const bl::traffic::Light light = sim->light(sim->lane(i));
        const bool at_light = light == bl::traffic::Light::red || light == bl::traffic::Light::amber;
        const bool behind_bus = bus_standing && glm::length(car.centre - bus_print.centre) < 40.0f;
        double& s = standing[static_cast<std::size_t>(i)];
        s = sim->speed(i) > 0.1f ? 0.0 : s + (at_light || behind_bus ? 0.0 : frame_time);
        longest_stand = std::max(longest_stand, s);
      }
      overlapping += overlapping_pairs(*sim, cells);
      for (const bl::traffic::Monitor& parked : sim->parked()) off_road += !paving.on_road(bl::traffic::ground(parked.position));
    }
    app->shutdown();
  }
  state.counters["overlapping_pairs"] = overlapping;
  state.counters["bus_overlap_frames"] = bus_overlaps;  // the bus driving into a vehicle
  state.counters["traffic_into_bus"] = pushed_into_bus;
  state.counters["deepest_into_bus_m"] = deepest_bus;
  state.counters["longest_stand_s"] = longest_stand;
  state.counters["off_road_vehicle_frames"] = off_road;
  state.counters["levels_played"] = levels_played;
  state.counters["levels_won"] = levels_won;
}
void BM_TrafficSoak(benchmark::State& state) { soak(state, 600.0, 0); }
BENCHMARK(BM_TrafficSoak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TrafficSoakCity(benchmark::State& state) { soak(state, 180.0, 2000); }
BENCHMARK(BM_TrafficSoakCity)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
