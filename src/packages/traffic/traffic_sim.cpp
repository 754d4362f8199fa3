#include "packages/traffic/traffic_sim.h"

#include <algorithm>
#include <cmath>

namespace bl::traffic {
namespace {

constexpr float no_gap = 1e9f;
constexpr float reserve_distance = 12.0f;  // a vehicle asks for its junction path this far ahead
constexpr float stop_line = 0.5f;          // and waits this far before the lane's end
constexpr float box_margin = 0.15f;        // boxes never come closer than this
constexpr float path_margin = 0.3f;        // kept sideways from the bus when passing it
constexpr float touch_distance = 1.0f;     // the bus this near a standing vehicle holds it up
constexpr float pull_out_room = 8.0f;      // m more kept behind the bus, to steer round it from standing
// A vehicle standing for the bus that has come this near backs off to this gap, where it can:
// room for the bus to swing round a turn, or to back off itself.
constexpr float yield_room = 4.0f;
constexpr float yield_speed = 1.0f;        // m/s, backing off
constexpr float restart_room = 5.0f;       // m the bus must move off before a vehicle standing for it moves up
constexpr float lane_end_zone = 10.0f;     // m at a lane's ends where junction paths meet it
constexpr float lane_change_slope = 0.3f;  // m sideways per metre ahead while changing lane
constexpr float give_way_time = 3.0f;      // s: a straight-on vehicle this near has the right of way
constexpr float indicate_distance = 30.0f; // m before a turn the indicator goes on
constexpr float junction_offset = 7.3f;    // s between the cycles of neighbouring lights
constexpr float camera_behind = 25.0f;     // m behind a monitor's centre a camera following it reaches

Vec3 right_of_dir(Vec3 d) { return Vec3(d.z, 0.0f, -d.x); }

}  // namespace

struct TrafficSim::Hold {
  float gap = no_gap;
  float bus_gap = no_gap;     // along its path to the bus
  float leader_speed = 0.0f;
  bool blocked = false;       // held up by something that does not go by itself
};

struct TrafficSim::Move {
  int lane = -1, next = -1, segment = 0, reserved = -1;
  float s = 0.0f, shift = 0.0f;
  Vec3 pos{0, 0, 0}, dir{0, 0, 1};
};

TrafficSim::TrafficSim(const LaneNetwork& network, std::uint32_t seed)
    : net_(&network), rng_(seed ? seed : 0x9e3779b9u) {}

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
      if (v_.lane[u] < v_.lane[v] || (v_.lane[u] == v_.lane[v] && v_.s[u] <= v_.s[v])) break;
      order_[b] = u;
      --b;
    }
    order_[b] = v;
  }
  // Where each lane's run starts, so the queries by lane need no search; redone only when a
  // vehicle joined, left or changed lanes, as most updates move none across a lane's end.
  bool same = order_lane_.size() == order_.size() && !lane_start_.empty();
  order_lane_.resize(order_.size());
  for (std::size_t a = 0; a < order_.size(); ++a) {
    const int lane = v_.lane[order_[a]];
    same = same && order_lane_[a] == lane;
    order_lane_[a] = lane;
  }
  if (same) return;
  lane_start_.resize(static_cast<std::size_t>(net_->lane_count()) + 1);
  int l = 0;
  for (int a = 0; a < count(); ++a)
    while (l <= order_lane_[a]) lane_start_[l++] = a;
  while (l <= net_->lane_count()) lane_start_[l++] = count();
}

int TrafficSim::lower_bound_lane(int lane) const { return lane_start_[static_cast<std::size_t>(lane)]; }

int TrafficSim::front_vehicle(int lane) const {
  int p = lower_bound_lane(lane + 1) - 1;
  return p >= 0 && order_lane_[p] == lane ? order_[p] : -1;
}

int TrafficSim::rear_vehicle(int lane) const {
  int p = lower_bound_lane(lane);
  return p < count() && order_lane_[p] == lane ? order_[p] : -1;
}

