#include "app/autopilot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "driving/game_manager.h"
#include "engine/app.h"
#include "engine/input_feed.h"
#include "packages/traffic/car_models.h"
#include "packages/traffic/traffic_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/vehicle.h"
#include "progress/keys.h"
#include "scenes/driving_scene.h"

namespace bl {

BL_REFLECT(Autopilot) {
  b.field("level", &Autopilot::level)
      .property("next_point", &Autopilot::next_point)
      .property("finished", &Autopilot::finished)
      .property("won", &Autopilot::won);
}

namespace {
constexpr int mission_levels = 20;
constexpr float reach_radius = 4.0f;       // m: a route point counts as passed
constexpr float stop_radius = 1.5f;        // m: the bus stands at a stop point
constexpr float full_lock_angle = 30.0f;   // degrees off the heading that take full steering
constexpr float bus_end = 6.5f;            // m from the bus's origin to its nose or tail
constexpr float ray_inset = 2.5f;
constexpr float ray_side = 1.2f;      // m from the middle ray to each corner ray
constexpr float standing_kmh = 0.01f;
// Even a stop without a wait is stood at this long, so the stop zone sees the bus standing.
constexpr float min_stand = 0.5f;
constexpr float max_blocked = 2.5f;      // s standing behind traffic before backing off
constexpr float back_off_seconds = 3.0f;
constexpr float back_off_throttle = 0.8f;
constexpr float yield_seconds = 2.0f;     // s stood after backing off
constexpr float back_off_room = 3.0f;     // m that must be free behind the bus to back off
constexpr float rear_gap = 1.5f;          // m kept free behind the bus while backing off
constexpr float waiting_gap = 1.5f;       // m: a waiting vehicle closer than this still blocks
constexpr float creeping_speed = 2.0f;    // m/s: slower than this, a vehicle facing the bus stops short of it
constexpr float aim_ahead = 8.0f;         // m ahead on the line the bus steers at, standing
constexpr float aim_ahead_per_kmh = 0.25f;


// The angle (degrees, positive to the right) from the bus's heading to a point.
float bearing(const GameObject& bus, Vec3 target) {
  const Quat q = bus.rotation();
  Vec3 to = target - bus.position();
  to.y = 0.0f;
  return glm::degrees(std::atan2(glm::dot(to, right_of(q)), glm::dot(to, forward_of(q))));
}

float flat_distance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The bus is asked to go but does not.
bool error_started(float target, float speed) { return target - speed > 3.0f; }

// How far a traffic car's box reaches from its object's origin, with a step's travel on top:
// the rays meet the boxes where the last physics step put them.
float car_reach() {
  static const float reach = [] {
    float r = 0.0f;
    for (const traffic::CarModel& m : traffic::car_models())
      r = std::max(r, glm::length(Vec3(0.5f * m.size.x, m.size.y, 0.5f * m.size.z)));
    return r + 1.0f;
  }();
  return reach;
}

// Which of the rays from `froms` along the unit `along` for `length` pass near enough a
// traffic car to meet it: bit i for ray i.
unsigned rays_near_cars(const traffic::TrafficManager* manager, const std::array<Vec3, 3>& froms, Vec3 along,
                        float length) {
  constexpr unsigned all = 7;
  if (!manager) return all;
  const float reach = car_reach();
  // A car outside the rays' box, widened by the reach (and a little for rounding), is farther
  // than the reach from every ray: most cars are passed over on that alone.
  Vec3 lo = froms[0], hi = froms[0];
  for (const Vec3& from : froms) {
    const Vec3 to = from + along * length;
    lo = glm::min(lo, glm::min(from, to));
    hi = glm::max(hi, glm::max(from, to));
  }
  lo -= reach + 0.01f;
  hi += reach + 0.01f;
  unsigned near = 0;
  for (const traffic::TrafficCar* car : manager->cars()) {
    const Vec3 at = car->object().position();
    if (glm::any(glm::lessThan(at, lo)) || glm::any(glm::greaterThan(at, hi))) continue;
    for (unsigned i = 0; i < froms.size(); ++i) {
      const Vec3 d = at - froms[i];
      const Vec3 off = d - along * std::clamp(glm::dot(d, along), 0.0f, length);
      if (glm::dot(off, off) <= reach * reach) near |= 1u << i;
    }
    if (near == all) break;
  }
  return near;
}
}  // namespace

void Autopilot::start() { started_at_ = engine().clock().time(); }

void Autopilot::update() {
  if (result_) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->player) {
    report({false, 0, 0, 0, "autopilot: level " + std::to_string(level) + " has no bus"});
    return;
  }
  // The level being played is settled when the scene loads, so the store is asked once.
  if (!level_checked_) {
    if (keys::level_mode.get(engine().store()) == 0 || keys::levels.get(engine().store()) != level) {
      report({false, 0, 0, 0, "autopilot: level " + std::to_string(level) + " is not the level being played"});
      return;
    }
    level_checked_ = true;
  }
  if (route.empty()) {
    report({false, 0, 0, 0, "autopilot: level " + std::to_string(level) + " has no route"});
    return;
  }
  if (gm->fail) {
    finish(*gm);
    return;
  }
  if (engine().clock().time() - started_at_ > give_up_after) {
    report({false, 0, keys::game_score.get(engine().store()), gm->time_of_game_play,
            "autopilot: level " + std::to_string(level) + " failed, the drive did not end"});
    return;
  }
  if (!started_) {
    started_ = true;
    start_position_ = gm->player->position();
  }
  press_buttons(*gm);
  if (next_ >= route.size()) {
    InputFeed(engine().input()).set_drive({0.0f, 0.0f, 1.0f});  // the route is done: stand and wait
    return;
  }
  steer_towards(route[next_], *gm);
}

