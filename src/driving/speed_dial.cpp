/*
 * Turns a needle image by the bus's speed and builds the dial it sits on. The builder lays out
 * face and needle around the speed number's rectangle and hands the needle to the component, whose
 * update then sets its rotation from the player's bus each time it runs.
 */
#include "driving/speed_dial.h"

#include <algorithm>

#include "driving/game_manager.h"
#include "platform/scene.h"
#include "platform/texture.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace bl {

BL_REFLECT(SpeedDial) { b.field("full_scale_kmh", &SpeedDial::full_scale_kmh); }

void SpeedDial::update() {
  GameManager* gm = GameManager::instance.get();
  const VehicleController* bus = bus_.of(gm ? gm->player.get() : nullptr);
  if (!needle) return;
  const float top = bus ? std::max(bus->top_speed_kmh, 1.0f) : full_scale_kmh;
  // Without a bus the needle rests at the start of the sweep. With a top of 90 and a sweep of 270,
  // 0 km/h gives -135 degrees, 45 gives 0 and 90 or more gives 135.
  const float share = bus ? std::clamp(bus->speed_kmh() / top, 0.0f, 1.0f) : 0.0f;
  needle->rotation = (share - 0.5f) * sweep_degrees;
}

SpeedDial& build_speed_dial(Scene& scene, GameObject& hud, Text& speed_text) {
  const Rect number = speed_text.rect;
  const float side = number.w + 10.0f;
  // The face is centred across the number but set 0.45 of its side above the number's middle, so
  // the needle's pivot, at 0.55 of the face, lies a tenth of the side below that middle.
  const Rect face{number.x + (number.w - side) * 0.5f, number.y + number.h * 0.5f - side * 0.45f, side, side};
  GameObject& dial = scene.create("SpeedDial", &hud);
  auto& back = dial.add_component<Image>();
  back.rect = face;
  back.texture = ui_image_ahead("dial");
  back.color = {1, 1, 1, 0.9f};
  GameObject& needle = scene.create("SpeedNeedle", &dial);
  auto& hand = needle.add_component<Image>();
  // The needle's image turns about its middle, which is the dial's centre.
  hand.rect = {face.x + face.w * 0.5f - side * 0.4f, face.y + face.h * 0.55f - side * 0.4f, side * 0.8f, side * 0.8f};
  hand.texture = ui_image_ahead("needle");
  hand.color = {1.0f, 0.35f, 0.2f, 1};
  auto& c = dial.add_component<SpeedDial>();
  c.needle = &hand;
  // The number and its unit in front of the needle.
  speed_text.object().set_parent(&dial);
  if (GameObject* unit = scene.find("SpeedUnit")) unit->set_parent(&dial);
  return c;
}

}  // namespace bl