Light TrafficSim::light(int lane) const {
  const Lane& l = net_->lane(lane);
  if (l.signal_group < 0) return Light::none;
  const float phase = params_.green + params_.amber + params_.all_red;
  const float cycle = phase * static_cast<float>(net_->junction(l.end_junction).phases);
  float t = std::fmod(static_cast<float>(time_) + junction_offset * static_cast<float>(l.end_junction) +
                          cycle - phase * static_cast<float>(l.signal_group),
                      cycle);
  if (t < params_.green) return Light::green;
  return t < params_.green + params_.amber ? Light::amber : Light::red;
}

void TrafficSim::place(int i, int lane, float s) {
  v_.lane[i] = lane;
  v_.s[i] = s;
  v_.next_lane[i] = pick_next(lane);
  v_.segment[i] = 0;
  v_.reserved[i] = -1;
  v_.claim[i] = -1;
  v_.shift[i] = 0.0f;
  v_.waited[i] = 0.0f;
  v_.stuck[i] = 0.0f;
  v_.accel[i] = 0.0f;
  v_.blocked[i] = 0;
  v_.indicator[i] = 0;
  v_.teleported[i] = 1;
  v_.v[i] = 0.5f * net_->lane(lane).speed_limit * v_.eagerness[i];
  v_.pos[i] = net_->point_at(lane, s, v_.segment[i], v_.dir[i]);
}

bool TrafficSim::find_spot(int road, int road_lane, float half_length, std::span<const Monitor> monitors,
                           float min_distance, float max_distance, int ignore, int& out_lane, float& out_s) {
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
    for (const Monitor& m : parked_)
      if (glm::length(ground(p) - ground(m.position)) < m.half_length + half_length + clearance) return false;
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
      float block_lo = v_.s[k] - v_.half_len[k] - half_length - clearance;
      float block_hi = v_.s[k] + v_.half_len[k] + half_length + clearance;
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
                      float min_distance, float max_distance, float half_width) {
  int lane = -1;
  float s = 0.0f;
  sort_order();
  if (!find_spot(road, road_lane, half_length, monitors, min_distance, max_distance, -1, lane, s)) return -1;
  int i = count();
  v_.push_back();
  v_.half_len[i] = half_length;
  v_.half_width[i] = half_width;
  v_.eagerness[i] = 0.8f + 0.25f * random01();  // each its own share of the limit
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
  v_.swap_remove(index);
  sort_order();
  return index == last ? -1 : index;
}

int TrafficSim::recycle(std::span<const Monitor> monitors, float distance, float min_distance, float max_distance,
                        int budget) {
  if (count() == 0) return 0;
  int moved = 0;
  // Sorted once, and again only after a move: in a jam most searches find nothing.
  sort_order();
  auto move_elsewhere = [&](int i) {
    int lane = -1;
    float s = 0.0f;
    if (!find_spot(-1, -1, v_.half_len[i], monitors, min_distance, max_distance, i, lane, s)) return;
    place(i, lane, s);
    sort_order();
    ++moved;
  };
  // Vehicles that gave up waiting go first, within the same budget of attempts (in a jammed
  // city a free spot is rare, and looking for one is the costly part). One the driver can see
  // stays where it stands until it is out of sight, unless it has stood so long that nothing
  // else will free it: a standoff with the bus neither side can get out of.
  for (int i = 0, tries = 0; i < count() && tries < budget; ++i)
    if (v_.stuck[i] >= params_.give_up_after &&
        (out_of_sight(i, monitors, min_distance) || v_.stuck[i] >= params_.give_up_in_sight_after)) {
      ++tries;
      move_elsewhere(i);
    }
  if (monitors.empty()) return moved;
  for (int n = 0; n < std::min(budget, count()); ++n) {
    int i = recycle_cursor_++ % count();
    bool far = true;
    for (const Monitor& m : monitors) {
      Vec3 d = v_.pos[i] - m.position;
      if (d.x * d.x + d.z * d.z <= distance * distance) far = false;
    }
    // A vehicle at the end of a lane that leads nowhere has nowhere to go but elsewhere.
    bool dead_end = v_.next_lane[i] < 0 && net_->lane(v_.lane[i]).length - v_.s[i] < v_.half_len[i] + 2.0f;
    if (far || (dead_end && out_of_sight(i, monitors, min_distance))) move_elsewhere(i);
  }
  return moved;
}