// What a player taps: the engine button once the screen is up, the refuel panel's continue.
void Autopilot::press_buttons(GameManager& gm) {
  if (gm.fuel_panel && gm.fuel_panel->showing()) {
    GameObject* button = gm.fuel_panel->child(0) ? gm.fuel_panel->child(0)->child(0) : nullptr;
    if (showing(button)) gm.OnClickFuelFill();
    return;
  }
  VehicleController* bus = bus_controller_.of(gm.player);
  if (showing(gm.game_play) && bus && !bus->engine_running() && !bus->engine_starting() &&
      engine().clock().time() - started_at_ > 1.5)
    gm.Start_Engine();
}

// Pure pursuit along the line from the last point to this one (so the bus keeps to its lane
// after a turn or a wait instead of cutting toward the kerb), at the point's speed, slowing for
// bends, stops and traffic.
void Autopilot::steer_towards(const AutopilotPoint& point, GameManager& gm) {
  GameObject& bus = *gm.player;
  const float speed = bus_controller_.of(&bus)->speed_kmh();
  const float dist = flat_distance(bus.position(), point.position);
  const float angle = bearing(bus, point.position);
  DriveAxes axes;
  axes.steer = std::clamp(bearing(bus, aim_point(bus, point, speed)) / full_lock_angle, -1.0f, 1.0f);

  if (point.stop && dist < stop_radius + speed / 20.0f) {
    // At the stop: stand until its wait is over and the stop's work has given the screen back.
    axes.brake = 1.0f;
    axes.steer = 0.0f;
    if (speed < standing_kmh) standing_ += engine().clock().delta_time();
    if (standing_ >= std::max(point.wait, min_stand) && showing(gm.game_play)) {
      standing_ = 0.0;
      ++next_;
    }
    InputFeed(engine().input()).set_drive(axes);
    return;
  }
  if (!point.stop && (dist < reach_radius || (dist < 3 * reach_radius && std::fabs(angle) > 100.0f))) {
    ++next_;
    InputFeed(engine().input()).set_drive(axes);
    return;
  }

  float target = std::min(point.speed, 90.0f);
  const float bend = std::fabs(angle);
  if (bend > 20.0f) target = std::min(target, std::max(10.0f, 40.0f - bend * 0.5f));
  if (point.stop) target = std::min(target, std::max(5.0f, dist * 2.5f));
  const float look = 10.0f + speed * 0.6f;
  // Look along the way to the point, not only the heading: in a turn the nose points at the
  // crossing lanes.
  Vec3 way = point.position - bus.position();
  way.y = 0.0f;
  const Vec3 ahead = glm::length(way) > 0.5f && std::fabs(angle) < 60.0f ? glm::normalize(way) : forward_of(bus.rotation());
  const float clear = clear_distance(bus, ahead, false, look);
  if (clear < look) target = std::min(target, std::max(0.0f, (clear - 6.0f) * 2.0f));

  // Traffic stops for a bus in its path, and the bus for traffic ahead: when both stand, the
  // bus backs off so the other vehicle can go.
  const float dt = engine().clock().delta_time();
  if (backing_ > 0.0f) {
    // Back off, straightening into the lane the bus came along (its nose leaves the lanes it
    // was turning across), then stand a moment so the vehicle it made room for can take it.
    backing_ -= dt;
    if (backing_ > yield_seconds && clear_distance(bus, -forward_of(bus.rotation()), true, rear_gap) < rear_gap)
      backing_ = yield_seconds;
    if (backing_ > yield_seconds) {
      // In reverse, steering one way swings the nose the other.
      const float off_lane = bearing(bus, bus.position() + lane_direction() * 10.0f);
      const float straighten = -std::clamp(off_lane / full_lock_angle, -1.0f, 1.0f);
      InputFeed(engine().input()).set_drive({-back_off_throttle, straighten, 0.0f});
    } else {
      InputFeed(engine().input()).set_drive({0.0f, 0.0f, 1.0f});
    }
    return;
  }
  // Standing behind traffic, or pushing against something the rays did not see.
  blocked_ = speed < 1.0f && (target == 0.0f || error_started(target, speed)) ? blocked_ + dt : 0.0f;
  if (blocked_ > max_blocked) {
    blocked_ = 0.0f;
    if (clear_distance(bus, -forward_of(bus.rotation()), true, back_off_room) >= back_off_room)
      backing_ = back_off_seconds + yield_seconds;
  }

  const float error = target - speed;
  axes.throttle = error > 0.0f ? std::clamp(error / 8.0f, 0.15f, 1.0f) : 0.0f;
  axes.brake = error < -3.0f ? std::clamp(-error / 12.0f, 0.0f, 1.0f) : 0.0f;
  if (target == 0.0f) axes = {0.0f, axes.steer, 1.0f};
  InputFeed(engine().input()).set_drive(axes);
}

