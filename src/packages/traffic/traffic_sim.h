#pragma once
// The vehicles of the lane system, one array per property (the update runs over them in lane
// order). Each step a vehicle looks for what is ahead of it (a vehicle on its lane or the
// lanes it will take, a junction held by another approach, a monitored object in its path),
// accelerates or brakes by the intelligent-driver rule, and never closes the gap below a
// minimum: vehicles on a lane cannot overlap.
#include <cstdint>
#include <span>
#include <vector>

#include "packages/traffic/lane_network.h"

namespace bl::traffic {

// An object traffic stops for and lives around (the bus): its pose and half extents.
struct Monitor {
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  float half_length = 6.0f;
  float half_width = 1.3f;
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
  float junction_hold = 8.0f;   // s one approach may keep a junction while others wait
  float spawn_clearance = 6.0f; // m, free space kept around a new vehicle
};

class TrafficSim {
 public:
  TrafficSim(const LaneNetwork& network, std::uint32_t seed);

  int count() const { return static_cast<int>(lane_.size()); }
  const LaneNetwork& network() const { return *net_; }
  DrivingParams& params() { return params_; }

  // Adds a vehicle at a free spot of the forced road and lane (-1 for any), between the
  // given distances of some monitor when there are monitors and no forced road. Returns its
  // index, or -1 when no spot is free.
  int spawn(int road, int road_lane, float half_length, std::span<const Monitor> monitors,
            float min_distance, float max_distance);
  // Removes a vehicle; the last one takes its index (returned, or -1 if it was the last).
  int remove(int index);
  // Moves vehicles farther than `distance` from every monitor to free spots between the
  // given distances; looks at most at `budget` vehicles per call. Returns how many moved.
  int recycle(std::span<const Monitor> monitors, float distance, float min_distance,
              float max_distance, int budget);
  // One update of every vehicle over `dt` seconds.
  void step(float dt, std::span<const Monitor> monitors);

  // Per-vehicle state, by index.
  int lane(int i) const { return lane_[i]; }
  float distance(int i) const { return s_[i]; }
  float speed(int i) const { return v_[i]; }
  float half_length(int i) const { return half_len_[i]; }
  Vec3 position(int i) const { return pos_[i]; }
  Vec3 direction(int i) const { return dir_[i]; }
  // True once after a vehicle was placed somewhere new (spawned or recycled): its body should
  // jump there rather than sweep.
  bool take_teleported(int i) {
    bool t = teleported_[i] != 0;
    teleported_[i] = 0;
    return t;
  }

 private:
  std::uint32_t next_random();
  float random01() { return static_cast<float>(next_random() >> 8) / 16777216.0f; }
  bool find_spot(int road, int road_lane, float half_length, std::span<const Monitor> monitors,
                 float min_distance, float max_distance, int ignore, int& out_lane, float& out_s);
  void place(int i, int lane, float s);
  int pick_next(int lane);
  void sort_order();
  // First position in `order_` whose vehicle is on `lane` (or later lanes).
  int lower_bound_lane(int lane) const;
  float gap_ahead(int p, float& leader_speed) const;
  float monitor_gap(int i, std::span<const Monitor> monitors) const;
  void update_junctions();

  const LaneNetwork* net_;
  DrivingParams params_;
  std::uint32_t rng_;
  double time_ = 0.0;
  int recycle_cursor_ = 0;

  std::vector<int> lane_, next_lane_, segment_, reserved_, from_approach_;
  std::vector<float> s_, v_, half_len_, eagerness_;
  std::vector<Vec3> pos_, dir_;
  std::vector<std::uint8_t> teleported_;
  std::vector<int> order_;       // vehicle indices by lane, then by distance along it
  std::vector<int> order_lane_;  // the lane of each entry of order_ when it was sorted

  // Junctions: how many vehicles hold one, from which approach, since when.
  std::vector<int> junction_count_, junction_owner_, junction_last_owner_;
  std::vector<double> junction_since_, junction_released_;
};

}  // namespace bl::traffic
