#include "packages/traffic/traffic_sim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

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
constexpr float lane_change_slope = 0.3f;  // m sideways per metre ahead while changing lane
constexpr float give_way_time = 3.0f;      // s: a straight-on vehicle this near has the right of way
constexpr float indicate_distance = 30.0f; // m before a turn the indicator goes on
constexpr float junction_offset = 7.3f;    // s between the cycles of neighbouring lights
constexpr float camera_behind = 25.0f;     // m behind a monitor's centre a camera following it reaches

Vec3 right_of_dir(Vec3 d) { return Vec3(d.z, 0.0f, -d.x); }

// std::fmod(x, cycle), the same bits, without the library call where the quotient is small: in
// double the quotient's floor and its product with the cycle are exact, and so is the remainder.
float cycle_remainder(float x, float cycle) {
  if (!(x >= 0.0f && x < 16777216.0f && cycle >= 1.0f)) return std::fmod(x, cycle);
  const double q = std::floor(static_cast<double>(x) / static_cast<double>(cycle));
  return static_cast<float>(static_cast<double>(x) - q * static_cast<double>(cycle));
}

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

void TrafficSim::moved(int i) {
  OrderKey& key = order_key_[static_cast<std::size_t>(order_pos_[i])];
  const OrderKey now{v_.hot[i].lane, v_.hot[i].s};
  if (key.lane == now.lane && key.s == now.s) return;
  key = now;
  if (order_state_ == OrderState::sorted) {
    order_state_ = OrderState::one_moved;
    moved_one_ = i;
  } else if (order_state_ == OrderState::one_moved && moved_one_ != i) {
    order_state_ = OrderState::unsorted;
  }
}

void TrafficSim::sort_order() {
  // Sorting runs after every vehicle placed or turned into another lane, and most calls find
  // nothing or one vehicle moved: that one is moved to its place, as the full sort would.
  const bool indexed = order_lane_.size() == order_.size() && !lane_start_.empty();
  if (indexed && order_state_ == OrderState::one_moved)
    reposition(moved_one_);
  else if (!indexed || order_state_ != OrderState::sorted)
    sort_all();
  order_state_ = OrderState::sorted;
}

void TrafficSim::shift_entry(std::size_t from, std::size_t to) {
  order_key_[to] = order_key_[from];
  order_[to] = order_[from];
  order_pos_[order_[to]] = static_cast<int>(to);
}

// The one vehicle out of place in an otherwise sorted order goes before the entries it is
// now short of, or after those it has passed: where insertion sort, which keeps equal keys in
// their order, would put it.
void TrafficSim::reposition(int i) {
  const auto p = static_cast<std::size_t>(order_pos_[i]);
  const OrderKey key = order_key_[p];
  auto less = [](const OrderKey& a, const OrderKey& b) { return a.lane < b.lane || (a.lane == b.lane && a.s < b.s); };
  std::size_t q = p;
  for (; q > 0 && less(key, order_key_[q - 1]); --q) shift_entry(q - 1, q);
  if (q == p)
    for (; q + 1 < order_.size() && less(order_key_[q + 1], key); ++q) shift_entry(q + 1, q);
  order_key_[q] = key;
  order_[q] = i;
  order_pos_[i] = static_cast<int>(q);
  // Only its lane changed: the lanes between its old and new one start one entry sooner or later.
  const int was = order_lane_[p];
  for (std::size_t a = std::min(p, q); a <= std::max(p, q); ++a) order_lane_[a] = order_key_[a].lane;
  if (key.lane > was)
    for (int l = was + 1; l <= key.lane; ++l) --lane_start_[static_cast<std::size_t>(l)];
  else
    for (int l = key.lane + 1; l <= was; ++l) ++lane_start_[static_cast<std::size_t>(l)];
}