// The point on the way to `point` the bus steers at: a little ahead of the bus on the line from
// the previous route point (or the start) to this one.
Vec3 Autopilot::aim_point(const GameObject& bus, const AutopilotPoint& point, float speed_kmh) const {
  const Vec3 from = next_ > 0 ? route[next_ - 1].position : start_position_;
  Vec2 line(point.position.x - from.x, point.position.z - from.z);
  const float length = glm::length(line);
  if (length < 1.0f) return point.position;
  line /= length;
  const float along = glm::dot(Vec2(bus.position().x - from.x, bus.position().z - from.z), line);
  const float ahead = std::max(along, 0.0f) + aim_ahead + speed_kmh * aim_ahead_per_kmh;
  if (ahead >= length) return point.position;
  return Vec3(from.x + line.x * ahead, point.position.y, from.z + line.y * ahead);
}

// The direction of the stretch of route the bus drove along before the one it follows now: the
// lane it came along, before a turn.
Vec3 Autopilot::lane_direction() const {
  const Vec3 from = next_ >= 2 ? route[next_ - 2].position : start_position_;
  const Vec3 to = next_ >= 1 ? route[next_ - 1].position : route[next_].position;
  Vec3 d(to.x - from.x, 0.0f, to.z - from.z);
  return glm::length(d) > 1.0f ? glm::normalize(d) : Vec3(0.0f);
}