// Whether no monitor's driver can see the vehicle: it is farther than `sight` from each, or
// behind it, past where a camera following it sits.
bool TrafficSim::out_of_sight(int i, std::span<const Monitor> monitors, float sight) const {
  for (const Monitor& m : monitors) {
    const Vec3 d = v_.pos[i] - m.position;
    if (d.x * d.x + d.z * d.z <= sight * sight &&
        d.x * m.forward.x + d.z * m.forward.z > -(camera_behind + v_.half_len[i]))
      return false;
  }
  return true;
}

// Which junction paths are held, and by whom they are claimed, from the vehicles themselves.
void TrafficSim::count_junction_use() {
  // Only the entries written since the last count can be set: clearing those is enough.
  connector_use_.resize(static_cast<std::size_t>(net_->lane_count()), 0);
  connector_claim_.resize(static_cast<std::size_t>(net_->lane_count()), -1);
  for (int k : connector_touched_) {
    connector_use_[k] = 0;
    connector_claim_[k] = -1;
  }
  connector_touched_.clear();
  for (int i = 0; i < count(); ++i) {
    if (v_.reserved[i] >= 0) hold_connector(v_.reserved[i]);
    if (v_.claim[i] >= 0) claim_connector(v_.claim[i], i);
  }
}

void TrafficSim::hold_connector(int connector) {
  ++connector_use_[connector];
  connector_touched_.push_back(connector);
}

void TrafficSim::claim_connector(int connector, int i) {
  connector_claim_[connector] = i;
  connector_touched_.push_back(connector);
}

void TrafficSim::build_grid() {
  grid_.rebuild(v_.pos);
  // The lanes where a vehicle is still moving across from a lane change, and those beside them.
  lane_changing_.resize(static_cast<std::size_t>(net_->lane_count()), 0);
  for (int l : lane_changing_set_) lane_changing_[l] = 0;
  lane_changing_set_.clear();
  for (int i = 0; i < count(); ++i) {
    if (v_.shift[i] == 0.0f) continue;
    for (int side = -1; side <= 1; ++side)
      if (int l = side == 0 ? v_.lane[i] : net_->beside(v_.lane[i], side); l >= 0) {
        lane_changing_[l] = 1;
        lane_changing_set_.push_back(l);
      }
  }
}

// The room to the vehicle ahead on the way (its lane, the junction paths parting from it, then
// the lanes it will take), and that vehicle (-1 for none).
float TrafficSim::gap_ahead(int p, int& leader) const {
  int i = order_[p];
  int lane = order_lane_[p];
  leader = -1;
  auto lead = [&](int k, int on_lane, float before) {
    leader = k;
    // The leader may have moved on to the next lane in this very update.
    float lead_s = v_.lane[k] == on_lane ? v_.s[k] : net_->lane(on_lane).length + v_.s[k];
    return before + lead_s - v_.half_len[k] - v_.half_len[i];
  };
  if (p + 1 < count() && order_lane_[p + 1] == lane) return lead(order_[p + 1], lane, -v_.s[i]);
  float dist = net_->lane(lane).length - v_.s[i];
  int cur = v_.next_lane[i];
  // Where the junction paths out of this lane part, a vehicle that took another of them is
  // still in the way until it is a car's length in.
  float gap = no_gap;
  if (cur >= 0 && net_->lane(cur).is_connector())
    for (int other : net_->next(lane))
      if (int k = other != cur ? rear_vehicle(other) : -1; k >= 0 && v_.s[k] < 2.0f * v_.half_len[k] + 3.0f)
        gap = std::min(gap, lead(k, other, dist));
  if (gap < no_gap) return gap;
  for (int depth = 0; depth < 3 && cur >= 0; ++depth) {
    if (int k = rear_vehicle(cur); k >= 0) return lead(k, cur, dist);
    dist += net_->lane(cur).length;
    if (dist > params_.look_ahead) break;
    auto next = net_->next(cur);
    cur = next.size() == 1 ? next[0] : -1;
  }
  return no_gap;
}

