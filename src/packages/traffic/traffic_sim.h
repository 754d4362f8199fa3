#pragma once
// The vehicles of the lane system. Each update a vehicle looks along its own path (its lane
// and the lanes it will take) for what stands there: a vehicle, the bus, a stop line where a
// light is red or a junction path crosses one in use. It accelerates or brakes by the
// intelligent-driver rule and never closes a gap below a minimum; a last check of its box
// against every box near it keeps any move that would reach into another from happening. A
// vehicle held up by something that does not go away changes lane when the lane beside is
// free, and after a while gives up: once out of the driver's sight it is moved elsewhere.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "packages/traffic/far_tier.h"
#include "packages/traffic/footprint.h"
#include "packages/traffic/lane_network.h"
#include "packages/traffic/monitor_reach.h"
#include "packages/traffic/vehicle_rows.h"
#include "packages/traffic/vehicle_grid.h"

namespace bl::traffic {

// An object traffic stops for and lives around (the bus): its box's centre, heading and half
// extents on the ground.
struct Monitor {
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  float half_length = 6.0f;
  float half_width = 1.3f;

  Footprint footprint() const { return footprint_of(position, forward, half_length, half_width); }
};

struct DrivingParams {
  float max_accel = 1.6f;       // m/s^2
  float comfort_brake = 2.5f;   // m/s^2
  float max_brake = 9.0f;       // m/s^2, the hardest a vehicle ever brakes
  float headway = 1.2f;         // s
  float standstill_gap = 2.5f;  // m, bumper to bumper when queued
  float min_gap = 0.6f;         // m, never closer than this
  float junction_speed = 6.0f;  // m/s, through a junction
  float look_ahead = 60.0f;     // m
  float spawn_clearance = 6.0f; // m, free space kept around a new vehicle
  float overtake_after = 2.0f;  // s held up before looking for a way round
  float give_up_after = 8.0f;   // s held up before being moved elsewhere
  float give_up_in_sight_after = 20.0f;  // s, the same for one the driver can see
  float claim_after = 1.5f;     // s at a stop line before the junction lets this one go next
  float green = 12.0f;          // s of green per phase of a light
  float amber = 2.5f;
  float all_red = 1.5f;
};

enum class Light { none, green, amber, red };

class TrafficSim {
 public:
  TrafficSim(const LaneNetwork& network, std::uint32_t seed);

  int count() const { return v_.size(); }
  const LaneNetwork& network() const { return *net_; }
  DrivingParams& params() { return params_; }
  double time() const { return time_; }

  // Adds a vehicle at a free spot of the forced road and lane (-1 for any), between the
  // given distances of some monitor when there are monitors and no forced road. Returns its
  // index, or -1 when no spot is free.
  int spawn(int road, int road_lane, float half_length, std::span<const Monitor> monitors,
            float min_distance, float max_distance, float half_width = 1.0f);
  void reserve(int vehicles) {
    v_.reserve(static_cast<std::size_t>(vehicles));
    order_.reserve(static_cast<std::size_t>(vehicles));
    order_key_.reserve(static_cast<std::size_t>(vehicles));
    order_pos_.reserve(static_cast<std::size_t>(vehicles));
  }
  // Removes a vehicle; the last one takes its index (returned, or -1 if it was the last).
  int remove(int index);
  // Moves vehicles farther than `distance` from every monitor, and vehicles that gave up once
  // they are out of sight (beyond `min_distance` of every monitor, or behind it), to free spots
  // between the given distances; looks at most at `budget` far vehicles per call. Returns how
  // many moved.
  int recycle(std::span<const Monitor> monitors, float distance, float min_distance,
              float max_distance, int budget);
  // One update of every vehicle over `dt` seconds; vehicles farther than the far distance
  // from every monitor (the monitors given here, not the parked cars) take their turn in one
  // update of FarTier::every, over the time since their last.
  void step(float dt, std::span<const Monitor> monitors);
  // Infinite (the default) keeps every vehicle on every update.
  void set_far_distance(float distance) { far_distance_ = distance; }

  // Parked cars: standing boxes that vehicles stop for and go round as they do the bus, and
  // that new and moved vehicles are not put on. They are not vehicles of the update: nothing
  // moves them and they take nothing from its random sequence. Returns the new one's index.
  int park(const Monitor& box);
  // Removes a parked car; the last one takes its index (returned, or -1 if it was the last).
  int unpark(int index);
  std::span<const Monitor> parked() const { return parked_; }

  // The light a road lane meets at its end, and how many seconds it stays as it is (infinite
  // for a lane without one).
  Light light(int lane) const;
  float light_lasts(int lane) const;

  // Per-vehicle state, by index.
  int lane(int i) const { return v_.hot[i].lane; }
  int next_lane(int i) const { return v_.hot[i].next_lane; }
  float distance(int i) const { return v_.hot[i].s; }
  float speed(int i) const { return v_.hot[i].v; }
  float half_length(int i) const { return v_.hot[i].half_len; }
  float half_width(int i) const { return v_.hot[i].half_width; }
  float stuck_time(int i) const { return v_.cold[i].stuck; }
  int indicator(int i) const { return v_.hot[i].indicator; }
  bool braking(int i) const { return v_.cold[i].accel < -0.3f || v_.hot[i].v < 0.05f; }
  Vec3 position(int i) const { return v_.hot[i].pos; }
  Vec3 direction(int i) const { return v_.hot[i].dir; }
  Footprint footprint(int i) const { return footprint_of(v_.hot[i].pos, v_.hot[i].dir, v_.hot[i].half_len, v_.hot[i].half_width); }
  // True once after a vehicle was placed somewhere new (spawned or recycled): its body should
  // jump there rather than sweep.
  bool take_teleported(int i) {
    if (v_.hot[i].teleported == 0) return false;  // read, not written: most are not
    v_.hot[i].teleported = 0;
    return true;
  }