// How far the bus's way is free of traffic (scenery and props do not count),
// looking from its nose along `along` (or from its tail when `backwards`). A vehicle a little
// off, facing across the way or toward the bus and standing or creeping to a stop on its lane,
// is waiting for the bus to pass (traffic stops short of a bus in its path), so it does not
// count unless it is right there. One inside a junction is on its way across: the bus waits
// for it rather than close in on its path.
float Autopilot::clear_distance(const GameObject& bus, Vec3 along, bool backwards, float look) const {
  const Quat q = bus.rotation();
  const Vec3 end = forward_of(q) * (backwards ? -1.0f : 1.0f);
  const Vec3 side_dir = glm::normalize(Vec3(along.z, 0.0f, -along.x));
  float clear = look;
  // From inside the bus's end, so a vehicle touching it is seen too; the bus's corners too.
  const Vec3 inside = bus.position() + end * (bus_end - ray_inset);
  constexpr float sides[] = {-ray_side, 0.0f, ray_side};
  std::array<Vec3, 3> froms;
  for (std::size_t i = 0; i < froms.size(); ++i) froms[i] = inside + side_dir * sides[i] + Vec3(0, 1.0f, 0);
  if (!traffic_checked_) {
    traffic_ = dynamic_cast<const traffic::TrafficManager*>(&engine().traffic());
    traffic_checked_ = true;
  }
  // The rays only count traffic: one with no car near it would find nothing.
  const unsigned near = rays_near_cars(traffic_, froms, along, look + ray_inset);
  for (unsigned i = 0; i < froms.size(); ++i) {
    if (!(near & (1u << i))) continue;
    auto hit = engine().physics().raycast(froms[i], along, look + ray_inset);
    if (!hit || !hit->collider) continue;
    const Rigidbody* body = hit->collider->attached_rigidbody();
    const auto* car = body ? body->object().get_component<traffic::TrafficCar>() : nullptr;
    if (!car) continue;  // scenery, and props the bus may knock over
    const float distance = std::max(0.0f, hit->distance - ray_inset);
    const bool waiting_across = std::fabs(car->speed()) < creeping_speed && !car->in_junction() &&
                                glm::dot(forward_of(body->object().rotation()), along) < 0.5f;
    if (waiting_across && distance > waiting_gap) continue;
    clear = std::min(clear, distance);
  }
  return clear;
}

// The level has ended: wait for its result panel, then report.
void Autopilot::finish(GameManager& gm) {
  InputFeed(engine().input()).set_drive({0.0f, 0.0f, 1.0f});
  if (!ended_) {
    ended_ = true;
    seconds_left_at_end_ = gm.time_of_game_play;
  }
  const bool won = showing(gm.level_complete);
  if (!won && !showing(gm.level_fail_object)) return;
  int stars = 0;
  for (GameObject* s : gm.stars_objects) stars += s && s->active_self();
  AutopilotResult r;
  r.won = won;
  r.stars = won ? stars : 0;
  r.cash = keys::game_score.get(engine().store());
  r.seconds_left = seconds_left_at_end_;
  char line[160];
  if (won)
    std::snprintf(line, sizeof line, "autopilot: level %d won, %d stars, cash %d, %d s left", level, r.stars, r.cash,
                  r.seconds_left);
  else
    std::snprintf(line, sizeof line, "autopilot: level %d failed, cash %d, %d s left", level, r.cash, r.seconds_left);
  r.line = line;
  report(std::move(r));
}

void Autopilot::report(AutopilotResult r) {
  InputFeed(engine().input()).set_drive({0.0f, 0.0f, 1.0f});
  engine().log().line(r.line);
  result_ = std::move(r);
}

std::optional<int> parse_autopilot_level(const std::string& text, std::string& error) {
  int level = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, level);
  if (ec != std::errc() || p != end || level < 1 || level > mission_levels) {
    error = "--autopilot needs a level from 1 to " + std::to_string(mission_levels) + ", not \"" + text + "\"";
    return std::nullopt;
  }
  return level;
}

void install_autopilot(App& app) {
  const std::string option = app.option("autopilot");
  if (option.empty()) return;
  std::string error;
  const std::optional<int> level = parse_autopilot_level(option, error);
  if (!level) {
    app.log().line(error);
    return;
  }
  std::vector<AutopilotPoint> route;
  if (auto file = load_level_file(level_path(*level), app.log())) route = file->autopilot;
  app.scenes().register_prepared_scene(1, "GamePlay", [level = *level, route](SceneSources& sources) {
    PreparedScene prepared = prepare_driving_scene(sources);
    prepared.steps.emplace_back([level, route](Scene& scene) {
      auto& pilot = scene.create("Autopilot").add_component<Autopilot>();
      pilot.level = level;
      pilot.route = route;
    });
    return prepared;
  });
}

Autopilot* find_autopilot(App& app) {
  for (GameObject* o : app.scenes().current().objects())
    if (auto* a = o->get_component<Autopilot>()) return a;
  return nullptr;
}

}  // namespace bl
