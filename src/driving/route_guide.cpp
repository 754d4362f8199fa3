/*
 * Guides the bus to the mission's next target. On each update it collects the active targets under
 * the current mission, drops those already dealt with, picks one and plans a road route to it,
 * then turns the arrow, refreshes the minimap and runs down the message time. choose_target()
 * writes kind_, target_ and route_, which point_arrow() and mark_map() read, so it has to run
 * before them. clear() resets that state when there is nothing to guide to.
 */
#include "driving/route_guide.h"

#include <algorithm>
#include <cmath>

#include "driving/checkpoint_course.h"
#include "driving/countdown_timer.h"
#include "driving/game_manager.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/minimap.h"
#include "platform/ui.h"

namespace bl {

BL_REFLECT(RouteGuide) {
  b.field("guide_panel", &RouteGuide::guide_panel)
      .field("target_message", &RouteGuide::target_message)
      .field("replan_seconds", &RouteGuide::replan_seconds)
      .field("message_seconds", &RouteGuide::message_seconds)
      .property("arrow_degrees", &RouteGuide::arrow_degrees)
      .property("message", &RouteGuide::message)
      .property("route_length", &RouteGuide::route_length)
      .property("target", &RouteGuide::target_name);
}

namespace {

constexpr float steer_point_distance = 8.0f;  // the arrow aims at the first route point this far off
constexpr float countdown_reach = 6.0f;       // a countdown zone counts as driven through this close

float flat_distance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
// Zero along +z and 90 along +x, in degrees.
float yaw_of(Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
// Brings an angle into -180 up to but not including 180, so 270 becomes -90. fmod keeps the sign
// of its input, hence the extra turn for negatives: -190 gives -10, then 350, then 170.
float wrap_degrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  return (a < 0 ? a + 360.0f : a) - 180.0f;
}

// Also the names of the targets' map icons.
const char* kind_name(RouteGuide::TargetKind kind) {
  switch (kind) {
    case RouteGuide::TargetKind::Gate: return "gate";
    case RouteGuide::TargetKind::Stop: return "stop";
    case RouteGuide::TargetKind::Countdown: return "countdown";
    case RouteGuide::TargetKind::Finish: return "finish";
    default: return "none";
  }
}

Color color_of(RouteGuide::TargetKind kind) {
  switch (kind) {
    case RouteGuide::TargetKind::Gate: return {0.1f, 0.85f, 0.75f, 1};
    case RouteGuide::TargetKind::Stop: return {1.0f, 0.85f, 0.2f, 1};
    case RouteGuide::TargetKind::Countdown: return {1.0f, 0.35f, 0.3f, 1};
    case RouteGuide::TargetKind::Finish: return {0.35f, 0.95f, 0.45f, 1};
    default: return {1, 1, 1, 1};
  }
}

const char* message_for(RouteGuide::TargetKind kind) {
  switch (kind) {
    case RouteGuide::TargetKind::Gate: return "Drive through the gate";
    case RouteGuide::TargetKind::Stop: return "Drive to the stop";
    case RouteGuide::TargetKind::Countdown: return "Drive into the countdown zone";
    case RouteGuide::TargetKind::Finish: return "Drive to the depot";
    default: return "";
  }
}

std::string distance_label(float metres) {
  int m = static_cast<int>(std::lround(metres));
  // Rounds to the nearest ten with integer division: 237 becomes 242 / 10 * 10 = 240.
  if (m >= 200) m = (m + 5) / 10 * 10;  // far away, tens are enough
  return std::to_string(m) + " m";
}

}  // namespace

std::string RouteGuide::target_name() const { return kind_name(kind_); }

// Walks the tree depth first, parents before children. An inactive object hides its whole subtree,
// and the root itself is not tested. A gate component outranks the tags, and the tags outrank a
// countdown component, so an object is listed at most once.
void RouteGuide::collect(GameObject& o, std::vector<Candidate>& out) {
  for (GameObject* c : o.children()) {
    if (!c->active_self()) continue;
    const TargetKind by_component = component_kind(*c);
    if (by_component == TargetKind::Gate) out.push_back({c, TargetKind::Gate});
    else if (c->has_tag("park")) out.push_back({c, TargetKind::Stop});
    else if (c->has_tag("finish")) out.push_back({c, TargetKind::Finish});
    else if (by_component == TargetKind::Countdown) out.push_back({c, TargetKind::Countdown});
    collect(*c, out);
  }
}

// A mission object's components come with it from the level's data, so its kind by component
// is looked up once per object rather than searched for every frame.
RouteGuide::TargetKind RouteGuide::component_kind(const GameObject& o) {
  // None is stored as well, so objects that are no target by component are not searched again
  // either.
  auto [it, fresh] = component_kinds_.try_emplace(o.id(), TargetKind::None);
  if (fresh) {
    if (o.get_component<checkPoint_course>()) it->second = TargetKind::Gate;
    else if (o.get_component<Timer>()) it->second = TargetKind::Countdown;
  }
  return it->second;
}

void RouteGuide::update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->player || !gm->current_mission || !gm->current_mission->showing() || gm->fail || !planner_) {
    clear();
    return;
  }
  GameObject& bus = *gm->player;
  std::vector<Candidate>& found = found_;
  // The member vector is reused so that its storage survives from frame to frame.
  found.clear();
  collect(*gm->current_mission, found);
  // The test also records: a countdown zone the bus comes within countdown_reach of joins
  // visited_countdowns_ and is dropped in the same pass, and it stays dropped after the bus drives
  // away.
  std::erase_if(found, [&](const Candidate& c) {
    if (c.kind == TargetKind::Stop && gm->pickup) return true;  // boarding: the stop is done
    if (c.kind != TargetKind::Countdown) return false;
    if (flat_distance(c.object->position(), bus.position()) < countdown_reach &&
        std::find(visited_countdowns_.begin(), visited_countdowns_.end(), c.object) == visited_countdowns_.end())
      visited_countdowns_.push_back(c.object);
    return std::find(visited_countdowns_.begin(), visited_countdowns_.end(), c.object) != visited_countdowns_.end();
  });
  choose_target(bus, found);
  const float bus_yaw = yaw_of(forward_of(bus.rotation()));
  point_arrow(bus, bus_yaw);
  mark_map(bus, found, bus_yaw);
  if (message_left_ > 0.0f) {
    message_left_ -= engine().clock().delta_time();
    if (message_left_ <= 0.0f && target_message) target_message->hide();
  }
}

