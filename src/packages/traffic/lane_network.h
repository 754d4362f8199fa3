#pragma once
// The lanes of a road network: every road lane and every junction connector is one polyline
// with its successors. Vehicles drive along a lane by distance, so a lane only needs its
// points, their running lengths and where it leads. Connectors that cross or merge inside a
// junction are listed as conflicting, so two vehicles never take crossing paths at once, and
// the larger junctions carry traffic lights that give the approaches of one direction green,
// then those across it.
#include <algorithm>
#include <span>
#include <vector>

#include "platform/traffic.h"

namespace bl::traffic {

// m at a lane's ends where the paths across its junction meet it
constexpr float lane_end_zone = 10.0f;

// What vehicles read of a lane on every update comes first, within one cache line.
struct alignas(64) Lane {
  float length = 0.0f;
  float speed_limit = 13.9f;
  int first_point = 0;     // into LaneNetwork's point arrays
  int point_count = 0;
  int first_next = 0;      // into LaneNetwork's successor array
  int next_count = 0;
  int junction = -1;       // connectors: the junction they cross
  int end_junction = -1;   // road lanes: the junction they run into, -1 at an open end
  int signal_group = -1;   // road lanes into a junction with lights: the phase that lets them go
  int inner = -1;          // road lanes: the lane beside it one further in, -1 for none
  int outer = -1;          // and one further out, toward the kerb
  int from_lane = -1;      // connectors: the road lane they leave
  int turn = 0;            // connectors: -1 left, 0 straight on, 1 right, 2 back the way it came
  int first_conflict = 0;  // connectors: into LaneNetwork's conflict array
  int conflict_count = 0;
  float width = 3.5f;
  int road = -1;           // road lanes: the road; connectors: -1
  int road_lane = -1;      // index within the road (forward lanes first, kerbside first)
  int approach = -1;       // road lanes: road * 2 + (1 when running backward)
  Vec2 box_min{0, 0}, box_max{0, 0};  // bounding box on the ground (x, z)
  // Road lanes: a lane of another road, or a junction path, comes within two vehicles' reach of
  // the lane away from its ends (where roads meet at a shallow angle), so vehicles there can
  // meet others than those of their own road.
  bool crowded = false;
  bool is_connector() const { return junction >= 0; }
};

struct Junction {
  Vec3 position{0, 0, 0};
  int phases = 0;  // with lights: the phases they give green in turn; 0 without
};

class LaneNetwork {
 public:
  // Builds the lanes of a map. Roads with fewer than two distinct points or no lanes are left
  // out; a junction index outside the map counts as an open end.
  static LaneNetwork build(const TrafficMap& map);

  const std::vector<Lane>& lanes() const { return lanes_; }
  const Lane& lane(int i) const { return lanes_[static_cast<std::size_t>(i)]; }
  int lane_count() const { return static_cast<int>(lanes_.size()); }
  int junction_count() const { return static_cast<int>(junctions_.size()); }
  const Junction& junction(int j) const { return junctions_[static_cast<std::size_t>(j)]; }
  int road_count() const { return road_count_; }
  std::span<const int> next(int lane) const {
    const Lane& l = this->lane(lane);
    return {successors_.data() + l.first_next, static_cast<std::size_t>(l.next_count)};
  }
  // Connectors of the same junction whose paths cross, merge or come closer than two cars'
  // width to this connector's.
  std::span<const int> conflicts(int connector) const {
    const Lane& l = lane(connector);
    return {conflicts_.data() + l.first_conflict, static_cast<std::size_t>(l.conflict_count)};
  }
  // Lanes of one road (or all road lanes for -1), optionally one lane index of it.
  std::vector<int> road_lanes(int road, int road_lane) const;
  // The lane of the same road and direction one lane further in (+1) or out (-1), or -1.
  int beside(int lane, int side) const {
    const Lane& l = this->lane(lane);
    return side > 0 ? l.inner : (side < 0 ? l.outer : -1);
  }

  std::span<const Vec3> points(int lane) const {
    const Lane& l = this->lane(lane);
    return {points_.data() + l.first_point, static_cast<std::size_t>(l.point_count)};
  }
  std::span<const float> running(int lane) const {
    const Lane& l = this->lane(lane);
    return {running_.data() + l.first_point, static_cast<std::size_t>(l.point_count)};
  }
  // The point at distance `s` along a lane and the lane's direction there. `segment` is a
  // hint carried between calls (distances mostly grow), updated to the segment used. Inline:
  // every vehicle asks it on every update.
  Vec3 point_at(int lane, float s, int& segment, Vec3& direction) const {
    const Lane& l = this->lane(lane);
    int last = l.point_count - 2;
    int seg = std::clamp(segment, 0, last);
    const float* run = running_.data() + l.first_point;
    while (seg < last && s > run[seg + 1]) ++seg;
    while (seg > 0 && s < run[seg]) --seg;
    segment = seg;
    int p = l.first_point + seg;
    direction = directions_[p];
    return points_[p] + direction * (s - run[seg]);
  }

 private:
  struct Approach {
    int road = -1;
    bool backward = false;
    std::vector<int> lanes;  // kerbside first
  };
  struct Ends {
    std::vector<std::vector<Approach>> incoming, outgoing;  // by junction
  };

  std::vector<float> junction_radii(const TrafficMap& map) const;
  Ends add_road_lanes(const TrafficMap& map);
  void add_connectors(const Ends& ends, std::vector<std::vector<int>>& next);
  bool add_turns(int junction, const Approach& in, const std::vector<Approach>& outgoing,
                 std::vector<std::vector<int>>& next);
  void add_turn_back(int junction, const Approach& in, const std::vector<Approach>& outgoing,
                     std::vector<std::vector<int>>& next);
  void add_outer_turns(int junction, const Approach& in, const std::vector<Approach>& outgoing,
                       std::vector<std::vector<int>>& next);
  void add_connector(int junction, int from_lane, int to_lane, int turn, std::vector<std::vector<int>>& next);
  void link_successors(const std::vector<std::vector<int>>& next);
  void find_conflicts();
  void find_crowded_lanes();
  void plan_signals(const Ends& ends);
  int add_lane(Lane lane, const std::vector<Vec3>& points);
  Vec3 end_dir(int lane) const;
  Vec3 start_dir(int lane) const;

  std::vector<Lane> lanes_;
  std::vector<Junction> junctions_;
  std::vector<Vec3> points_;
  std::vector<float> running_;     // distance from the lane's start to each point
  std::vector<Vec3> directions_;   // unit direction of the segment starting at each point
  std::vector<int> successors_;
  std::vector<int> conflicts_;
  int road_count_ = 0;
};

}  // namespace bl::traffic