void TrafficSim::sort_all() {
  // Insertion sort: between two calls vehicles barely change places, so this is linear. It
  // compares the keys kept beside the entries, not the vehicles' rows, which lie anywhere.
  for (std::size_t a = 1; a < order_.size(); ++a) {
    const OrderKey key = order_key_[a];
    std::size_t b = a;
    for (; b > 0; --b) {
      const OrderKey& u = order_key_[b - 1];
      if (u.lane < key.lane || (u.lane == key.lane && u.s <= key.s)) break;
    }
    if (b == a) continue;
    const int v = order_[a];
    for (std::size_t c = a; c > b; --c) shift_entry(c - 1, c);
    order_key_[b] = key;
    order_[b] = v;
    order_pos_[v] = static_cast<int>(b);
  }
  // Where each lane's run starts, so the queries by lane need no search: the number of entries
  // on the lanes before it. An entry that changed lanes moves the starts of the lanes from its
  // old one up to its new one by one, whatever became of the order; they are counted afresh only
  // when vehicles joined or left, or when that moving would cost more than the count.
  const bool indexed = order_lane_.size() == order_.size() && !lane_start_.empty();
  int moves_left = indexed ? net_->lane_count() : -1;
  order_lane_.resize(order_.size());
  for (std::size_t a = 0; a < order_.size(); ++a) {
    const int was = order_lane_[a], lane = order_key_[a].lane;
    if (was == lane) continue;
    order_lane_[a] = lane;
    moves_left -= std::abs(lane - was);
    if (moves_left < 0) continue;
    for (int l = was + 1; l <= lane; ++l) --lane_start_[static_cast<std::size_t>(l)];
    for (int l = lane + 1; l <= was; ++l) ++lane_start_[static_cast<std::size_t>(l)];
  }
  if (moves_left >= 0) return;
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

// Where the light of a lane with one stands in its cycle, and the cycle's length.
float TrafficSim::light_clock(const Lane& l, float& cycle) const {
  const float phase = params_.green + params_.amber + params_.all_red;
  cycle = phase * static_cast<float>(net_->junction(l.end_junction).phases);
  return cycle_remainder(static_cast<float>(time_) + junction_offset * static_cast<float>(l.end_junction) + cycle -
                             phase * static_cast<float>(l.signal_group),
                         cycle);
}

Light TrafficSim::light(int lane) const {
  const Lane& l = net_->lane(lane);
  if (l.signal_group < 0) return Light::none;
  float cycle = 0.0f;
  const float t = light_clock(l, cycle);
  if (t < params_.green) return Light::green;
  return t < params_.green + params_.amber ? Light::amber : Light::red;
}

float TrafficSim::light_lasts(int lane) const {
  const Lane& l = net_->lane(lane);
  if (l.signal_group < 0) return std::numeric_limits<float>::infinity();
  float cycle = 0.0f;
  const float t = light_clock(l, cycle);
  if (t < params_.green) return params_.green - t;
  if (t < params_.green + params_.amber) return params_.green + params_.amber - t;
  return cycle - t;
}

void TrafficSim::place(int i, int lane, float s) {
  VehicleHot& h = v_.hot[i];
  VehicleCold& c = v_.cold[i];
  h.lane = lane;
  h.s = s;
  h.next_lane = pick_next(lane);
  h.segment = 0;
  h.reserved = -1;
  c.claim = -1;
  h.shift = 0.0f;
  c.waited = 0.0f;
  c.stuck = 0.0f;
  c.accel = 0.0f;
  h.blocked = 0;
  h.indicator = 0;
  h.teleported = 1;
  c.driven = steps_;
  h.v = 0.5f * net_->lane(lane).speed_limit * c.eagerness;
  h.pos = net_->point_at(lane, s, h.segment, h.dir);
  moved(i);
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
    // Where another road comes near, its vehicles are not among the lane's.
    if (net_->lane(lane).crowded)
      for (int k = 0; k < count(); ++k)
        if (k != ignore && glm::length(ground(p) - ground(v_.hot[k].pos)) < v_.hot[k].half_len + half_length + clearance)
          return false;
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
      float block_lo = v_.hot[k].s - v_.hot[k].half_len - half_length - clearance;
      float block_hi = v_.hot[k].s + v_.hot[k].half_len + half_length + clearance;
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
  v_.hot[i].half_len = half_length;
  v_.hot[i].half_width = half_width;
  v_.cold[i].eagerness = 0.8f + 0.25f * random01();  // each its own share of the limit
  order_.push_back(i);
  order_key_.emplace_back();
  order_pos_.push_back(count() - 1);
  place(i, lane, s);
  sort_order();
  return i;
}

int TrafficSim::remove(int index) {
  int last = count() - 1;
  const auto at = static_cast<std::ptrdiff_t>(order_pos_[index]);
  order_.erase(order_.begin() + at);
  order_key_.erase(order_key_.begin() + at);
  for (int& o : order_)
    if (o == last) o = index;
  v_.swap_remove(index);
  order_pos_.pop_back();
  for (int a = 0; a < count(); ++a) order_pos_[order_[a]] = a;
  order_state_ = OrderState::unsorted;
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
    if (!find_spot(-1, -1, v_.hot[i].half_len, monitors, min_distance, max_distance, i, lane, s)) return;
    place(i, lane, s);
    sort_order();
    ++moved;
  };
  // Vehicles that gave up waiting go first, within the same budget of attempts (in a jammed
  // city a free spot is rare, and looking for one is the costly part). One the driver can see
  // stays where it stands until it is out of sight, unless it has stood so long that nothing
  // else will free it: a standoff with the bus neither side can get out of.
  for (int i = 0, tries = 0; i < count() && tries < budget; ++i)
    if (v_.cold[i].stuck >= params_.give_up_after &&
        (out_of_sight(i, monitors, min_distance) || v_.cold[i].stuck >= params_.give_up_in_sight_after)) {
      ++tries;
      move_elsewhere(i);
    }
  if (monitors.empty()) return moved;
  for (int n = 0; n < std::min(budget, count()); ++n) {
    int i = recycle_cursor_++ % count();
    bool far = true;
    for (const Monitor& m : monitors) {
      Vec3 d = v_.hot[i].pos - m.position;
      if (d.x * d.x + d.z * d.z <= distance * distance) far = false;
    }
    // A vehicle at the end of a lane that leads nowhere has nowhere to go but elsewhere.
    bool dead_end = v_.hot[i].next_lane < 0 && net_->lane(v_.hot[i].lane).length - v_.hot[i].s < v_.hot[i].half_len + 2.0f;
    if (far || (dead_end && out_of_sight(i, monitors, min_distance))) move_elsewhere(i);
  }
  return moved;
}

