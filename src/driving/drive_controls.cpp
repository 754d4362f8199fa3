/*
 * Builds the dashboard and the on-screen controls on the HUD and attaches the game's callbacks to
 * them. An indicator press lights or dims the arrow and hazard icons from the state it leads to,
 * and a steering choice goes to the pause toggle.
 */
#include "driving/drive_controls.h"

#include "driving/game_manager.h"
#include "platform/vehicle.h"

namespace bl {

void set_icon_lit(GameObject* icon, bool lit) {
  if (!icon) return;
  if (GameObject* off = icon->child(0)) off->set_active(!lit);
  if (GameObject* on = icon->child(1)) on->set_active(lit);
}

void build_drive_controls(GameObject& hud, GameManager& gm) {
  BusDashboard& dash = build_bus_dashboard(hud);
  // The callback keeps a reference to gm, so the manager must live as long as the dashboard can
  // call it.
  dash.on_indicator.push_back([&gm](BusDashboard::Which which, IndicatorState state) {
    switch (which) {
      case BusDashboard::Which::Left:
        set_icon_lit(gm.indicator_left, state == IndicatorState::Left);
        set_icon_lit(gm.indicator_right, false);
        break;
      case BusDashboard::Which::Right:
        set_icon_lit(gm.indicator_right, state == IndicatorState::Right);
        set_icon_lit(gm.indicator_left, false);
        break;
      case BusDashboard::Which::Hazard: {
        const bool lit = state == IndicatorState::All;
        set_icon_lit(gm.indicator_right, lit);
        set_icon_lit(gm.indicator_left, lit);
        set_icon_lit(gm.caution_full, lit);
        break;
      }
    }
  });
  MobileControls& controls = build_mobile_controls(hud);
  controls.on_steering_mode.push_back([](int) {
    if (GameManager::instance) GameManager::instance->Pause_Resume();
  });
}

}  // namespace bl
