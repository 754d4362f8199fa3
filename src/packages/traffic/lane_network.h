#pragma once
// The lanes of a road network: every road lane and every junction connector is one polyline
// with its successors. Vehicles drive along a lane by distance, so a lane only needs its
// points, their running lengths and where it leads.
#include <span>
#include <vector>

#include "platform/traffic.h"

namespace bl::traffic {

struct Lane {
  int first_point = 0;     // into LaneNetwork's point arrays
  int point_count = 0;
  float length = 0.0f;
  float speed_limit = 13.9f;
  float width = 3.5f;
  int road = -1;           // road lanes: the road; connectors: -1
  int road_lane = -1;      // index within the road (forward lanes first, kerbside first)
  int approach = -1;       // road lanes: road * 2 + (1 when running backward)
  int end_junction = -1;   // road lanes: the junction they run into, -1 at an open end
  int junction = -1;       // connectors: the junction they cross
  int first_next = 0;      // into LaneNetwork's successor array
  int next_count = 0;
  Vec2 box_min{0, 0}, box_max{0, 0};  // bounding box on the ground (x, z)
  bool is_connector() const { return junction >= 0; }
};

class LaneNetwork {
 public:
  // Builds the lanes of a map. Roads with fewer than two distinct points or no lanes are left
  // out; a junction index outside the map counts as an open end.
  static LaneNetwork build(const TrafficMap& map);

  const std::vector<Lane>& lanes() const { return lanes_; }
  const Lane& lane(int i) const { return lanes_[static_cast<std::size_t>(i)]; }
  int lane_count() const { return static_cast<int>(lanes_.size()); }
  int junction_count() const { return junction_count_; }
  int road_count() const { return road_count_; }
  std::span<const int> next(int lane) const {
    const Lane& l = this->lane(lane);
    return {successors_.data() + l.first_next, static_cast<std::size_t>(l.next_count)};
  }
  // Lanes of one road (or all road lanes for -1), optionally one lane index of it.
  std::vector<int> road_lanes(int road, int road_lane) const;

  // The point at distance `s` along a lane and the lane's direction there. `segment` is a
  // hint carried between calls (distances mostly grow), updated to the segment used.
  Vec3 point_at(int lane, float s, int& segment, Vec3& direction) const;

 private:
  int add_lane(Lane lane, const std::vector<Vec3>& points);
  void connect(const TrafficMap& map);

  std::vector<Lane> lanes_;
  std::vector<Vec3> points_;
  std::vector<float> running_;     // distance from the lane's start to each point
  std::vector<Vec3> directions_;   // unit direction of the segment starting at each point
  std::vector<int> successors_;
  int junction_count_ = 0;
  int road_count_ = 0;
};

}  // namespace bl::traffic
