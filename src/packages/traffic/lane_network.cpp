#include "packages/traffic/lane_network.h"

#include <algorithm>
#include <cmath>

namespace bl::traffic {
namespace {

constexpr int max_lanes_per_side = 8;
constexpr float junction_margin = 1.5f;  // road ends this far beyond the crossing roads' edge
constexpr int connector_segments = 8;

Vec3 flat(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }

Vec3 right_of_dir(Vec3 d) { return Vec3(d.z, 0.0f, -d.x); }

// Drops repeated points, so every segment has a direction.
std::vector<Vec3> clean(const std::vector<Vec3>& pts) {
  std::vector<Vec3> out;
  for (Vec3 p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    if (out.empty() || glm::length(flat(p - out.back())) > 0.01f) out.push_back(p);
  }
  return out;
}

float polyline_length(const std::vector<Vec3>& pts) {
  float len = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) len += glm::length(pts[i] - pts[i - 1]);
  return len;
}

// Cuts `from_start` off the start of a polyline and `from_end` off its end.
std::vector<Vec3> trim(const std::vector<Vec3>& pts, float from_start, float from_end) {
  float total = polyline_length(pts);
  float a = from_start, b = total - from_end;
  std::vector<Vec3> out;
  if (b - a < 1.0f) return out;
  float run = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    float seg = glm::length(pts[i] - pts[i - 1]);
    float s0 = run, s1 = run + seg;
    if (out.empty() && a <= s1) out.push_back(glm::mix(pts[i - 1], pts[i], (a - s0) / seg));
    if (!out.empty()) {
      if (b <= s1) {
        out.push_back(glm::mix(pts[i - 1], pts[i], (b - s0) / seg));
        break;
      }
      out.push_back(pts[i]);
    }
    run = s1;
  }
  return clean(out);
}

// The polyline moved sideways by `offset` (positive: to the right of its direction).
std::vector<Vec3> offset_line(const std::vector<Vec3>& pts, float offset) {
  std::vector<Vec3> out(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vec3 d_in = i > 0 ? glm::normalize(flat(pts[i] - pts[i - 1])) : Vec3(0);
    Vec3 d_out = i + 1 < pts.size() ? glm::normalize(flat(pts[i + 1] - pts[i])) : Vec3(0);
    Vec3 r_in = right_of_dir(d_in), r_out = right_of_dir(d_out);
    Vec3 n = i == 0 ? r_out : (i + 1 == pts.size() ? r_in : r_in + r_out);
    float len = glm::length(n);
    n = len > 1e-4f ? n / len : (i == 0 ? r_out : r_in);
    // Keep the lane width through bends (mitre), but not without limit on sharp ones.
    float scale = i == 0 || i + 1 == pts.size() ? 1.0f : 1.0f / std::max(0.5f, glm::dot(n, r_in));
    out[i] = pts[i] + n * (offset * scale);
  }
  return out;
}

// Sideways offset of lane k (0 = kerbside, the rightmost) from the centreline.
float lane_offset(int k, int this_side, int other_side, float width) {
  float from_centre = static_cast<float>(this_side - 1 - k) + 0.5f;
  return other_side > 0 ? from_centre * width : (from_centre - this_side * 0.5f) * width;
}

// Two vehicles on paths that come closer than this (centre to centre) could touch: two widths,
// and the corners a long vehicle swings out on a curve.
constexpr float conflict_distance = 3.2f;
// A junction of this many approaches, each this many lanes wide, gets traffic lights.
constexpr int signal_min_approaches = 3;
constexpr std::size_t signal_min_lanes = 2;

float point_segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(a + ab * t - p);
}

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float segment_distance(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
  float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
  if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return 0.0f;
  return std::min({point_segment_distance(a, c, d), point_segment_distance(b, c, d),
                   point_segment_distance(c, a, b), point_segment_distance(d, a, b)});
}

bool boxes_apart(Vec2 a_min, Vec2 a_max, Vec2 b_min, Vec2 b_max, float gap) {
  return a_min.x - b_max.x >= gap || b_min.x - a_max.x >= gap || a_min.y - b_max.y >= gap ||
         b_min.y - a_max.y >= gap;
}

