#include "packages/traffic/traffic_sim.h"

#include <algorithm>
#include <cmath>

namespace bl::traffic {
namespace {

constexpr float no_gap = 1e9f;
constexpr float reserve_distance = 10.0f;  // a vehicle asks for the junction this far ahead
constexpr float stop_line = 0.5f;          // and waits this far before the lane's end
constexpr float car_half_width = 1.0f;
constexpr double last_owner_pause = 2.0;   // s an approach that held on too long must wait

Vec3 flat_dir(Vec3 d) {
  Vec3 f(d.x, 0.0f, d.z);
  float len = glm::length(f);
  return len > 1e-5f ? f / len : Vec3(0, 0, 1);
}

}  // namespace

TrafficSim::TrafficSim(const LaneNetwork& network, std::uint32_t seed)
    : net_(&network), rng_(seed ? seed : 0x9e3779b9u) {
  auto j = static_cast<std::size_t>(network.junction_count());
  junction_count_.assign(j, 0);
  junction_owner_.assign(j, -1);
  junction_last_owner_.assign(j, -1);
  junction_since_.assign(j, 0.0);
  junction_released_.assign(j, -1e9);
}

std::uint32_t TrafficSim::next_random() {
  // xorshift32: cheap, and the same sequence for the same seed.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return rng_;
}

int TrafficSim::pick_next(int lane) {
  auto next = net_->next(lane);
  if (next.empty()) return -1;
  return next[next_random() % next.size()];
}

void TrafficSim::sort_order() {
  // Insertion sort: between two calls vehicles barely change places, so this is linear.
  for (std::size_t a = 1; a < order_.size(); ++a) {
    int v = order_[a];
    std::size_t b = a;
    while (b > 0) {
      int u = order_[b - 1];
      if (lane_[u] < lane_[v] || (lane_[u] == lane_[v] && s_[u] <= s_[v])) break;
      order_[b] = u;
      --b;
    }
    order_[b] = v;
  }
  order_lane_.resize(order_.size());
  for (std::size_t a = 0; a < order_.size(); ++a) order_lane_[a] = lane_[order_[a]];
}

int TrafficSim::lower_bound_lane(int lane) const {
  return static_cast<int>(std::lower_bound(order_lane_.begin(), order_lane_.end(), lane) -
                          order_lane_.begin());
}

void TrafficSim::place(int i, int lane, float s) {
  lane_[i] = lane;
  s_[i] = s;
  next_lane_[i] = pick_next(lane);
  segment_[i] = 0;
  reserved_[i] = -1;
  from_approach_[i] = -1;
  teleported_[i] = 1;
  v_[i] = 0.5f * net_->lane(lane).speed_limit * eagerness_[i];
  pos_[i] = net_->point_at(lane, s, segment_[i], dir_[i]);
}

bool TrafficSim::find_spot(int road, int road_lane, float half_length,
                           std::span<const Monitor> monitors, float min_distance,
                           float max_distance, int ignore, int& out_lane, float& out_s) {
  sort_order();
  std::vector<int> candidates = net_->road_lanes(road, road_lane);
  bool ring = !monitors.empty() && road < 0;
  if (ring) {
    std::erase_if(candidates, [&](int l) {
      const Lane& lane = net_->lane(l);
      for (const Monitor& m : monitors) {
        Vec2 p(m.position.x, m.position.z);
        float near = glm::length(glm::clamp(p, lane.box_min, lane.box_max) - p);
        float far = glm::length(glm::max(glm::abs(lane.box_min - p), glm::abs(lane.box_max - p)));
        if (near <= max_distance && far >= min_distance) return false;
      }
      return true;
    });
  }
  if (candidates.empty()) return false;

  float clearance = params_.spawn_clearance;
  auto spot_ok = [&](int lane, float s) {
    int seg = 0;
    Vec3 dir;
    Vec3 p = net_->point_at(lane, s, seg, dir);
    bool near_one = !ring;
    for (const Monitor& m : monitors) {
      float d = glm::length(Vec3(p.x - m.position.x, 0.0f, p.z - m.position.z));
      if (d < m.half_length + half_length + clearance) return false;
      if (ring && d < min_distance) return false;
      if (d <= max_distance) near_one = true;
    }
    return near_one;
  };

  std::size_t start = next_random() % candidates.size();
  std::vector<Vec2> open;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    int lane = candidates[(start + c) % candidates.size()];
    float len = net_->lane(lane).length;
    float lo = clearance + half_length, hi = len - clearance - half_length;
    if (hi < lo) continue;
    // Free stretches of the lane between the vehicles already on it.
    open.clear();
    float cursor = lo;
    for (int p = lower_bound_lane(lane); p < count() && order_lane_[p] == lane; ++p) {
      int k = order_[p];
      if (k == ignore) continue;
      float block_lo = s_[k] - half_len_[k] - half_length - clearance;
      float block_hi = s_[k] + half_len_[k] + half_length + clearance;
      if (block_lo > cursor) open.emplace_back(cursor, std::min(block_lo, hi));
      cursor = std::max(cursor, block_hi);
      if (cursor >= hi) break;
    }
    if (cursor < hi) open.emplace_back(cursor, hi);
    std::erase_if(open, [](Vec2 f) { return f.y < f.x; });
    for (int attempt = 0; attempt < 6 && !open.empty(); ++attempt) {
      Vec2 f = open[next_random() % open.size()];
      float s = f.x + (f.y - f.x) * random01();
      if (spot_ok(lane, s)) {
        out_lane = lane;
        out_s = s;
        return true;
      }
    }
  }
  return false;
}

