#pragma once
// Shortest drivable routes over the city's road graph: roads are edges between junctions, used
// in the directions that have lanes. A route starts where the bus is, joins the nearest road
// (preferring the direction the bus faces, since a bus turns round badly), runs junction to
// junction and leaves the road nearest the target.
#include <optional>
#include <vector>

#include "driving/road_grid.h"
#include "platform/traffic.h"

namespace bl {

struct PlannedRoute {
  std::vector<Vec3> points;  // from the start to the target, on the ground
  float length = 0.0f;       // metres along the points
};

class RoutePlanner {
 public:
  // Metres a route that begins against the bus's heading counts extra.
  static constexpr float turn_round_cost = 150.0f;

  explicit RoutePlanner(TrafficMap map);
  // The route from `from` (facing `heading`, on the ground plane) to `to`; none when the map
  // has no road.
  std::optional<PlannedRoute> route(Vec3 from, Vec3 heading, Vec3 to) const;
  const TrafficMap& map() const { return map_; }

 private:
  struct Spot {
    int road = -1;
    float along = 0.0f;  // metres from the road's first point
    Vec3 point{0, 0, 0};
  };
  // `hint` names a road to look at first (-1: none), and is set to the road found.
  std::optional<Spot> nearest_road(Vec3 p, int& hint) const;
  // The road's points from distance `a` to distance `b` along it (either way round).
  void append_stretch(int road, float a, float b, std::vector<Vec3>& out) const;
  int end_node(int road, bool at_last_point) const;

  // A way along one road from the node it leaves.
  struct Edge {
    int to = -1, road = -1;
    float length = 0.0f;
  };

  // A road's extent on the ground plane, for passing over roads far from a point.
  struct Bounds {
    Vec2 min{0, 0}, max{0, 0};
  };

  TrafficMap map_;
  RoadGrid grid_;
  std::vector<std::vector<float>> running_;  // per road: distance to each point
  std::vector<Bounds> bounds_;               // per road
  std::vector<std::vector<Edge>> edges_;     // per node, in road order
  // The search's working lists, kept from route to route so a replan allocates nothing for them.
  struct Via {
    int node = -1, road = -1;
  };
  mutable std::vector<float> cost_;
  mutable std::vector<Via> via_;
  mutable std::vector<std::pair<float, int>> open_;
  mutable int start_hint_ = -1, goal_hint_ = -1;  // the roads the last route started and ended on
};

}  // namespace bl