void RouteGuide::choose_target(GameObject& bus, const std::vector<Candidate>& found) {
  const Candidate* primary = nullptr;
  // Kind decides before position in the tree: any gate comes before any stop, and a stop before
  // the finish. A countdown zone is never the primary target, so zones alone leave nothing to
  // guide to.
  for (TargetKind kind : {TargetKind::Gate, TargetKind::Stop, TargetKind::Finish}) {
    auto it = std::find_if(found.begin(), found.end(), [&](const Candidate& c) { return c.kind == kind; });
    if (it != found.end()) {
      primary = &*it;
      break;
    }
  }
  if (!primary) {
    clear();
    return;
  }
  replan_in_ -= engine().clock().delta_time();
  // When a countdown zone was chosen as a detour, target_ differs from the primary. It still
  // counts as the same target while the zone is listed; otherwise the route would be planned again
  // every frame.
  const bool same = target_ == primary->object ||
                    (kind_ == TargetKind::Countdown && std::any_of(found.begin(), found.end(), [&](const Candidate& c) {
                       return c.object == target_;
                     }));
  // A new target, an expired interval or a missing route leads to planning at once.
  if (same && replan_in_ > 0.0f && route_) return;
  replan_in_ = replan_seconds;

  const Vec3 heading = forward_of(bus.rotation());
  Candidate chosen = *primary;
  route_ = planner_->route(bus.position(), heading, primary->object->position());
  // A countdown zone on the way to the target comes first.
  for (const Candidate& c : found) {
    if (c.kind != TargetKind::Countdown || !route_) continue;
    auto r = planner_->route(bus.position(), heading, c.object->position());
    // The zone must be more than 5 m nearer by road: with 120 m to the target, a zone at 100 m is
    // chosen and one at 116 m is not. route_ then holds the shorter route, so a later zone has to
    // beat that one by the same margin.
    if (r && r->length + 5.0f < route_->length) {
      route_ = std::move(r);
      chosen = c;
    }
  }
  if (route_) {
    // The bus is on the road already: the route begins at the first point well ahead of it.
    auto& pts = route_->points;
    while (pts.size() > 2 && flat_distance(pts[1], bus.position()) < steer_point_distance) pts.erase(pts.begin() + 1);
  }
  // Compared before kind_ and target_ are overwritten. The message follows the kind, so a second
  // gate straight after the first is not announced again, while the bay message is rearmed for
  // each new target.
  const bool changed_kind = chosen.kind != kind_;
  const bool changed_target = chosen.object != target_;
  kind_ = chosen.kind;
  target_ = chosen.object;
  if (changed_target) bay_told_ = false;
  if (changed_kind) show_message(message_for(kind_));
  // Comes after the message for the kind, so a stop first chosen from close by shows the bay
  // message instead.
  if (kind_ == TargetKind::Stop && !bay_told_ && route_ && route_->length < bay_distance) {
    bay_told_ = true;
    show_message("Stop in the bay");
  }
}