// How far the vehicle's nose may go along its own path (its lane, then the lanes it will take)
// before it meets a monitor's box. A monitor beside the path, like the bus in the other lane,
// does not stop it.
float TrafficSim::monitor_gap(int i, std::span<const Monitor> monitors) const {
  float gap = no_gap;
  const float margin = v_.half_width[i] + path_margin;
  for (const Monitor& m : monitors) {
    Vec3 rel = m.position - v_.pos[i];
    float reach = params_.look_ahead + m.half_length + v_.half_len[i];
    if (rel.x * rel.x + rel.z * rel.z > reach * reach) continue;
    const Footprint box = m.footprint();
    float travelled = 0.0f, from_s = v_.s[i];
    int lane = v_.lane[i], next = v_.next_lane[i];
    for (int depth = 0; depth < 3 && lane >= 0 && travelled < params_.look_ahead && gap == no_gap; ++depth) {
      std::span<const Vec3> pts = net_->points(lane);
      std::span<const float> run = net_->running(lane);
      for (std::size_t k = 0; k + 1 < pts.size() && travelled < params_.look_ahead; ++k) {
        if (run[k + 1] <= from_s) continue;
        float a_s = std::max(run[k], from_s), seg = run[k + 1] - a_s;
        Vec3 a = glm::mix(pts[k], pts[k + 1], (a_s - run[k]) / std::max(run[k + 1] - run[k], 1e-6f));
        if (auto t = segment_entry(ground(a), ground(pts[k + 1]), box, margin)) {
          gap = std::min(gap, travelled + *t * seg - v_.half_len[i]);
          break;
        }
        travelled += seg;
      }
      lane = next;
      from_s = 0.0f;
      if (lane >= 0) {
        auto after = net_->next(lane);
        next = after.size() == 1 ? after[0] : -1;
      }
    }
  }
  return gap;
}

// How far past its stop line the vehicle's way through the junction reaches: the junction path
// and room for the whole vehicle beyond it.
float TrafficSim::way_through(int i) const {
  const int next = v_.next_lane[i];
  if (next < 0 || !net_->lane(next).is_connector()) return params_.standstill_gap + 3.0f;
  return stop_line + net_->lane(next).length + 2.0f * v_.half_len[i] + params_.standstill_gap;
}

// Whether the vehicle may take a junction path now: its light lets it go, no crossing path is in
// use or claimed by a vehicle that has waited long, the straight-on streams it crosses are not
// about to arrive (turns give way), and there is room to leave the junction on the far side.
bool TrafficSim::may_enter(int i, int connector) const {
  const int from = v_.lane[i];
  const Lane& lane = net_->lane(from);
  const float to_line = lane.length - v_.s[i] - v_.half_len[i] - stop_line;
  switch (light(from)) {
    case Light::red: return false;
    case Light::amber:
      // Go on amber only when too close to stop in comfort.
      if (v_.v[i] * v_.v[i] < 2.0f * params_.comfort_brake * 1.5f * std::max(to_line, 0.0f)) return false;
      break;
    default: break;
  }
  auto claimed_by_other = [&](int c) {
    int w = connector_claim_[c];
    return w >= 0 && w != i && light(v_.lane[w]) != Light::red;
  };
  if (claimed_by_other(connector)) return false;
  const Lane& path = net_->lane(connector);
  for (int k : net_->conflicts(connector)) {
    if (connector_use_[k] > 0 || claimed_by_other(k)) return false;
    const Lane& other = net_->lane(k);
    if (path.turn == 0 || other.turn != 0 || other.from_lane == from || v_.claim[i] == connector) continue;
    int f = front_vehicle(other.from_lane);
    if (f < 0 || v_.next_lane[f] != k || v_.v[f] < 1.0f) continue;
    float their_line = net_->lane(other.from_lane).length - v_.s[f] - v_.half_len[f];
    if (their_line < v_.v[f] * give_way_time + 3.0f) return false;
  }
  int out = net_->next(connector)[0];
  int r = rear_vehicle(out);
  return r < 0 || v_.s[r] - v_.half_len[r] > 2.0f * v_.half_len[i] + params_.standstill_gap;
}