// Whether two paths on the ground come closer than `limit` anywhere. Segment pairs whose
// boxes lie that far apart cannot, so only the pairs near each other are measured.
bool polylines_within(std::span<const Vec3> p, std::span<const Vec3> q, float limit) {
  for (std::size_t i = 1; i < p.size(); ++i) {
    const Vec2 a(p[i - 1].x, p[i - 1].z), b(p[i].x, p[i].z);
    const Vec2 a_min = glm::min(a, b), a_max = glm::max(a, b);
    for (std::size_t k = 1; k < q.size(); ++k) {
      const Vec2 c(q[k - 1].x, q[k - 1].z), d(q[k].x, q[k].z);
      if (boxes_apart(a_min, a_max, glm::min(c, d), glm::max(c, d), limit)) continue;
      if (segment_distance(a, b, c, d) < limit) return true;
    }
  }
  return false;
}

}  // namespace

int LaneNetwork::add_lane(Lane lane, const std::vector<Vec3>& pts) {
  lane.first_point = static_cast<int>(points_.size());
  lane.point_count = static_cast<int>(pts.size());
  float run = 0.0f;
  lane.box_min = Vec2(pts[0].x, pts[0].z);
  lane.box_max = lane.box_min;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) run += glm::length(pts[i] - pts[i - 1]);
    points_.push_back(pts[i]);
    running_.push_back(run);
    Vec3 d = i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1];
    directions_.push_back(glm::normalize(d));
    lane.box_min = glm::min(lane.box_min, Vec2(pts[i].x, pts[i].z));
    lane.box_max = glm::max(lane.box_max, Vec2(pts[i].x, pts[i].z));
  }
  lane.length = run;
  lanes_.push_back(lane);
  return static_cast<int>(lanes_.size()) - 1;
}

LaneNetwork LaneNetwork::build(const TrafficMap& map) {
  LaneNetwork net;
  net.road_count_ = static_cast<int>(map.roads.size());
  for (const TrafficJunction& j : map.junctions) net.junctions_.push_back({j.position, 0});
  Ends ends = net.add_road_lanes(map);
  std::vector<std::vector<int>> next(net.lanes_.size());
  net.add_connectors(ends, next);
  net.link_successors(next);
  net.find_conflicts();
  net.find_crowded_lanes();
  net.plan_signals(ends);
  return net;
}

// Roads stop short of a junction by the half width of the widest road meeting there.
std::vector<float> LaneNetwork::junction_radii(const TrafficMap& map) const {
  std::vector<float> radius(junctions_.size(), 0.0f);
  for (const TrafficRoad& r : map.roads) {
    float half = (std::clamp(r.lanes_forward, 0, max_lanes_per_side) +
                  std::clamp(r.lanes_backward, 0, max_lanes_per_side)) * r.lane_width * 0.5f;
    for (int j : {r.from, r.to})
      if (j >= 0 && j < junction_count()) radius[j] = std::max(radius[j], half + junction_margin);
  }
  return radius;
}

LaneNetwork::Ends LaneNetwork::add_road_lanes(const TrafficMap& map) {
  const std::vector<float> radius = junction_radii(map);
  auto valid_junction = [&](int j) { return j >= 0 && j < junction_count() ? j : -1; };
  Ends ends{std::vector<std::vector<Approach>>(junctions_.size()), std::vector<std::vector<Approach>>(junctions_.size())};
  for (int ri = 0; ri < road_count_; ++ri) {
    const TrafficRoad& r = map.roads[ri];
    if (!(r.lane_width > 0.5f) || !(r.speed_limit > 0.0f)) continue;
    int from = valid_junction(r.from), to = valid_junction(r.to);
    std::vector<Vec3> centre = trim(clean(r.points), from >= 0 ? radius[from] : 0.0f,
                                    to >= 0 ? radius[to] : 0.0f);
    if (centre.size() < 2) continue;
    std::vector<Vec3> reversed(centre.rbegin(), centre.rend());
    int f = std::clamp(r.lanes_forward, 0, max_lanes_per_side);
    int b = std::clamp(r.lanes_backward, 0, max_lanes_per_side);
    for (int side = 0; side < 2; ++side) {
      bool backward = side == 1;
      int count = backward ? b : f, other = backward ? f : b;
      int end = backward ? from : to, start = backward ? to : from;
      Approach approach{ri, backward, {}};
      for (int k = 0; k < count; ++k) {
        Lane lane;
        lane.speed_limit = r.speed_limit;
        lane.width = r.lane_width;
        lane.road = ri;
        lane.road_lane = backward ? f + k : k;
        lane.approach = ri * 2 + side;
        lane.end_junction = end;
        lane.outer = approach.lanes.empty() ? -1 : approach.lanes.back();
        approach.lanes.push_back(add_lane(lane, offset_line(backward ? reversed : centre,
                                                           lane_offset(k, count, other, r.lane_width))));
        if (lane.outer >= 0) lanes_[lane.outer].inner = approach.lanes.back();
      }
      if (count == 0) continue;
      if (end >= 0) ends.incoming[end].push_back(approach);
      if (start >= 0) ends.outgoing[start].push_back(approach);
    }
  }
  return ends;
}