int TrafficSim::spawn(int road, int road_lane, float half_length, std::span<const Monitor> monitors,
                      float min_distance, float max_distance) {
  int lane = -1;
  float s = 0.0f;
  if (!find_spot(road, road_lane, half_length, monitors, min_distance, max_distance, -1, lane, s))
    return -1;
  int i = count();
  lane_.push_back(lane);
  next_lane_.push_back(-1);
  segment_.push_back(0);
  reserved_.push_back(-1);
  from_approach_.push_back(-1);
  s_.push_back(s);
  v_.push_back(0.0f);
  half_len_.push_back(half_length);
  eagerness_.push_back(0.8f + 0.25f * random01());
  pos_.emplace_back(0.0f);
  dir_.emplace_back(0.0f, 0.0f, 1.0f);
  teleported_.push_back(1);
  order_.push_back(i);
  place(i, lane, s);
  sort_order();
  return i;
}

int TrafficSim::remove(int index) {
  int last = count() - 1;
  std::erase(order_, index);
  for (int& o : order_)
    if (o == last) o = index;
  auto move_last = [&](auto& v) {
    v[index] = v[last];
    v.pop_back();
  };
  move_last(lane_);
  move_last(next_lane_);
  move_last(segment_);
  move_last(reserved_);
  move_last(from_approach_);
  move_last(s_);
  move_last(v_);
  move_last(half_len_);
  move_last(eagerness_);
  move_last(pos_);
  move_last(dir_);
  move_last(teleported_);
  sort_order();
  return index == last ? -1 : index;
}

int TrafficSim::recycle(std::span<const Monitor> monitors, float distance, float min_distance,
                        float max_distance, int budget) {
  if (monitors.empty() || count() == 0) return 0;
  int moved = 0;
  for (int n = 0; n < std::min(budget, count()); ++n) {
    int i = recycle_cursor_++ % count();
    bool far = true;
    for (const Monitor& m : monitors) {
      Vec3 d = pos_[i] - m.position;
      if (d.x * d.x + d.z * d.z <= distance * distance) far = false;
    }
    // A vehicle at the end of a lane that leads nowhere has nowhere to go but elsewhere.
    bool stuck = next_lane_[i] < 0 && net_->lane(lane_[i]).length - s_[i] < half_len_[i] + 2.0f;
    if (!far && !stuck) continue;
    int lane = -1;
    float s = 0.0f;
    if (!find_spot(-1, -1, half_len_[i], monitors, min_distance, max_distance, i, lane, s)) continue;
    place(i, lane, s);
    ++moved;
  }
  sort_order();
  return moved;
}