// The stop line the vehicle must keep behind (as a gap from its nose), or no_gap. Takes and
// lets go of the junction paths it holds on the way.
float TrafficSim::junction_gap(int i, float dt, float bus_gap) {
  const int lane_id = v_.lane[i];
  const Lane& lane = net_->lane(lane_id);
  if (lane.is_connector()) return no_gap;
  if (int r = v_.reserved[i]; r >= 0 && lane_id != net_->lane(r).from_lane && v_.s[i] - v_.half_len[i] > 1.0f) {
    --connector_use_[r];  // the whole vehicle has left the junction
    v_.reserved[i] = -1;
  }
  const float to_line = lane.length - v_.s[i] - v_.half_len[i] - stop_line;
  const int next = v_.next_lane[i];
  if (next < 0) return to_line;  // the lane ends here
  if (!net_->lane(next).is_connector() || v_.reserved[i] == next || to_line > reserve_distance) return no_gap;
  // Only the first vehicle of a lane asks: one behind it holding a path would block its leader.
  if (front_vehicle(lane_id) != i) return no_gap;
  auto let_go_claim = [&] {
    if (v_.claim[i] >= 0) connector_claim_[v_.claim[i]] = -1;
    v_.claim[i] = -1;
  };
  // The bus stands on the way through: wait at the line without a claim on the junction, so
  // the paths across still flow. The bus may itself be waiting for a vehicle on one of them,
  // and a claim here would hold that vehicle at its line for as long as the bus stands.
  if (bus_gap < to_line + way_through(i)) {
    let_go_claim();
    return to_line;
  }
  if (may_enter(i, next)) {
    let_go_claim();
    v_.reserved[i] = next;
    v_.waited[i] = 0.0f;
    hold_connector(next);
    return no_gap;
  }
  // Standing at the line: queued vehicles stop a standstill gap short of what they wait for.
  if (v_.v[i] < 0.5f && to_line < params_.standstill_gap + 1.0f) v_.waited[i] += dt;
  if (v_.waited[i] >= params_.claim_after && v_.claim[i] < 0 && connector_claim_[next] < 0) {
    // Waited long enough: the crossing paths let this one go next, unless one of them waits too.
    bool free = true;
    for (int k : net_->conflicts(next)) free = free && connector_claim_[k] < 0;
    if (free) {
      v_.claim[i] = next;
      claim_connector(next, i);
    }
  }
  return to_line;
}

float TrafficSim::acceleration(int i, float v0, float gap, float leader_speed, float dt) const {
  const DrivingParams& P = params_;
  const float v = v_.v[i];
  // Intelligent-driver acceleration toward the wanted speed, braking for the gap ahead.
  float free_term = v / std::max(v0, 0.1f);
  free_term *= free_term;
  float acc = P.max_accel * (1.0f - free_term * free_term);
  if (gap < no_gap) {
    const float sqrt_ab = std::sqrt(P.max_accel * P.comfort_brake);
    float wanted = P.standstill_gap + std::max(0.0f, v * P.headway + v * (v - leader_speed) / (2.0f * sqrt_ab));
    float r = wanted / std::max(gap, 0.1f);
    acc -= P.max_accel * r * r;
  }
  // Slow down in time for a junction, and through it.
  const Lane& lane = net_->lane(v_.lane[i]);
  const int next = v_.next_lane[i];
  if (v > P.junction_speed && (lane.is_connector() || (next >= 0 && lane.end_junction >= 0))) {
    float room = lane.is_connector() ? 0.0f : std::max(0.0f, lane.length - v_.s[i] - v_.half_len[i]);
    float need = (v * v - P.junction_speed * P.junction_speed) / (2.0f * std::max(room, v * dt));
    if (need > 0.5f * P.comfort_brake) acc = std::min(acc, -need);
  }
  return std::clamp(acc, -P.max_brake, P.max_accel);
}