 private:
  struct Hold;  // what a vehicle keeps behind in one update
  struct Move;  // one vehicle's update, worked out before it is kept

  std::uint32_t next_random();
  float random01() { return static_cast<float>(next_random() >> 8) / 16777216.0f; }
  // A free spot, found by the vehicles by lane: order_ must be sorted.
  bool find_spot(int road, int road_lane, float half_length, std::span<const Monitor> monitors,
                 float min_distance, float max_distance, int ignore, int& out_lane, float& out_s);
  void place(int i, int lane, float s);
  float light_clock(const Lane& l, float& cycle) const;
  bool out_of_sight(int i, std::span<const Monitor> monitors, float sight) const;
  int pick_next(int lane);
  void sort_order();
  void sort_all();
  void reposition(int i);
  void shift_entry(std::size_t from, std::size_t to);
  // Brings the vehicle's sort key up to date after its lane or distance changed.
  void moved(int i);
  std::span<const Monitor> with_parked(std::span<const Monitor> monitors);
  // First position in `order_` whose vehicle is on `lane` (or later lanes).
  int lower_bound_lane(int lane) const;
  int front_vehicle(int lane) const;
  int rear_vehicle(int lane) const;

  // The stages of an update: what is where, then each vehicle front to back (what holds it
  // up, then its move), then the ways round for those held up. The small steps of a vehicle's
  // update are defined inline in the source, where drive takes them in: each runs once per
  // vehicle and update, and a call's cost is a good share of their work.
  void survey();
  void drive(int p, float dt, std::span<const Monitor> monitors);
  void find_ways_round(std::span<const Monitor> monitors);

  // `nearby` is the mask of the monitors near the vehicle (MonitorReach::near).
  Hold hold_up(int p, float dt, std::span<const Monitor> monitors, std::uint64_t nearby);
  float gap_ahead(int p, int& leader) const;
  float monitor_gap(int i, std::span<const Monitor> monitors, std::uint64_t nearby);
  // monitor_gap's walk along the path, with the boxes within reach in near_boxes_.
  float path_gap(int i) const;
  float junction_gap(int i, float dt, float bus_gap);
  bool may_enter(int i, int connector) const;
  float way_through(int i) const;
  float room_behind(int p) const;
  float acceleration(int i, float v0, float gap, float leader_speed, float dt) const;
  void advance(int i, float ds, Move& move);
  bool collides(int i, const Move& move, std::span<const Monitor> monitors, std::uint64_t nearby) const;
  // collides' work once a monitor is within reach of the move or it is not in a lane's clear middle.
  bool collides_near(int i, const Move& move, std::span<const Monitor> monitors, std::uint64_t nearby,
                     bool lane_clear) const;
  static bool near_monitor(const Monitor& monitor, const Move& move, float half_length, float half_width);
  bool touches_monitor(int i, std::span<const Monitor> monitors, std::uint64_t nearby) const;
  void keep(int i, const Move& move);
  void hold_connector(int connector);
  void claim_connector(int connector, int i);
  void set_indicator(int i);
  bool change_lane(int i, std::span<const Monitor> monitors);

  const LaneNetwork* net_;
  DrivingParams params_;
  std::uint32_t rng_;
  double time_ = 0.0;
  int recycle_cursor_ = 0;

  std::vector<Monitor> parked_;
  std::vector<Monitor> obstacles_;  // the monitors and the parked cars, for one update
  MonitorReach monitor_reach_;      // which of those are near a vehicle, for one update
  FarTier far_;                     // which vehicles this update drives
  float far_distance_ = std::numeric_limits<float>::infinity();
  std::uint32_t steps_ = 0;         // updates so far
  std::vector<Footprint> near_boxes_;  // monitor_gap's boxes within reach of one vehicle

  VehicleRows v_;
  struct OrderKey {
    int lane;
    float s;
  };
  std::vector<int> order_;       // vehicle indices by lane, then by distance along it
  std::vector<OrderKey> order_key_;  // each entry's vehicle's lane and distance
  std::vector<int> order_pos_;   // by vehicle: its entry in order_
  // Since the last sort: nothing moved, one vehicle did (moved_one_), or more.
  enum class OrderState { sorted, one_moved, unsorted };
  OrderState order_state_ = OrderState::unsorted;
  int moved_one_ = -1;
  std::vector<int> order_lane_;  // the lane of each entry of order_ when it was sorted
  std::vector<int> lane_start_;  // by lane: its first entry in order_ (one more for the end)

  // Junction connectors: how many vehicles hold each, and who has claimed it.
  std::vector<int> connector_use_, connector_claim_;
  std::vector<int> connector_touched_;  // where either was written since the last count
  // Vehicles by ground cell, for the box check.
  VehicleGrid grid_;
  std::vector<std::uint32_t> cells_;  // by vehicle, for the grid
  float widest_reach_ = 0.0f;         // the largest half length plus half width of a vehicle
  std::vector<std::uint8_t> lane_changing_;  // by lane
  std::vector<int> lane_changing_set_;       // the lanes set in it
};

}  // namespace bl::traffic
