#include "driving/route_planner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>

namespace bl {
namespace {

Vec3 flat(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }

constexpr float bounds_slack = 0.01f;  // m
constexpr float road_cell = 40.0f;     // m, the side of a square of the road grid

// Adds a point unless it repeats the last one.
void push(std::vector<Vec3>& out, Vec3 p) {
  p = flat(p);
  if (out.empty() || glm::length(out.back() - p) > 0.05f) out.push_back(p);
}

}  // namespace

RoutePlanner::RoutePlanner(TrafficMap map) : map_(std::move(map)), grid_(map_, road_cell) {
  running_.reserve(map_.roads.size());
  for (const TrafficRoad& road : map_.roads) {
    std::vector<float> run{0.0f};
    for (std::size_t i = 1; i < road.points.size(); ++i)
      run.push_back(run.back() + glm::length(flat(road.points[i] - road.points[i - 1])));
    running_.push_back(std::move(run));
    Bounds b;
    if (!road.points.empty()) b.min = b.max = Vec2(road.points[0].x, road.points[0].z);
    for (const Vec3& q : road.points) {
      b.min = glm::min(b.min, Vec2(q.x, q.z));
      b.max = glm::max(b.max, Vec2(q.x, q.z));
    }
    bounds_.push_back(b);
  }
  // The ways out of each node, listed once: the search then looks only at a node's own roads.
  edges_.resize(map_.junctions.size() + map_.roads.size() * 2);
  for (std::size_t r = 0; r < map_.roads.size(); ++r) {
    const TrafficRoad& road = map_.roads[r];
    const int ri = static_cast<int>(r);
    const float len = running_[r].back();
    if (road.lanes_forward > 0) edges_[static_cast<std::size_t>(end_node(ri, false))].push_back({end_node(ri, true), ri, len});
    if (road.lanes_backward > 0) edges_[static_cast<std::size_t>(end_node(ri, true))].push_back({end_node(ri, false), ri, len});
  }
}

int RoutePlanner::end_node(int road, bool at_last_point) const {
  const TrafficRoad& r = map_.roads[static_cast<std::size_t>(road)];
  const int junction = at_last_point ? r.to : r.from;
  const int junctions = static_cast<int>(map_.junctions.size());
  if (junction >= 0 && junction < junctions) return junction;
  return junctions + road * 2 + (at_last_point ? 1 : 0);  // an open end is a node of its own
}

std::optional<RoutePlanner::Spot> RoutePlanner::nearest_road(Vec3 p, int& hint) const {
  p = flat(p);
  std::optional<Spot> best;
  float best_d = std::numeric_limits<float>::max();
  int best_r = -1;
  std::size_t best_i = 0;
  // The nearest segment, the first in road order among equals whatever order the roads are
  // looked at in.
  auto consider = [&](std::size_t r) {
    const TrafficRoad& road = map_.roads[r];
    if (road.points.size() < 2 || road.lanes_forward + road.lanes_backward <= 0) return;
    // No point of a road is nearer than its bounds; the slack keeps rounding from passing over
    // a road that ties with the best so far.
    const Bounds& box = bounds_[r];
    const Vec2 outside = glm::max(glm::max(box.min - Vec2(p.x, p.z), Vec2(p.x, p.z) - box.max), Vec2(0.0f));
    const float reach = best_d + bounds_slack;
    if (glm::dot(outside, outside) > reach * reach) return;
    const int ri = static_cast<int>(r);
    for (std::size_t i = 1; i < road.points.size(); ++i) {
      const Vec3 a = flat(road.points[i - 1]), b = flat(road.points[i]);
      const Vec3 ab = b - a;
      const float len2 = glm::dot(ab, ab);
      const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      const Vec3 q = a + ab * t;
      const float d = glm::length(p - q);
      if (d < best_d || (d == best_d && (ri < best_r || (ri == best_r && i < best_i)))) {
        best_d = d;
        best_r = ri;
        best_i = i;
        best = Spot{ri, running_[r][i - 1] + t * std::sqrt(len2), q};
      }
    }
  };
  // The road found last time first: the point has mostly not left it, and a near best ends
  // the walk over the grid's rings early.
  if (hint >= 0 && static_cast<std::size_t>(hint) < map_.roads.size()) consider(static_cast<std::size_t>(hint));
  grid_.around(Vec2(p.x, p.z), [&](int r) { consider(static_cast<std::size_t>(r)); },
               [&] { return best_d + bounds_slack; });
  if (best) hint = best->road;
  return best;
}

void RoutePlanner::append_stretch(int road, float a, float b, std::vector<Vec3>& out) const {
  const TrafficRoad& r = map_.roads[static_cast<std::size_t>(road)];
  const std::vector<float>& run = running_[static_cast<std::size_t>(road)];
  auto point_at = [&](float s) {
    auto it = std::upper_bound(run.begin(), run.end(), s);
    std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - run.begin()), 1, run.size() - 1);
    float seg = run[i] - run[i - 1];
    float t = seg > 0 ? std::clamp((s - run[i - 1]) / seg, 0.0f, 1.0f) : 0.0f;
    return glm::mix(r.points[i - 1], r.points[i], t);
  };
  push(out, point_at(a));
  if (a <= b) {
    for (std::size_t i = 0; i < run.size(); ++i)
      if (run[i] > a && run[i] < b) push(out, r.points[i]);
  } else {
    for (std::size_t i = run.size(); i-- > 0;)
      if (run[i] < a && run[i] > b) push(out, r.points[i]);
  }
  push(out, point_at(b));
}