// Where `ds` more metres along its way take the vehicle, lane changes included.
void TrafficSim::advance(int i, float ds, Move& m) {
  m.lane = v_.lane[i];
  m.next = v_.next_lane[i];
  m.segment = v_.segment[i];
  m.reserved = v_.reserved[i];
  m.s = v_.s[i] + ds;
  while (m.s > net_->lane(m.lane).length) {
    if (m.next < 0) {
      m.s = net_->lane(m.lane).length;
      break;
    }
    m.s -= net_->lane(m.lane).length;
    if (net_->lane(m.next).is_connector() && m.reserved != m.next) m.reserved = m.next;  // crossed unasked: hold it
    m.lane = m.next;
    m.next = pick_next(m.lane);
    m.segment = 0;
  }
  // A lane change ends gently: sideways in proportion to the way ahead.
  float side = std::min(std::abs(v_.shift[i]), std::abs(ds) * lane_change_slope);
  m.shift = v_.shift[i] - std::copysign(side, v_.shift[i]);
  if (std::abs(m.shift) < 0.01f) m.shift = 0.0f;
  // Two statements: point_at sets m.dir, which the sideways offset must read afterwards (the
  // operands of one + may be evaluated in either order).
  m.pos = net_->point_at(m.lane, m.s, m.segment, m.dir);
  m.pos += right_of_dir(m.dir) * m.shift;
}

// Whether the move would take the vehicle's box deeper into the bus's or another vehicle's.
// Moving away from a box it already touches (the bus driving into its back) is allowed.
bool TrafficSim::collides(int i, const Move& m, std::span<const Monitor> monitors) const {
  const float hl = v_.half_len[i] + 0.5f * box_margin, hw = v_.half_width[i] + 0.5f * box_margin;
  // Most moves have nothing within reach: the boxes are made only for one that has.
  Footprint now, then;
  bool boxed = false;
  auto worse = [&](const Footprint& other) {
    if (!boxed) {
      now = footprint_of(v_.pos[i], v_.dir[i], hl, hw);
      then = footprint_of(m.pos, m.dir, hl, hw);
      boxed = true;
    }
    float depth = overlap_depth(then, other);
    return depth > 0.0f && depth >= overlap_depth(now, other) - 1e-4f;
  };
  for (const Monitor& mon : monitors) {
    Vec3 d = mon.position - m.pos;
    float reach = mon.half_length + mon.half_width + hl + hw;
    if (d.x * d.x + d.z * d.z < reach * reach && worse(mon.footprint())) return true;
  }
  // In the middle of a road lane, with nobody changing lanes beside it, following keeps the
  // vehicle clear of the one ahead and the lanes beside are a lane's width away.
  const Lane& lane = net_->lane(m.lane);
  if (!lane.is_connector() && m.shift == 0.0f && m.s > lane_end_zone && lane.length - m.s > lane_end_zone &&
      !lane_changing_[static_cast<std::size_t>(m.lane)])
    return false;
  return grid_.any_near(m.pos, [&](int k) {
    if (k == i) return false;
    Vec3 d = v_.pos[k] - m.pos;
    float reach = v_.half_len[k] + v_.half_width[k] + hl + hw + box_margin;
    if (d.x * d.x + d.z * d.z > reach * reach) return false;
    const float ohl = v_.half_len[k] + 0.5f * box_margin, ohw = v_.half_width[k] + 0.5f * box_margin;
    return worse(footprint_of(v_.pos[k], v_.dir[k], ohl, ohw));
  });
}

// A standing vehicle the bus is pressed against (or all but) is held up by it, whatever it
// waits for itself.
bool TrafficSim::touches_monitor(int i, std::span<const Monitor> monitors) const {
  const Footprint near = footprint_of(v_.pos[i], v_.dir[i], v_.half_len[i] + touch_distance, v_.half_width[i] + touch_distance);
  for (const Monitor& m : monitors) {
    Vec3 d = m.position - v_.pos[i];
    float reach = near.half_length + near.half_width + m.half_length + m.half_width;
    if (d.x * d.x + d.z * d.z < reach * reach && overlap_depth(near, m.footprint()) > 0.0f) return true;
  }
  return false;
}

void TrafficSim::keep(int i, const Move& m) {
  v_.lane[i] = m.lane;
  v_.next_lane[i] = m.next;
  v_.segment[i] = m.segment;
  if (m.reserved != v_.reserved[i]) {
    if (v_.reserved[i] >= 0) --connector_use_[v_.reserved[i]];
    hold_connector(m.reserved);
    v_.reserved[i] = m.reserved;
  }
  v_.s[i] = m.s;
  v_.shift[i] = m.shift;
  v_.pos[i] = m.pos;
  v_.dir[i] = m.dir;
}