// Whether no monitor's driver can see the vehicle: it is farther than `sight` from each, or
// behind it, past where a camera following it sits.
bool TrafficSim::out_of_sight(int i, std::span<const Monitor> monitors, float sight) const {
  for (const Monitor& m : monitors) {
    const Vec3 d = v_.hot[i].pos - m.position;
    if (d.x * d.x + d.z * d.z <= sight * sight &&
        d.x * m.forward.x + d.z * m.forward.z > -(camera_behind + v_.hot[i].half_len))
      return false;
  }
  return true;
}

// What is where, from the vehicles themselves, in one pass over them: which junction paths are
// held and by whom they are claimed, the lanes where a vehicle is still moving across from a
// lane change (and those beside them), and each vehicle's ground cell.
void TrafficSim::survey() {
  // Only the entries written since the last survey can be set: clearing those is enough.
  const auto lanes = static_cast<std::size_t>(net_->lane_count());
  connector_use_.resize(lanes, 0);
  connector_claim_.resize(lanes, -1);
  for (int k : connector_touched_) {
    connector_use_[k] = 0;
    connector_claim_[k] = -1;
  }
  connector_touched_.clear();
  lane_changing_.resize(lanes, 0);
  for (int l : lane_changing_set_) lane_changing_[l] = 0;
  lane_changing_set_.clear();
  cells_.resize(static_cast<std::size_t>(count()));
  widest_reach_ = 0.0f;
  for (int i = 0; i < count(); ++i) {
    const VehicleHot& h = v_.hot[i];
    cells_[i] = VehicleGrid::cell_of(h.pos);
    widest_reach_ = std::max(widest_reach_, h.half_len + h.half_width);
    if (h.reserved >= 0) hold_connector(h.reserved);
    if (v_.cold[i].claim >= 0) claim_connector(v_.cold[i].claim, i);
    if (h.shift == 0.0f) continue;
    for (int side = -1; side <= 1; ++side)
      if (int l = side == 0 ? h.lane : net_->beside(h.lane, side); l >= 0) {
        lane_changing_[l] = 1;
        lane_changing_set_.push_back(l);
      }
  }
  grid_.rebuild(cells_);
}

void TrafficSim::hold_connector(int connector) {
  ++connector_use_[connector];
  connector_touched_.push_back(connector);
}

void TrafficSim::claim_connector(int connector, int i) {
  connector_claim_[connector] = i;
  connector_touched_.push_back(connector);
}

