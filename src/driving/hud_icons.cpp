// The driving HUD's pictures: icons instead of words on the small controls, the indicator lamps
// as arrows, a speed dial behind the number, the fuel gauge's pump and the result panel's stars.
// It dresses the widgets the HUD and panels built, found by their names.
#include "driving/game_manager.h"
#include "driving/hud.h"
#include "driving/speed_dial.h"
#include "platform/scene.h"
#include "platform/texture.h"
#include "platform/ui.h"

namespace bl {
namespace {

// A square image `name` in the middle of `parent`'s rectangle, `share` of its smaller side.
Image& centred_icon(Scene& scene, GameObject& parent, Rect around, const char* name, float share, Color color) {
  GameObject& o = scene.create(std::string("Icon_") + name, &parent);
  auto& image = o.add_component<Image>();
  const float side = std::min(around.w, around.h) * share;
  image.rect = {around.x + (around.w - side) * 0.5f, around.y + (around.h - side) * 0.5f, side, side};
  image.texture = ui_image_ahead(name);
  image.color = color;
  return image;
}

// The button keeps its colour and its clicks; the word gives way to the icon.
void icon_on_button(Scene& scene, const char* button_name, const char* icon, Color color = {1, 1, 1, 1}) {
  GameObject* o = scene.find(button_name);
  Button* b = o ? o->get_component<Button>() : nullptr;
  if (!b) return;
  b->label.clear();
  centred_icon(scene, *o, b->rect, icon, 0.72f, color);
}

// Both looks of an indicator lamp take the arrow: grey when off, lit when on.
void lamp_icons(GameObject* lamp, const char* icon) {
  if (!lamp) return;
  for (std::size_t i = 0; i < 2; ++i)
    if (GameObject* look = lamp->child(i))
      if (auto* image = look->get_component<Image>()) {
        image->texture = ui_image_ahead(icon);
        if (i == 0) image->color = {0.55f, 0.58f, 0.62f, 0.9f};
      }
}

}  // namespace

void load_driving_hud_images() {
  for (const char* name : {"horn", "reset", "pause", "engine", "indicator_left", "indicator_right", "hazard",
                           "mode_buttons", "mode_tilt", "mode_wheel", "fuel", "star", "star_empty", "arrow", "dial",
                           "needle"})
    ui_image_ahead(name);
}

void dress_driving_hud(Scene& scene, GameManager& gm) {
  icon_on_button(scene, "HornButton", "horn");
  icon_on_button(scene, "ResetButton", "reset");
  icon_on_button(scene, "PauseButton", "pause");
  icon_on_button(scene, "OnstopEngine", "engine", {0.85f, 0.88f, 0.92f, 1});
  icon_on_button(scene, "onStartEngine", "engine", {0.4f, 1.0f, 0.45f, 1});
  icon_on_button(scene, "left_button", "indicator_left");
  icon_on_button(scene, "right_button", "indicator_right");
  icon_on_button(scene, "hazard_button", "hazard");
  icon_on_button(scene, "buttons_mode_button", "mode_buttons");
  icon_on_button(scene, "tilt_mode_button", "mode_tilt");
  icon_on_button(scene, "wheel_mode_button", "mode_wheel");
  lamp_icons(gm.indicator_left, "indicator_left");
  lamp_icons(gm.indicator_right, "indicator_right");
  lamp_icons(gm.caution_full, "hazard");

  if (gm.game_play && gm.speed_text) build_speed_dial(scene, *gm.game_play, *gm.speed_text);
  if (gm.fuel_mssion_bar && gm.game_play) {
    const Rect bar = gm.fuel_mssion_bar->rect;
    centred_icon(scene, *gm.game_play, {bar.x + bar.w + 4, bar.y - 6, 30, 30}, "fuel", 1.0f, {1.0f, 0.8f, 0.25f, 1});
  }

  // A gold star for each one won, inside an outline that shows all three.
  for (GameObject* star : gm.stars_objects) {
    auto* image = star ? star->get_component<Image>() : nullptr;
    if (!image || !star->parent()) continue;
    image->texture = ui_image_ahead("star");
    image->color = {1.0f, 0.82f, 0.15f, 1};
    centred_icon(scene, *star->parent(), image->rect, "star_empty", 1.0f, {1, 1, 1, 1});
  }
}

}  // namespace bl