void TrafficSim::update_junctions() {
  std::fill(junction_count_.begin(), junction_count_.end(), 0);
  for (int i = 0; i < count(); ++i) {
    int j = reserved_[i];
    if (j < 0) continue;
    ++junction_count_[j];
    junction_owner_[j] = from_approach_[i];
  }
  for (std::size_t j = 0; j < junction_count_.size(); ++j) {
    if (junction_count_[j] > 0 || junction_owner_[j] < 0) continue;
    // Released. An approach that kept it past the hold time lets the others go first.
    junction_last_owner_[j] =
        time_ - junction_since_[j] >= params_.junction_hold ? junction_owner_[j] : -1;
    junction_owner_[j] = -1;
    junction_released_[j] = time_;
  }
}

float TrafficSim::gap_ahead(int p, float& leader_speed) const {
  int i = order_[p];
  int lane = order_lane_[p];
  float to_end = net_->lane(lane).length - s_[i] - half_len_[i];
  leader_speed = 0.0f;
  if (p + 1 < count() && order_lane_[p + 1] == lane) {
    int k = order_[p + 1];
    leader_speed = v_[k];
    // The leader may have moved on to the next lane in this very update.
    float lead_s = lane_[k] == lane ? s_[k] : net_->lane(lane).length + s_[k];
    return lead_s - half_len_[k] - s_[i] - half_len_[i];
  }
  float dist = to_end;
  int cur = next_lane_[i];
  for (int depth = 0; depth < 3 && cur >= 0; ++depth) {
    int q = lower_bound_lane(cur);
    if (q < count() && order_lane_[q] == cur) {
      int k = order_[q];
      leader_speed = v_[k];
      float lead_s = lane_[k] == cur ? s_[k] : net_->lane(cur).length + s_[k];
      return dist + lead_s - half_len_[k];
    }
    dist += net_->lane(cur).length;
    if (dist > params_.look_ahead) break;
    auto next = net_->next(cur);
    cur = next.size() == 1 ? next[0] : -1;
  }
  return no_gap;
}

float TrafficSim::monitor_gap(int i, std::span<const Monitor> monitors) const {
  float gap = no_gap;
  Vec3 dir = flat_dir(dir_[i]);
  Vec3 right(dir.z, 0.0f, -dir.x);
  for (const Monitor& m : monitors) {
    Vec3 rel(m.position.x - pos_[i].x, 0.0f, m.position.z - pos_[i].z);
    float ahead = glm::dot(rel, dir);
    if (ahead <= 0.0f || ahead > params_.look_ahead) continue;
    Vec3 mf = flat_dir(m.forward);
    Vec3 mr(mf.z, 0.0f, -mf.x);
    // The monitor's box, measured across and along this vehicle's path.
    float across = std::abs(glm::dot(mf, right)) * m.half_length + std::abs(glm::dot(mr, right)) * m.half_width;
    float along = std::abs(glm::dot(mf, dir)) * m.half_length + std::abs(glm::dot(mr, dir)) * m.half_width;
    if (std::abs(glm::dot(rel, right)) - across > car_half_width + 0.4f) continue;
    gap = std::min(gap, ahead - along - half_len_[i]);
  }
  return gap;
}