void TrafficSim::set_indicator(int i) {
  int indicator = 0;
  if (v_.shift[i] > 0.05f) indicator = -1;  // right of its lane: moving left into it
  else if (v_.shift[i] < -0.05f) indicator = 1;
  else {
    const Lane& lane = net_->lane(v_.lane[i]);
    int next = v_.next_lane[i];
    int turn_lane = lane.is_connector() ? v_.lane[i]
                    : next >= 0 && net_->lane(next).is_connector() && lane.length - v_.s[i] < indicate_distance ? next
                                                                                                                 : -1;
    if (turn_lane >= 0) {
      int turn = net_->lane(turn_lane).turn;
      indicator = turn == 1 ? 1 : (turn == 0 ? 0 : -1);
    }
  }
  v_.indicator[i] = static_cast<std::int8_t>(indicator);
}

// A vehicle held up round what holds it up: into the lane beside when that lane is free for a
// good stretch around it and its way is clear of the bus.
bool TrafficSim::change_lane(int i, std::span<const Monitor> monitors) {
  const int from = v_.lane[i];
  const Lane& lane = net_->lane(from);
  if (lane.is_connector()) return false;
  for (int side : {1, -1}) {
    int to = net_->beside(from, side);
    if (to < 0) continue;
    const Lane& target = net_->lane(to);
    float s = v_.s[i] * target.length / std::max(lane.length, 1.0f);
    if (target.length - s < 15.0f) continue;
    bool free = true;
    for (int p = lower_bound_lane(to); free && p < count() && order_lane_[p] == to; ++p) {
      int k = order_[p];
      free = v_.s[k] + v_.half_len[k] < s - v_.half_len[i] - 8.0f || v_.s[k] - v_.half_len[k] > s + v_.half_len[i] + 12.0f;
    }
    if (!free) continue;
    Move m;
    m.lane = to;
    m.s = s;
    m.pos = net_->point_at(to, s, m.segment, m.dir);
    const int old_lane = v_.lane[i], old_next = v_.next_lane[i], old_segment = v_.segment[i];
    const float old_s = v_.s[i];
    v_.lane[i] = to;
    v_.s[i] = s;
    v_.next_lane[i] = pick_next(to);
    v_.segment[i] = m.segment;
    if (monitor_gap(i, monitors) < 15.0f) {
      v_.lane[i] = old_lane;
      v_.s[i] = old_s;
      v_.next_lane[i] = old_next;
      v_.segment[i] = old_segment;
      continue;
    }
    v_.shift[i] = glm::dot(v_.pos[i] - m.pos, right_of_dir(m.dir));
    v_.reserved[i] = -1;
    v_.claim[i] = -1;
    v_.waited[i] = 0.0f;
    v_.stuck[i] = 0.0f;
    sort_order();
    return true;
  }
  return false;
}

int TrafficSim::park(const Monitor& box) {
  parked_.push_back(box);
  return static_cast<int>(parked_.size()) - 1;
}

int TrafficSim::unpark(int index) {
  const int last = static_cast<int>(parked_.size()) - 1;
  parked_[static_cast<std::size_t>(index)] = parked_.back();
  parked_.pop_back();
  return index == last ? -1 : index;
}

// What vehicles stop for and go round in this update: the monitors, then the parked cars.
std::span<const Monitor> TrafficSim::with_parked(std::span<const Monitor> monitors) {
  if (parked_.empty()) return monitors;
  obstacles_.assign(monitors.begin(), monitors.end());
  obstacles_.insert(obstacles_.end(), parked_.begin(), parked_.end());
  return obstacles_;
}

void TrafficSim::step(float dt, std::span<const Monitor> monitors) {
  if (dt <= 0.0f) return;
  monitors = with_parked(monitors);
  time_ += dt;
  sort_order();
  count_junction_use();
  build_grid();
  // Front to back, so a vehicle sees where its leader has already moved this update.
  for (int p = count() - 1; p >= 0; --p) drive(p, dt, monitors);
  find_ways_round(monitors);
}