Vec3 LaneNetwork::end_dir(int lane) const {
  const Lane& l = this->lane(lane);
  return glm::normalize(flat(directions_[l.first_point + l.point_count - 2]));
}

Vec3 LaneNetwork::start_dir(int lane) const { return glm::normalize(flat(directions_[this->lane(lane).first_point])); }

void LaneNetwork::add_connector(int j, int from_lane, int to_lane, int turn, std::vector<std::vector<int>>& next) {
  Vec3 p0 = points(from_lane).back(), p3 = points(to_lane).front();
  Vec3 d0 = end_dir(from_lane), d3 = start_dir(to_lane);
  float c = std::max(3.0f, 0.45f * glm::length(p3 - p0));
  Vec3 p1 = p0 + d0 * c, p2 = p3 - d3 * c;
  std::vector<Vec3> pts;
  for (int i = 0; i <= connector_segments; ++i) {
    float t = static_cast<float>(i) / connector_segments, u = 1.0f - t;
    pts.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
  }
  pts = clean(pts);
  if (pts.size() < 2) return;
  Lane lane;
  const Lane& from = this->lane(from_lane);
  lane.speed_limit = std::min(from.speed_limit, this->lane(to_lane).speed_limit);
  lane.width = from.width;
  lane.junction = j;
  lane.from_lane = from_lane;
  lane.turn = turn;
  int id = add_lane(lane, pts);
  next.push_back({to_lane});
  next[from_lane].push_back(id);
}

// Each incoming lane may go straight on from any lane, turn right from the kerbside lane and
// left from the innermost; a road with no other way out turns back.
void LaneNetwork::add_connectors(const Ends& ends, std::vector<std::vector<int>>& next) {
  for (int j = 0; j < junction_count(); ++j)
    for (const Approach& in : ends.incoming[j]) {
      if (add_turns(j, in, ends.outgoing[j], next)) add_outer_turns(j, in, ends.outgoing[j], next);
      else add_turn_back(j, in, ends.outgoing[j], next);
    }
}

// The turns onto every other road; false when there is none.
bool LaneNetwork::add_turns(int j, const Approach& in, const std::vector<Approach>& outgoing,
                            std::vector<std::vector<int>>& next) {
  const Vec3 din = end_dir(in.lanes.front());
  const int n = static_cast<int>(in.lanes.size());
  bool connected = false;
  for (const Approach& out : outgoing) {
    if (out.road == in.road) continue;
    Vec3 dout = start_dir(out.lanes.front());
    int m = static_cast<int>(out.lanes.size());
    float side = glm::dot(dout, right_of_dir(din)), ahead = glm::dot(dout, din);
    int turn = ahead > 0.5f ? 0 : (side > 0.0f ? 1 : -1);
    for (int k = 0; k < n; ++k) {
      int target = -1;
      if (turn == 0) target = std::min(k, m - 1);
      else if (turn == 1 && k == 0) target = 0;
      else if (turn == -1 && k == n - 1) target = m - 1;
      if (target < 0) continue;
      add_connector(j, in.lanes[k], out.lanes[target], turn, next);
      connected = true;
    }
  }
  return connected;
}

void LaneNetwork::add_turn_back(int j, const Approach& in, const std::vector<Approach>& outgoing,
                                std::vector<std::vector<int>>& next) {
  for (const Approach& out : outgoing)
    if (out.road == in.road && out.backward != in.backward) add_connector(j, in.lanes.back(), out.lanes.back(), 2, next);
}

// A lane the turns left without a way on (the inner lane where the only way is a right turn)
// follows the kerbside lane's turns one lane further out.
void LaneNetwork::add_outer_turns(int j, const Approach& in, const std::vector<Approach>& outgoing,
                                  std::vector<std::vector<int>>& next) {
  const Vec3 din = end_dir(in.lanes.front());
  for (std::size_t k = 0; k < in.lanes.size(); ++k) {
    if (!next[in.lanes[k]].empty()) continue;
    for (const Approach& out : outgoing) {
      if (out.road == in.road) continue;
      float side = glm::dot(start_dir(out.lanes.front()), right_of_dir(din));
      add_connector(j, in.lanes[k], out.lanes[std::min(k, out.lanes.size() - 1)], side > 0 ? 1 : -1, next);
    }
  }
}

