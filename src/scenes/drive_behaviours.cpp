// The drive's behaviours that sit on objects of the driving screen and camera rather than in a
// level's environment.
#include <algorithm>
#include <string>
#include <vector>

#include "driving/countdown_timer.h"
#include "driving/game_manager.h"
#include "driving/hud_widgets.h"
#include "driving/tutorial.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/text_animation.h"
#include "scenes/mission_environment.h"
#include "world/limit_render_distance.h"
#include "world/walk_cycle.h"

namespace bl {

namespace {
constexpr int mission_levels = 20;

void add_tutorial(GameManager& gm) {
  GameObject* tour = gm.tutorial;
  if (!tour) return;
  auto& t = tour->add_component<Tutorial>();
  t.Gas = tour->find_descendant("Gas");
  t.Brake = tour->find_descendant("Brake");
  t.Steer = tour->find_descendant("Steer");
  t.Reset = tour->find_descendant("Reset");
  t.Garag = tour->find_descendant("Garag");
  t.Cam = tour->find_descendant("Cam");
  t.TextObj = tour->find_descendant("TextObj");
  if (t.TextObj) t.text = t.TextObj->get_component_in_children<TextAnimation>(true);
}

// Small props and traffic fade out well before the buildings; the rest keeps the far distance.
void add_render_distances(Scene& scene) {
  GameObject* holder = scene.find("mainCamera");
  if (!holder || !holder->get_component<Camera>()) return;
  auto& limit = holder->add_component<LimitRenderDistance>();
  limit.RenderLimitData = {{"Props", 120.0f}, {"Traffic", 250.0f}, {"Buildings", 600.0f}};
}

void wire_countdowns(GameObject& o, GameObject& display) {
  if (auto* t = o.get_component<Timer>(); t && !t->Timer_text) t->Timer_text = &display;
  for (GameObject* c : o.children()) wire_countdowns(*c, display);
}

// The countdown display (child 0 the time, child 1 the label) on the driving HUD, shared by the
// level's countdown zones: under the mission clock, clear of the indicator buttons above the
// guidance box.
void add_countdown_display(Scene& scene, GameManager& gm) {
  if (!gm.prepared_mission || !gm.game_play) return;
  GameObject& display = hud::panel(scene, "Timer_text", gm.game_play, {800, 72, 170, 44});
  hud::text(scene, "CountdownTime", &display, {885, 72, 85, 44}, "00", 26);
  hud::text(scene, "CountdownLabel", &display, {800, 72, 85, 44}, "Timer :", 20);
  display.hide();
  wire_countdowns(*gm.prepared_mission, display);
}

void build_leaving_passengers(GameObject& root, int level) {
  const int count = 2 + level % 3;
  for (int i = 0; i < count; ++i) {
    GameObject& p = root.scene().create("Passenger" + std::to_string(i + 1), &root);
    // In a line from the door out onto the pavement.
    p.set_local_position({0.8f * static_cast<float>(i), 0, 0.6f * static_cast<float>(i % 2)});
    auto& mesh = p.add_component<MeshRenderer>();
    mesh.mesh = "person";
    mesh.size = {0.5f, 1.75f, 0.35f};
    mesh.offset = {0, 0.875f, 0};  // feet on the ground
    p.add_component<WalkCycle>();
    const float shade = static_cast<float>((level * 7 + i * 3) % 10) / 10.0f;
    mesh.color = {0.25f + 0.6f * shade, 0.35f + 0.3f * (1 - shade), 0.5f, 1};
  }
}
}  // namespace

const Template& finish_walk_for_level(int level) {
  static const std::vector<Template> templates = [] {
    std::vector<Template> out;
    for (int l = 1; l <= mission_levels; ++l)
      out.push_back({"Walking_People", [l](GameObject& root) { build_leaving_passengers(root, l); }});
    return out;
  }();
  return templates[static_cast<std::size_t>(std::clamp(level, 1, mission_levels) - 1)];
}

void add_drive_behaviours(Scene& scene, GameManager& gm) {
  add_tutorial(gm);
  add_render_distances(scene);
  add_countdown_display(scene, gm);
  gm.finish_walk.clear();
  for (int l = 1; l <= mission_levels; ++l) gm.finish_walk.push_back(&finish_walk_for_level(l));
}

}  // namespace bl
