#pragma once
// Route guidance in missions: the next target of the level (the gate that shows, the stop, a
// countdown zone on the way, the finish), the shortest street route to it, an arrow at the top
// of the screen pointing along the route with the distance, the route and the targets on the
// minimap, and a short message whenever the target changes. Free drive guides nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "driving/route_planner.h"
#include "platform/object.h"

namespace bl {

class Image;
class MinimapView;
class Text;

class RouteGuide : public Component {
  BL_COMPONENT(RouteGuide)
 public:
  enum class TargetKind { None, Gate, Stop, Countdown, Finish };

  // Guidance on or off for the whole run of the game; the player's "Route guidance" option
  // switches it too. Off, the arrow, the route and the messages go; the minimap keeps its icons.
  static inline bool guidance_enabled = true;

  // Scene data.
  ObjectRef guide_panel;  // the arrow and the distance; hidden when nothing is guided
  Image* arrow = nullptr;             // turned to point along the route (up: straight ahead)
  Text* distance_text = nullptr;      // "120 m"
  ObjectRef target_message;  // a panel whose child 0 holds the message text
  MinimapView* map_view = nullptr;
  float replan_seconds = 0.25f;
  float message_seconds = 3.5f;
  float bay_distance = 45.0f;  // metres before the stop where "Stop in the bay" shows

  void set_roads(TrafficMap map) { planner_ = std::make_unique<RoutePlanner>(std::move(map)); }

  TargetKind target_kind() const { return kind_; }
  GameObject* target() const { return target_; }
  const std::optional<PlannedRoute>& route() const { return route_; }
  // The arrow's angle: degrees clockwise from the bus's heading to the route's first leg.
  float arrow_degrees() const { return arrow_degrees_; }
  const std::string& message() const { return message_; }
  float route_length() const { return route_ ? route_->length : 0.0f; }
  // "gate", "stop", "countdown", "finish" or "none".
  std::string target_name() const;

  void update() override;

 private:
  struct Candidate {
    GameObject* object;
    TargetKind kind;
  };
  void collect(GameObject& o, std::vector<Candidate>& out);
  // Gate (a checkpoint), Countdown (a timer) or None, by the object's components.
  TargetKind component_kind(const GameObject& o);
  void choose_target(GameObject& bus, const std::vector<Candidate>& found);
  // `bus_yaw`: the bus's heading, degrees clockwise from +z, worked out once for the frame.
  void point_arrow(GameObject& bus, float bus_yaw);
  // Guided when the run allows it and the player's options want it.
  bool guiding() const;
  void mark_map(GameObject& bus, const std::vector<Candidate>& found, float bus_yaw);
  void show_message(std::string text);
  void clear();

  std::unique_ptr<RoutePlanner> planner_;
  std::vector<Candidate> found_;  // this frame's candidates, the list kept from frame to frame
  Text* labelled_ = nullptr;      // the distance text last written, and the metres it shows
  long labelled_metres_ = -1;
  TargetKind kind_ = TargetKind::None;
  ObjectRef target_;
  std::optional<PlannedRoute> route_;
  std::vector<ObjectRef> visited_countdowns_;
  std::unordered_map<std::uint64_t, TargetKind> component_kinds_;  // by object id
  float arrow_degrees_ = 0.0f;
  float replan_in_ = 0.0f;
  float message_left_ = 0.0f;
  std::string message_;
  bool bay_told_ = false;
};

}  // namespace bl
