/*
 * Rewrites the damage readout on each update: a fill of 0.084 reads "Damage 8%", and the text is
 * emptied when the option is off.
 */
#include "driving/colour_safe_hud.h"

#include <cmath>
#include <string>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace bl {

BL_REFLECT(ColourSafeHud) {}

void ColourSafeHud::update() {
  if (!readout) return;
  const bool on = engine().app().player_options().options().colour_safe_hud && bar;
  readout->text = on ? "Damage " + std::to_string(static_cast<int>(std::lround(bar->fill() * 100.0f))) + "%" : "";
}

}  // namespace bl