// The room to the vehicle ahead on the way (its lane, the junction paths parting from it, then
// the lanes it will take), and that vehicle (-1 for none).
inline float TrafficSim::gap_ahead(int p, int& leader) const {
  int i = order_[p];
  int lane = order_lane_[p];
  leader = -1;
  auto lead = [&](int k, int on_lane, float before) {
    leader = k;
    // The leader may have moved on to the next lane in this very update.
    float lead_s = v_.hot[k].lane == on_lane ? v_.hot[k].s : net_->lane(on_lane).length + v_.hot[k].s;
    return before + lead_s - v_.hot[k].half_len - v_.hot[i].half_len;
  };
  if (p + 1 < count() && order_lane_[p + 1] == lane) return lead(order_[p + 1], lane, -v_.hot[i].s);
  float dist = net_->lane(lane).length - v_.hot[i].s;
  int cur = v_.hot[i].next_lane;
  // Where the junction paths out of this lane part, a vehicle that took another of them is
  // still in the way until it is a car's length in.
  float gap = no_gap;
  if (cur >= 0 && net_->lane(cur).is_connector())
    for (int other : net_->next(lane))
      if (int k = other != cur ? rear_vehicle(other) : -1; k >= 0 && v_.hot[k].s < 2.0f * v_.hot[k].half_len + 3.0f)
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
// Most vehicles have no monitor within reach of their path: those are answered here, without a
// walk along it.
inline float TrafficSim::monitor_gap(int i, std::span<const Monitor> monitors, std::uint64_t nearby) {
  near_boxes_.clear();
  monitor_reach_.any_of(nearby, [&](int k) {
    const Monitor& m = monitors[static_cast<std::size_t>(k)];
    Vec3 rel = m.position - v_.hot[i].pos;
    float reach = params_.look_ahead + m.half_length + v_.hot[i].half_len;
    if (rel.x * rel.x + rel.z * rel.z <= reach * reach) near_boxes_.push_back(m.footprint());
    return false;
  });
  return near_boxes_.empty() ? no_gap : path_gap(i);
}

float TrafficSim::path_gap(int i) const {
  const float margin = v_.hot[i].half_width + path_margin;
  // Every point of a box grown by the margin lies within this of its centre (with room for
  // rounding): a segment, or a whole lane, whose bounds stay farther off cannot enter it.
  auto bounds_near = [margin](Vec2 lo, Vec2 hi, const Footprint& box) {
    const float r = box.half_length + box.half_width + 2.0f * margin + 0.05f;
    return lo.x <= box.centre.x + r && hi.x >= box.centre.x - r && lo.y <= box.centre.y + r && hi.y >= box.centre.y - r;
  };
  // The lanes of the path: its own, then the ones it will take while the way is plain.
  std::array<int, 3> lanes{};
  std::size_t lane_count = 0;
  for (int lane = v_.hot[i].lane, next = v_.hot[i].next_lane; lane_count < lanes.size() && lane >= 0;) {
    lanes[lane_count++] = lane;
    lane = next;
    if (lane >= 0) {
      auto after = net_->next(lane);
      next = after.size() == 1 ? after[0] : -1;
    }
  }
  const bool any_near = std::any_of(lanes.begin(), lanes.begin() + lane_count, [&](int l) {
    const Lane& lane = net_->lane(l);
    return std::any_of(near_boxes_.begin(), near_boxes_.end(),
                       [&](const Footprint& box) { return bounds_near(lane.box_min, lane.box_max, box); });
  });
  if (!any_near) return no_gap;
  // One walk along the path for every box within reach: the first segment that meets any of
  // them holds the nearest, as every box met later is met farther along.
  float gap = no_gap;
  float travelled = 0.0f, from_s = v_.hot[i].s;
  bool met = false;
  for (std::size_t depth = 0; depth < lane_count && travelled < params_.look_ahead && !met; ++depth) {
    std::span<const Vec3> pts = net_->points(lanes[depth]);
    std::span<const float> run = net_->running(lanes[depth]);
    // On its own lane the walk starts at the segment the vehicle stands on (the segments before
    // it all end behind it).
    std::size_t k = depth == 0 ? static_cast<std::size_t>(std::max(v_.hot[i].segment, 0)) : 0;
    k = std::min(k, pts.size() - 1);
    while (k > 0 && run[k] > from_s) --k;
    for (; k + 1 < pts.size() && travelled < params_.look_ahead; ++k) {
      if (run[k + 1] <= from_s) continue;
      float a_s = std::max(run[k], from_s), seg = run[k + 1] - a_s;
      Vec3 a = glm::mix(pts[k], pts[k + 1], (a_s - run[k]) / std::max(run[k + 1] - run[k], 1e-6f));
      const Vec2 p = ground(a), q = ground(pts[k + 1]);
      for (const Footprint& box : near_boxes_)
        if (!bounds_near(glm::min(p, q), glm::max(p, q), box)) continue;
        else if (auto t = segment_entry(p, q, box, margin)) {
          gap = std::min(gap, travelled + *t * seg - v_.hot[i].half_len);
          met = true;
        }
      if (met) break;
      travelled += seg;
    }
    from_s = 0.0f;
  }
  return gap;
}

// How far past its stop line the vehicle's way through the junction reaches: the junction path
// and room for the whole vehicle beyond it.
float TrafficSim::way_through(int i) const {
  const int next = v_.hot[i].next_lane;
  if (next < 0 || !net_->lane(next).is_connector()) return params_.standstill_gap + 3.0f;
  return stop_line + net_->lane(next).length + 2.0f * v_.hot[i].half_len + params_.standstill_gap;
}

// Whether the vehicle may take a junction path now: its light lets it go, no crossing path is in
// use or claimed by a vehicle that has waited long, the straight-on streams it crosses are not
// about to arrive (turns give way), and there is room to leave the junction on the far side.
bool TrafficSim::may_enter(int i, int connector) const {
  const int from = v_.hot[i].lane;
  const Lane& lane = net_->lane(from);
  const float to_line = lane.length - v_.hot[i].s - v_.hot[i].half_len - stop_line;
  switch (light(from)) {
    case Light::red: return false;
    case Light::amber:
      // Go on amber only when too close to stop in comfort.
      if (v_.hot[i].v * v_.hot[i].v < 2.0f * params_.comfort_brake * 1.5f * std::max(to_line, 0.0f)) return false;
      break;
    default: break;
  }
  auto claimed_by_other = [&](int c) {
    int w = connector_claim_[c];
    return w >= 0 && w != i && light(v_.hot[w].lane) != Light::red;
  };
  if (claimed_by_other(connector)) return false;
  const Lane& path = net_->lane(connector);
  for (int k : net_->conflicts(connector)) {
    if (connector_use_[k] > 0 || claimed_by_other(k)) return false;
    const Lane& other = net_->lane(k);
    if (path.turn == 0 || other.turn != 0 || other.from_lane == from || v_.cold[i].claim == connector) continue;
    int f = front_vehicle(other.from_lane);
    if (f < 0 || v_.hot[f].next_lane != k || v_.hot[f].v < 1.0f) continue;
    float their_line = net_->lane(other.from_lane).length - v_.hot[f].s - v_.hot[f].half_len;
    if (their_line < v_.hot[f].v * give_way_time + 3.0f) return false;
  }
  int out = net_->next(connector)[0];
  int r = rear_vehicle(out);
  return r < 0 || v_.hot[r].s - v_.hot[r].half_len > 2.0f * v_.hot[i].half_len + params_.standstill_gap;
}

// The stop line the vehicle must keep behind (as a gap from its nose), or no_gap. Takes and
// lets go of the junction paths it holds on the way.
inline float TrafficSim::junction_gap(int i, float dt, float bus_gap) {
  const int lane_id = v_.hot[i].lane;
  const Lane& lane = net_->lane(lane_id);
  if (lane.is_connector()) return no_gap;
  if (int r = v_.hot[i].reserved; r >= 0 && lane_id != net_->lane(r).from_lane && v_.hot[i].s - v_.hot[i].half_len > 1.0f) {
    --connector_use_[r];  // the whole vehicle has left the junction
    v_.hot[i].reserved = -1;
  }
  const float to_line = lane.length - v_.hot[i].s - v_.hot[i].half_len - stop_line;
  const int next = v_.hot[i].next_lane;
  if (next < 0) return to_line;  // the lane ends here
  if (!net_->lane(next).is_connector() || v_.hot[i].reserved == next || to_line > reserve_distance) return no_gap;
  // Only the first vehicle of a lane asks: one behind it holding a path would block its leader.
  if (front_vehicle(lane_id) != i) return no_gap;
  auto let_go_claim = [&] {
    if (v_.cold[i].claim >= 0) connector_claim_[v_.cold[i].claim] = -1;
    v_.cold[i].claim = -1;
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
    v_.hot[i].reserved = next;
    v_.cold[i].waited = 0.0f;
    hold_connector(next);
    return no_gap;
  }
  // Standing at the line: queued vehicles stop a standstill gap short of what they wait for.
  if (v_.hot[i].v < 0.5f && to_line < params_.standstill_gap + 1.0f) v_.cold[i].waited += dt;
  if (v_.cold[i].waited >= params_.claim_after && v_.cold[i].claim < 0 && connector_claim_[next] < 0) {
    // Waited long enough: the crossing paths let this one go next, unless one of them waits too.
    bool free = true;
    for (int k : net_->conflicts(next)) free = free && connector_claim_[k] < 0;
    if (free) {
      v_.cold[i].claim = next;
      claim_connector(next, i);
    }
  }
  return to_line;
}

inline float TrafficSim::acceleration(int i, float v0, float gap, float leader_speed, float dt) const {
  const DrivingParams& P = params_;
  const float v = v_.hot[i].v;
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
  const Lane& lane = net_->lane(v_.hot[i].lane);
  const int next = v_.hot[i].next_lane;
  if (v > P.junction_speed && (lane.is_connector() || (next >= 0 && lane.end_junction >= 0))) {
    float room = lane.is_connector() ? 0.0f : std::max(0.0f, lane.length - v_.hot[i].s - v_.hot[i].half_len);
    float need = (v * v - P.junction_speed * P.junction_speed) / (2.0f * std::max(room, v * dt));
    if (need > 0.5f * P.comfort_brake) acc = std::min(acc, -need);
  }
  return std::clamp(acc, -P.max_brake, P.max_accel);
}

// Where `ds` more metres along its way take the vehicle, lane changes included.
inline void TrafficSim::advance(int i, float ds, Move& m) {
  m.lane = v_.hot[i].lane;
  m.next = v_.hot[i].next_lane;
  m.segment = v_.hot[i].segment;
  m.reserved = v_.hot[i].reserved;
  m.s = v_.hot[i].s + ds;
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
  float side = std::min(std::abs(v_.hot[i].shift), std::abs(ds) * lane_change_slope);
  m.shift = v_.hot[i].shift - std::copysign(side, v_.hot[i].shift);
  if (std::abs(m.shift) < 0.01f) m.shift = 0.0f;
  // Two statements: point_at sets m.dir, which the sideways offset must read afterwards (the
  // operands of one + may be evaluated in either order).
  m.pos = net_->point_at(m.lane, m.s, m.segment, m.dir);
  m.pos += right_of_dir(m.dir) * m.shift;
}

// Whether the move would take the vehicle's box deeper into the bus's or another vehicle's.
// Moving away from a box it already touches (the bus driving into its back) is allowed. Most
// moves have no monitor within reach and run in the middle of a lane: those are answered here,
// without a box.
inline bool TrafficSim::collides(int i, const Move& m, std::span<const Monitor> monitors, std::uint64_t nearby) const {
  const float hl = v_.hot[i].half_len + 0.5f * box_margin, hw = v_.hot[i].half_width + 0.5f * box_margin;
  const bool monitor_near = monitor_reach_.any_of(nearby, [&](int k) { return near_monitor(monitors[static_cast<std::size_t>(k)], m, hl, hw); });
  // In the middle of a road lane that no other road comes near, with nobody changing lanes
  // beside it, following keeps the vehicle clear of the one ahead and the lanes beside are a
  // lane's width away.
  const Lane& lane = net_->lane(m.lane);
  const bool lane_clear = !lane.is_connector() && !lane.crowded && m.shift == 0.0f && m.s > lane_end_zone &&
                          lane.length - m.s > lane_end_zone && !lane_changing_[static_cast<std::size_t>(m.lane)];
  return (monitor_near || !lane_clear) && collides_near(i, m, monitors, nearby, lane_clear);
}

bool TrafficSim::near_monitor(const Monitor& mon, const Move& m, float hl, float hw) {
  Vec3 d = mon.position - m.pos;
  float reach = mon.half_length + mon.half_width + hl + hw;
  return d.x * d.x + d.z * d.z < reach * reach;
}

bool TrafficSim::collides_near(int i, const Move& m, std::span<const Monitor> monitors, std::uint64_t nearby,
                               bool lane_clear) const {
  const float hl = v_.hot[i].half_len + 0.5f * box_margin, hw = v_.hot[i].half_width + 0.5f * box_margin;
  // The boxes are made only once something is within reach.
  Footprint now, then;
  bool boxed = false;
  auto worse = [&](const Footprint& other) {
    if (!boxed) {
      now = footprint_of(v_.hot[i].pos, v_.hot[i].dir, hl, hw);
      then = footprint_of(m.pos, m.dir, hl, hw);
      boxed = true;
    }
    float depth = overlap_depth(then, other);
    return depth > 0.0f && depth >= overlap_depth(now, other) - 1e-4f;
  };
  if (monitor_reach_.any_of(nearby, [&](int k) {
        const Monitor& mon = monitors[static_cast<std::size_t>(k)];
        return near_monitor(mon, m, hl, hw) && worse(mon.footprint());
      }))
    return true;
  if (lane_clear) return false;
  // No vehicle reaches farther than the longest one's length and width from its centre.
  const float grid_reach = widest_reach_ + hl + hw + box_margin + 0.01f;
  return grid_.any_near(m.pos, grid_reach, [&](int k) {
    if (k == i) return false;
    Vec3 d = v_.hot[k].pos - m.pos;
    float reach = v_.hot[k].half_len + v_.hot[k].half_width + hl + hw + box_margin;
    if (d.x * d.x + d.z * d.z > reach * reach) return false;
    const float ohl = v_.hot[k].half_len + 0.5f * box_margin, ohw = v_.hot[k].half_width + 0.5f * box_margin;
    return worse(footprint_of(v_.hot[k].pos, v_.hot[k].dir, ohl, ohw));
  });
}

// A standing vehicle the bus is pressed against (or all but) is held up by it, whatever it
// waits for itself.
bool TrafficSim::touches_monitor(int i, std::span<const Monitor> monitors, std::uint64_t nearby) const {
  const Footprint near = footprint_of(v_.hot[i].pos, v_.hot[i].dir, v_.hot[i].half_len + touch_distance, v_.hot[i].half_width + touch_distance);
  return monitor_reach_.any_of(nearby, [&](int k) {
    const Monitor& m = monitors[static_cast<std::size_t>(k)];
    Vec3 d = m.position - v_.hot[i].pos;
    float reach = near.half_length + near.half_width + m.half_length + m.half_width;
    return d.x * d.x + d.z * d.z < reach * reach && overlap_depth(near, m.footprint()) > 0.0f;
  });
}

inline void TrafficSim::keep(int i, const Move& m) {
  v_.hot[i].lane = m.lane;
  v_.hot[i].next_lane = m.next;
  v_.hot[i].segment = m.segment;
  if (m.reserved != v_.hot[i].reserved) {
    if (v_.hot[i].reserved >= 0) --connector_use_[v_.hot[i].reserved];
    hold_connector(m.reserved);
    v_.hot[i].reserved = m.reserved;
  }
  v_.hot[i].s = m.s;
  moved(i);
  v_.hot[i].shift = m.shift;
  v_.hot[i].pos = m.pos;
  v_.hot[i].dir = m.dir;
}

inline void TrafficSim::set_indicator(int i) {
  int indicator = 0;
  if (v_.hot[i].shift > 0.05f) indicator = -1;  // right of its lane: moving left into it
  else if (v_.hot[i].shift < -0.05f) indicator = 1;
  else {
    const Lane& lane = net_->lane(v_.hot[i].lane);
    int next = v_.hot[i].next_lane;
    int turn_lane = lane.is_connector() ? v_.hot[i].lane
                    : next >= 0 && net_->lane(next).is_connector() && lane.length - v_.hot[i].s < indicate_distance ? next
                                                                                                                 : -1;
    if (turn_lane >= 0) {
      int turn = net_->lane(turn_lane).turn;
      indicator = turn == 1 ? 1 : (turn == 0 ? 0 : -1);
    }
  }
  v_.hot[i].indicator = static_cast<std::int8_t>(indicator);
}

// A vehicle held up round what holds it up: into the lane beside when that lane is free for a
// good stretch around it and its way is clear of the bus.
bool TrafficSim::change_lane(int i, std::span<const Monitor> monitors) {
  const int from = v_.hot[i].lane;
  const Lane& lane = net_->lane(from);
  if (lane.is_connector()) return false;
  for (int side : {1, -1}) {
    int to = net_->beside(from, side);
    if (to < 0) continue;
    const Lane& target = net_->lane(to);
    float s = v_.hot[i].s * target.length / std::max(lane.length, 1.0f);
    if (target.length - s < 15.0f) continue;
    bool free = true;
    for (int p = lower_bound_lane(to); free && p < count() && order_lane_[p] == to; ++p) {
      int k = order_[p];
      free = v_.hot[k].s + v_.hot[k].half_len < s - v_.hot[i].half_len - 8.0f || v_.hot[k].s - v_.hot[k].half_len > s + v_.hot[i].half_len + 12.0f;
    }
    if (!free) continue;
    Move m;
    m.lane = to;
    m.s = s;
    m.pos = net_->point_at(to, s, m.segment, m.dir);
    const int old_lane = v_.hot[i].lane, old_next = v_.hot[i].next_lane, old_segment = v_.hot[i].segment;
    const float old_s = v_.hot[i].s;
    v_.hot[i].lane = to;
    v_.hot[i].s = s;
    v_.hot[i].next_lane = pick_next(to);
    v_.hot[i].segment = m.segment;
    if (monitor_gap(i, monitors, monitor_reach_.near(v_.hot[i].pos, v_.cold[i].nearby)) < 15.0f) {
      v_.hot[i].lane = old_lane;
      v_.hot[i].s = old_s;
      v_.hot[i].next_lane = old_next;
      v_.hot[i].segment = old_segment;
      continue;
    }
    v_.hot[i].shift = glm::dot(v_.hot[i].pos - m.pos, right_of_dir(m.dir));
    v_.hot[i].reserved = -1;
    v_.cold[i].claim = -1;
    v_.cold[i].waited = 0.0f;
    v_.cold[i].stuck = 0.0f;
    moved(i);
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
  far_.rebuild(monitors, far_distance_);
  monitors = with_parked(monitors);
  time_ += dt;
  ++steps_;
  sort_order();
  survey();
  // Every check against the monitors reaches at most this far beyond their boxes and the
  // widest vehicle's, with a metre to spare for rounding.
  monitor_reach_.rebuild(monitors, widest_reach_ + std::max(params_.look_ahead, 2.0f * touch_distance + box_margin) + 1.0f);
  // Front to back, so a vehicle sees where its leader has already moved this update. A far
  // vehicle left for another update stands where it is, and the vehicles near it see it there.
  for (int p = count() - 1; p >= 0; --p) {
    const int i = order_[p];
    if (!far_.drives(i, steps_, v_.hot[i].pos)) continue;
    // Every update's dt is taken to be this one's: the manager steps at a fixed rate.
    const float lapse = dt * static_cast<float>(steps_ - std::exchange(v_.cold[i].driven, steps_));
    drive(p, lapse, monitors);
  }
  find_ways_round(monitors);
}

// The nearest of what the vehicle must keep behind: the vehicle ahead, the bus in its path, a
// stop line it may not pass yet.
inline TrafficSim::Hold TrafficSim::hold_up(int p, float dt, std::span<const Monitor> monitors, std::uint64_t nearby) {
  const int i = order_[p];
  const DrivingParams& P = params_;
  Hold h;
  int leader = -1;
  h.gap = gap_ahead(p, leader);
  if (leader >= 0) {
    h.leader_speed = v_.hot[leader].v;
    h.blocked = v_.hot[leader].blocked != 0 && h.gap < P.standstill_gap + 3.0f;  // queued behind a hold-up
  }
  const float bus_gap = monitor_gap(i, monitors, nearby);
  h.bus_gap = bus_gap;
  // Where a lane beside is a way round, it stops far enough back to pull out into it. Standing,
  // it waits for the bus to make real room before it moves up: creeping into each metre the
  // bus backs off would take the room the bus made for it. (With no bus on its path the gap
  // less those few metres is still no_gap, which holds it up no more than the gap ahead.)
  if (bus_gap < no_gap) {
    const bool lane_beside = net_->beside(v_.hot[i].lane, 1) >= 0 || net_->beside(v_.hot[i].lane, -1) >= 0;
    float keep_back = lane_beside ? pull_out_room : yield_room;
    if (v_.hot[i].v < 0.3f) keep_back += restart_room;
    if (bus_gap - keep_back < h.gap) {
      h.gap = bus_gap - keep_back;
      h.leader_speed = 0.0f;
      h.blocked = true;
    }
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
  const Lane& lane = net_->lane(v_.hot[i].lane);
  // The monitors near the vehicle where it stands and where its move takes it.
  std::uint64_t nearby = monitor_reach_.near(v_.hot[i].pos, v_.cold[i].nearby);
  const Hold h = hold_up(p, dt, monitors, nearby);
  bool blocked = h.blocked;

  float v0 = lane.speed_limit * v_.cold[i].eagerness;
  if (lane.is_connector()) v0 = std::min(v0, P.junction_speed);
  float acc = acceleration(i, v0, h.gap, h.leader_speed, dt);
  float nv = std::max(0.0f, v_.hot[i].v + acc * dt);
  float ds = nv * dt;
  if (ds > h.gap - P.min_gap) {  // never closer than the minimum gap, whatever the rule says
    ds = std::max(0.0f, h.gap - P.min_gap);
    nv = std::min(nv, ds / dt);
  }
  if (ds == 0.0f && h.bus_gap < yield_room && v_.cold[i].stuck >= P.overtake_after && !lane.is_connector())
    ds = -std::min(yield_speed * dt, std::min(yield_room - h.bus_gap, room_behind(p)));
  Move m;
  advance(i, ds, m);
  nearby |= monitor_reach_.near(m.pos, v_.cold[i].nearby);
  if (ds != 0.0f && collides(i, m, monitors, nearby)) {
    nv = 0.0f;
    acc = -P.max_brake;
    blocked = true;
  } else {
    keep(i, m);
    if (m.next < 0 && m.s >= net_->lane(m.lane).length) nv = 0.0f;
  }
  v_.cold[i].accel = acc;
  v_.hot[i].v = nv;
  v_.hot[i].blocked = blocked || (nv < 0.3f && touches_monitor(i, monitors, nearby));
  v_.cold[i].stuck = v_.hot[i].blocked && nv < 0.3f ? v_.cold[i].stuck + dt : 0.0f;
  set_indicator(i);
}

// How far the vehicle may back along its lane: to a standstill gap from the one behind, and
// not off the lane's start.
float TrafficSim::room_behind(int p) const {
  const int i = order_[p];
  float room = v_.hot[i].s - v_.hot[i].half_len - stop_line;
  if (p > 0 && order_lane_[p - 1] == order_lane_[p]) {
    const int k = order_[p - 1];
    room = std::min(room, v_.hot[i].s - v_.hot[i].half_len - v_.hot[k].s - v_.hot[k].half_len - params_.standstill_gap);
  }
  return std::max(room, 0.0f);
}

// Vehicles held up for a while change lane where they can, when this update drove them.
void TrafficSim::find_ways_round(std::span<const Monitor> monitors) {
  for (int i = 0; i < count(); ++i)
    if (v_.cold[i].stuck >= params_.overtake_after && v_.hot[i].shift == 0.0f && v_.cold[i].driven == steps_)
      change_lane(i, monitors);
}

}  // namespace bl::traffic