void TrafficSim::step(float dt, std::span<const Monitor> monitors) {
  if (dt <= 0.0f) return;
  time_ += dt;
  sort_order();
  update_junctions();
  const DrivingParams& P = params_;
  const float sqrt_ab = std::sqrt(P.max_accel * P.comfort_brake);

  // Front to back, so a vehicle sees where its leader has already moved this update.
  for (int p = count() - 1; p >= 0; --p) {
    int i = order_[p];
    int lane_id = lane_[i];
    const Lane& lane = net_->lane(lane_id);
    float to_end = lane.length - s_[i];
    float v = v_[i];

    float leader_speed = 0.0f;
    float gap = gap_ahead(p, leader_speed);
    float mgap = monitor_gap(i, monitors);
    if (mgap < gap) {
      gap = mgap;
      leader_speed = 0.0f;
    }

    float v0 = lane.speed_limit * eagerness_[i];
    int next = next_lane_[i];
    if (lane.is_connector()) {
      v0 = std::min(v0, P.junction_speed);
    } else if (next < 0) {
      gap = std::min(gap, to_end - half_len_[i] - stop_line);  // the lane ends here
    } else if (lane.end_junction >= 0) {
      v0 = std::min(v0, std::sqrt(P.junction_speed * P.junction_speed +
                                  2.0f * P.comfort_brake * std::max(0.0f, to_end)));
      int j = lane.end_junction;
      if (reserved_[i] != j && to_end - half_len_[i] < reserve_distance) {
        int owner = junction_owner_[j];
        bool idle = junction_count_[j] == 0 &&
                    !(junction_last_owner_[j] == lane.approach &&
                      time_ - junction_released_[j] < last_owner_pause);
        bool same_flow = junction_count_[j] > 0 && owner == lane.approach &&
                         time_ - junction_since_[j] < P.junction_hold;
        if (idle || same_flow) {
          if (junction_count_[j] == 0) junction_since_[j] = time_;
          reserved_[i] = j;
          from_approach_[i] = lane.approach;
          junction_owner_[j] = lane.approach;
          ++junction_count_[j];
        } else {
          gap = std::min(gap, to_end - half_len_[i] - stop_line);
        }
      }
    }

    // Intelligent-driver acceleration toward the wanted speed, braking for the gap ahead.
    float free_term = v / std::max(v0, 0.1f);
    free_term *= free_term;
    float acc = P.max_accel * (1.0f - free_term * free_term);
    if (gap < no_gap) {
      float wanted = P.standstill_gap + std::max(0.0f, v * P.headway + v * (v - leader_speed) / (2.0f * sqrt_ab));
      float r = wanted / std::max(gap, 0.1f);
      acc -= P.max_accel * r * r;
    }
    // Slow down in time for a junction, and through it.
    if (v > P.junction_speed && (lane.is_connector() || (next >= 0 && lane.end_junction >= 0))) {
      float room = lane.is_connector() ? 0.0f : std::max(0.0f, to_end - half_len_[i]);
      float need = (v * v - P.junction_speed * P.junction_speed) / (2.0f * std::max(room, v * dt));
      if (need > 0.5f * P.comfort_brake) acc = std::min(acc, -need);
    }
    acc = std::clamp(acc, -P.max_brake, P.max_accel);
    float nv = std::max(0.0f, v + acc * dt);
    float ds = nv * dt;
    if (ds > gap - P.min_gap) {  // never closer than the minimum gap, whatever the rule says
      ds = std::max(0.0f, gap - P.min_gap);
      nv = std::min(nv, ds / dt);
    }
    v_[i] = nv;

    float s = s_[i] + ds;
    while (s > net_->lane(lane_id).length) {
      if (next < 0) {
        s = net_->lane(lane_id).length;
        v_[i] = 0.0f;
        break;
      }
      s -= net_->lane(lane_id).length;
      if (net_->lane(lane_id).is_connector()) {
        reserved_[i] = -1;
      } else if (net_->lane(next).is_connector() && reserved_[i] < 0) {
        reserved_[i] = net_->lane(next).junction;  // crossed without asking: still hold it
        from_approach_[i] = net_->lane(lane_id).approach;
      }
      lane_id = next;
      next = pick_next(lane_id);
      segment_[i] = 0;
    }
    lane_[i] = lane_id;
    next_lane_[i] = next;
    s_[i] = s;
    pos_[i] = net_->point_at(lane_id, s, segment_[i], dir_[i]);
  }
}

}  // namespace bl::traffic