// The nearest of what the vehicle must keep behind: the vehicle ahead, the bus in its path, a
// stop line it may not pass yet.
TrafficSim::Hold TrafficSim::hold_up(int p, float dt, std::span<const Monitor> monitors) {
  const int i = order_[p];
  const DrivingParams& P = params_;
  Hold h;
  int leader = -1;
  h.gap = gap_ahead(p, leader);
  if (leader >= 0) {
    h.leader_speed = v_.v[leader];
    h.blocked = v_.blocked[leader] != 0 && h.gap < P.standstill_gap + 3.0f;  // queued behind a hold-up
  }
  const float bus_gap = monitor_gap(i, monitors);
  h.bus_gap = bus_gap;
  // Where a lane beside is a way round, it stops far enough back to pull out into it. Standing,
  // it waits for the bus to make real room before it moves up: creeping into each metre the
  // bus backs off would take the room the bus made for it.
  const bool lane_beside = net_->beside(v_.lane[i], 1) >= 0 || net_->beside(v_.lane[i], -1) >= 0;
  float keep_back = lane_beside ? pull_out_room : yield_room;
  if (v_.v[i] < 0.3f) keep_back += restart_room;
  if (bus_gap - keep_back < h.gap) {
    h.gap = bus_gap - keep_back;
    h.leader_speed = 0.0f;
    h.blocked = true;
  }
  if (float g = junction_gap(i, dt, bus_gap); g < h.gap) {
    h.gap = g;
    h.leader_speed = 0.0f;
    // Waiting at a stop line is no hold-up, unless the bus stands on the way through.
    h.blocked = bus_gap < g + way_through(i);
  }
  return h;
}

// One vehicle's update: its speed by what holds it up, then the move, kept only when it leaves
// every box clear.
void TrafficSim::drive(int p, float dt, std::span<const Monitor> monitors) {
  const int i = order_[p];
  const DrivingParams& P = params_;
  const Lane& lane = net_->lane(v_.lane[i]);
  const Hold h = hold_up(p, dt, monitors);
  bool blocked = h.blocked;

  float v0 = lane.speed_limit * v_.eagerness[i];
  if (lane.is_connector()) v0 = std::min(v0, P.junction_speed);
  float acc = acceleration(i, v0, h.gap, h.leader_speed, dt);
  float nv = std::max(0.0f, v_.v[i] + acc * dt);
  float ds = nv * dt;
  if (ds > h.gap - P.min_gap) {  // never closer than the minimum gap, whatever the rule says
    ds = std::max(0.0f, h.gap - P.min_gap);
    nv = std::min(nv, ds / dt);
  }
  if (ds == 0.0f && h.bus_gap < yield_room && v_.stuck[i] >= P.overtake_after && !lane.is_connector())
    ds = -std::min(yield_speed * dt, std::min(yield_room - h.bus_gap, room_behind(p)));
  Move m;
  advance(i, ds, m);
  if (ds != 0.0f && collides(i, m, monitors)) {
    nv = 0.0f;
    acc = -P.max_brake;
    blocked = true;
  } else {
    keep(i, m);
    if (m.next < 0 && m.s >= net_->lane(m.lane).length) nv = 0.0f;
  }
  v_.accel[i] = acc;
  v_.v[i] = nv;
  v_.blocked[i] = blocked || (nv < 0.3f && touches_monitor(i, monitors));
  v_.stuck[i] = v_.blocked[i] && nv < 0.3f ? v_.stuck[i] + dt : 0.0f;
  set_indicator(i);
}

// How far the vehicle may back along its lane: to a standstill gap from the one behind, and
// not off the lane's start.
float TrafficSim::room_behind(int p) const {
  const int i = order_[p];
  float room = v_.s[i] - v_.half_len[i] - stop_line;
  if (p > 0 && order_lane_[p - 1] == order_lane_[p]) {
    const int k = order_[p - 1];
    room = std::min(room, v_.s[i] - v_.half_len[i] - v_.s[k] - v_.half_len[k] - params_.standstill_gap);
  }
  return std::max(room, 0.0f);
}

// Vehicles held up for a while change lane where they can.
void TrafficSim::find_ways_round(std::span<const Monitor> monitors) {
  for (int i = 0; i < count(); ++i)
    if (v_.stuck[i] >= params_.overtake_after && v_.shift[i] == 0.0f) change_lane(i, monitors);
}

}  // namespace bl::traffic