void LaneNetwork::link_successors(const std::vector<std::vector<int>>& next) {
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    lanes_[i].first_next = static_cast<int>(successors_.size());
    lanes_[i].next_count = static_cast<int>(next[i].size());
    successors_.insert(successors_.end(), next[i].begin(), next[i].end());
  }
}

void LaneNetwork::find_conflicts() {
  std::vector<std::vector<int>> by_junction(junctions_.size());
  for (int i = 0; i < lane_count(); ++i)
    if (lanes_[i].is_connector()) by_junction[lanes_[i].junction].push_back(i);
  std::vector<char> near;
  for (const std::vector<int>& group : by_junction) {
    // Nearness is symmetric: each pair is measured once.
    const std::size_t n = group.size();
    near.assign(n * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const Lane& la = lanes_[group[i]];
      for (std::size_t k = i + 1; k < n; ++k) {
        const Lane& lb = lanes_[group[k]];
        // Paths out of the same lane part from one start: vehicles on them follow each other
        // there (TrafficSim::gap_ahead) until they have parted.
        if (la.from_lane == lb.from_lane ||
            boxes_apart(la.box_min, la.box_max, lb.box_min, lb.box_max, conflict_distance) ||
            !polylines_within(points(group[i]), points(group[k]), conflict_distance))
          continue;
        near[i * n + k] = near[k * n + i] = 1;
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      Lane& la = lanes_[group[i]];
      la.first_conflict = static_cast<int>(conflicts_.size());
      for (std::size_t k = 0; k < n; ++k)
        if (near[i * n + k]) conflicts_.push_back(group[k]);
      la.conflict_count = static_cast<int>(conflicts_.size()) - la.first_conflict;
    }
  }
}

void LaneNetwork::find_crowded_lanes() {
  // No vehicle's box reaches farther than 3 m from its centre.
  constexpr float reach = 6.0f;
  std::vector<Vec3> middle;
  for (int a = 0; a < lane_count(); ++a) {
    Lane& la = lanes_[a];
    if (la.is_connector()) continue;
    // The lane less its end zones, cut at the points running lane_end_zone in from each end.
    middle.clear();
    const float from = lane_end_zone, to = la.length - lane_end_zone;
    if (to <= from) continue;
    std::span<const Vec3> pts = points(a);
    std::span<const float> run = running(a);
    int seg = 0;
    Vec3 dir;
    middle.push_back(point_at(a, from, seg, dir));
    for (std::size_t k = 0; k < pts.size(); ++k)
      if (run[k] > from && run[k] < to) middle.push_back(pts[k]);
    middle.push_back(point_at(a, to, seg, dir));
    for (int b = 0; b < lane_count() && !la.crowded; ++b) {
      const Lane& lb = lanes_[b];
      if (lb.road >= 0 && lb.road == la.road) continue;  // its own road's lanes run beside it
      la.crowded = !boxes_apart(la.box_min, la.box_max, lb.box_min, lb.box_max, reach) &&
                   polylines_within(middle, points(b), reach);
    }
  }
}

// Junctions where wide roads meet get lights: the approaches along one direction share a
// phase, the ones across it the next.
void LaneNetwork::plan_signals(const Ends& ends) {
  for (int j = 0; j < junction_count(); ++j) {
    const std::vector<Approach>& in = ends.incoming[j];
    bool wide = std::all_of(in.begin(), in.end(), [](const Approach& a) { return a.lanes.size() >= signal_min_lanes; });
    if (static_cast<int>(in.size()) < signal_min_approaches || !wide) continue;
    const Vec3 first = end_dir(in.front().lanes.front());
    for (const Approach& a : in) {
      int group = std::abs(glm::dot(end_dir(a.lanes.front()), first)) > 0.7f ? 0 : 1;
      junctions_[j].phases = std::max(junctions_[j].phases, group + 1);
      for (int l : a.lanes) lanes_[l].signal_group = group;
    }
  }
}

std::vector<int> LaneNetwork::road_lanes(int road, int road_lane) const {
  std::vector<int> out;
  for (int i = 0; i < lane_count(); ++i) {
    const Lane& l = lanes_[i];
    if (l.is_connector() || (road >= 0 && l.road != road)) continue;
    if (road_lane >= 0 && l.road_lane != road_lane) continue;
    out.push_back(i);
  }
  return out;
}

}  // namespace bl::traffic