// Governs the arrow, the route line and the messages. Planning and the map markers carry on
// without it, so turning guidance on again finds a current target.
bool RouteGuide::guiding() const {
  return guidance_enabled && engine().app().player_options().options().route_guidance;
}

void RouteGuide::point_arrow(GameObject& bus, float bus_yaw) {
  const bool guided = guiding() && route_ && route_->points.size() >= 2;
  if (guide_panel && guide_panel->active_self() != guided) guided ? guide_panel->show() : guide_panel->hide();
  if (!guided) return;
  const Vec3 to = route_->points[1] - bus.position();
  // The yaw difference turns the arrow relative to the bus: a bus at 170 with the point at -170
  // gives -340, wrapped to 20. Right on top of the point there is no direction to take, so the
  // arrow points straight ahead.
  arrow_degrees_ = glm::length(Vec2(to.x, to.z)) > 1e-3f ? wrap_degrees(yaw_of(to) - bus_yaw) : 0.0f;
  if (arrow) arrow->rotation = arrow_degrees_;
  // The label is made again only when the number on it changes.
  const long metres = std::lround(route_->length);
  // The widget is compared too, so replacing distance_text gets the new one labelled even at an
  // unchanged distance.
  if (distance_text && (distance_text != labelled_ || metres != labelled_metres_)) {
    distance_text->text = distance_label(route_->length);
    labelled_ = distance_text;
    labelled_metres_ = metres;
  }
}

void RouteGuide::mark_map(GameObject& bus, const std::vector<Candidate>& found, float bus_yaw) {
  if (!map_view) return;
  map_view->markers.clear();
  for (const Candidate& c : found)
    map_view->markers.push_back({c.object->position(), kind_name(c.kind), color_of(c.kind), 0.0f, c.object == target_});
  // The bus on top, turned as it heads on the map.
  float map_yaw = 0.0f;
  // The camera's up direction on the ground is the map's upward heading. Subtracting it keeps the
  // icon right on a turned map: a bus at 90 on a map whose top is 90 is drawn at 0.
  if (map_view->camera) map_yaw = yaw_of(up_of(map_view->camera->object().rotation()));
  map_view->markers.push_back(
      {bus.position(), "bus", {0.3f, 0.7f, 1.0f, 1}, wrap_degrees(bus_yaw - map_yaw), false});
  if (guiding() && route_) map_view->route = route_->points;
  else map_view->route.clear();
}

void RouteGuide::show_message(std::string text) {
  // An empty text, as for no target, leaves the current message standing.
  if (!guiding() || text.empty()) return;
  message_ = std::move(text);
  message_left_ = message_seconds;
  if (!target_message) return;
  if (GameObject* line = target_message->child(0))
    if (auto* t = line->get_component<Text>()) t->text = message_;
  target_message->show();
}

void RouteGuide::clear() {
  // With the kind back at None, the next target counts as a change and its message is shown again.
  // The visited countdown zones are kept.
  kind_ = TargetKind::None;
  target_ = nullptr;
  route_.reset();
  if (guide_panel && guide_panel->active_self()) guide_panel->hide();
  if (map_view) {
    map_view->route.clear();
    map_view->markers.clear();
  }
}

}  // namespace bl