std::optional<PlannedRoute> RoutePlanner::route(Vec3 from, Vec3 heading, Vec3 to) const {
  const std::optional<Spot> start = nearest_road(from, start_hint_), goal = nearest_road(to, goal_hint_);
  if (!start || !goal) return std::nullopt;
  const TrafficRoad& sr = map_.roads[static_cast<std::size_t>(start->road)];
  const TrafficRoad& gr = map_.roads[static_cast<std::size_t>(goal->road)];
  const float s_len = running_[static_cast<std::size_t>(start->road)].back();
  const float g_len = running_[static_cast<std::size_t>(goal->road)].back();

  // Whether the bus faces the road's forward direction where it joins it.
  Vec3 ahead = glm::normalize(flat(sr.points.back() - sr.points.front()) + Vec3(1e-6f, 0, 0));
  {
    const std::vector<float>& run = running_[static_cast<std::size_t>(start->road)];
    auto it = std::upper_bound(run.begin(), run.end(), start->along);
    std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - run.begin()), 1, run.size() - 1);
    Vec3 seg = flat(sr.points[i] - sr.points[i - 1]);
    if (glm::length(seg) > 1e-4f) ahead = glm::normalize(seg);
  }
  const bool facing_forward = glm::dot(flat(heading), ahead) >= 0.0f;
  const float forward_extra = facing_forward ? 0.0f : turn_round_cost;
  const float backward_extra = facing_forward ? turn_round_cost : 0.0f;

  // Cheapest ways to every node from the start road's ends, until the goal road's ends that
  // lead onto it are settled: a settled node's cost and way in no longer change.
  const std::size_t nodes = map_.junctions.size() + map_.roads.size() * 2;
  constexpr float inf = std::numeric_limits<float>::max();
  std::vector<float>& cost = cost_;
  std::vector<Via>& via = via_;
  cost.assign(nodes, inf);
  via.assign(nodes, Via{});
  // A heap of (cost, node), cheapest first.
  std::vector<std::pair<float, int>>& open = open_;
  open.clear();
  constexpr std::greater<> later;
  auto relax = [&](int node, float c, Via v) {
    if (c < cost[static_cast<std::size_t>(node)]) {
      cost[static_cast<std::size_t>(node)] = c;
      via[static_cast<std::size_t>(node)] = v;
      open.emplace_back(c, node);
      std::push_heap(open.begin(), open.end(), later);
    }
  };
  if (sr.lanes_forward > 0) relax(end_node(start->road, true), s_len - start->along + forward_extra, {});
  if (sr.lanes_backward > 0) relax(end_node(start->road, false), start->along + backward_extra, {});
  const int g_first = end_node(goal->road, false), g_last = end_node(goal->road, true);
  bool need_first = gr.lanes_forward > 0, need_last = gr.lanes_backward > 0;
  while (!open.empty() && (need_first || need_last)) {
    std::pop_heap(open.begin(), open.end(), later);
    const auto [c, n] = open.back();
    open.pop_back();
    if (c > cost[static_cast<std::size_t>(n)]) continue;
    if (n == g_first) need_first = false;
    if (n == g_last) need_last = false;
    for (const Edge& e : edges_[static_cast<std::size_t>(n)]) relax(e.to, c + e.length, {n, e.road});
  }

  // The best of: along the start road straight to the goal, or in at either end of the goal road.
  float best = inf;
  int entry_node = -1;
  bool direct = false;
  if (start->road == goal->road) {
    const bool goal_ahead = goal->along >= start->along;
    if (goal_ahead ? sr.lanes_forward > 0 : sr.lanes_backward > 0) {
      best = std::abs(goal->along - start->along) + (goal_ahead ? forward_extra : backward_extra);
      direct = true;
    }
  }
  if (gr.lanes_forward > 0 && cost[static_cast<std::size_t>(g_first)] + goal->along < best) {
    best = cost[static_cast<std::size_t>(g_first)] + goal->along;
    entry_node = g_first;
    direct = false;
  }
  if (gr.lanes_backward > 0 && cost[static_cast<std::size_t>(g_last)] + (g_len - goal->along) < best) {
    best = cost[static_cast<std::size_t>(g_last)] + (g_len - goal->along);
    entry_node = g_last;
    direct = false;
  }
  if (best == inf) return std::nullopt;

  PlannedRoute out;
  push(out.points, from);
  if (direct) {
    append_stretch(start->road, start->along, goal->along, out.points);
  } else {
    // Walk back from the goal road's entry to the first junction, then lay the roads out.
    std::vector<Via> legs;
    for (int n = entry_node; via[static_cast<std::size_t>(n)].road >= 0; n = via[static_cast<std::size_t>(n)].node)
      legs.push_back({n, via[static_cast<std::size_t>(n)].road});
    std::reverse(legs.begin(), legs.end());
    const int first_node = legs.empty() ? entry_node : via[static_cast<std::size_t>(legs.front().node)].node;
    const bool leave_forward = end_node(start->road, true) == first_node;
    append_stretch(start->road, start->along, leave_forward ? s_len : 0.0f, out.points);
    for (const Via& leg : legs) {
      const float len = running_[static_cast<std::size_t>(leg.road)].back();
      const bool forward = end_node(leg.road, true) == leg.node;
      append_stretch(leg.road, forward ? 0.0f : len, forward ? len : 0.0f, out.points);
    }
    const bool enter_forward = entry_node == g_first;
    append_stretch(goal->road, enter_forward ? 0.0f : g_len, goal->along, out.points);
  }
  push(out.points, to);
  for (std::size_t i = 1; i < out.points.size(); ++i) out.length += glm::length(out.points[i] - out.points[i - 1]);
  return out;
}

}  // namespace bl
