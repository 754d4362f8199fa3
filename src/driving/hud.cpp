#include "driving/hud.h"

#include "driving/game_manager.h"
#include "driving/hud_widgets.h"
#include "driving/kilometer_count.h"
#include "platform/minimap.h"

namespace bl {

namespace {
constexpr Color fuel_color{0.95f, 0.7f, 0.1f, 1.0f};

void build_fuel_gauges(Scene& scene, GameObject& hud, GameManager& gm) {
  gm.fuel_mssion_bar = &hud::gauge(scene, "fuelMssionBar", &hud, {20, 70, 220, 18}, fuel_color);
  hud::text(scene, "FuelLabel", &hud, {20, 90, 220, 24}, "Fuel", 18);

  // Free drive's extra gauges and the fuel video offer (hidden in missions).
  GameObject& bar = hud::panel(scene, "fuel_bar", &hud, {20, 120, 220, 18}, {0.1f, 0.1f, 0.1f, 0.6f});
  gm.fuel_bar = &bar;
  gm.fill_image = &hud::gauge(scene, "fill_Image", &bar, {20, 120, 220, 18}, fuel_color);
  GameObject& bar2 = hud::panel(scene, "fuel_bar2", &hud, {20, 145, 220, 18}, {0.1f, 0.1f, 0.1f, 0.6f});
  gm.fuel_bar2 = &bar2;
  gm.fill_image2 = &hud::gauge(scene, "fill_Image2", &bar2, {20, 145, 220, 18}, fuel_color, 0.0f);
  gm.video_icon_for_2x_fuel =
      &hud::button(scene, "VideoIconFor2xFuel", &hud, {250, 120, 60, 43}, "2x", gm, "WatchVideoAdForFreeFuel")
           .object();
}

void build_mission_readouts(Scene& scene, GameObject& hud, GameManager& gm) {
  GameObject& clock = hud::panel(scene, "timerObjectNew", &hud, {560, 10, 160, 50});
  gm.timer_object_new = &clock;
  gm.timer_text = &hud::text(scene, "timerText", &clock, {560, 10, 160, 50}, "0:00", 32);

  GameObject& counter = hud::panel(scene, "checkpoints", &hud, {960, 80, 300, 44});
  hud::text(scene, "CheckpointLabel", &counter, {960, 80, 200, 44}, "CheckPoint: ", 22);
  hud::text(scene, "CheckpointNumber", &counter, {1160, 80, 100, 44}, "00", 22);
  counter.hide();
  gm.checkpoints = &counter;

  GameObject& damage = hud::panel(scene, "demageBar", &hud, {490, 70, 300, 24});
  gm.demage_bar_image = &hud::gauge(scene, "demageBarImage", &damage, {490, 70, 300, 24},
                                    {0.85f, 0.15f, 0.1f, 1.0f}, 0.0f);
  damage.hide();
  gm.demage_bar = &damage;

  GameObject& park = hud::panel(scene, "parkHere", &hud, {540, 160, 200, 60}, {0.1f, 0.35f, 0.8f, 0.9f});
  hud::text(scene, "ParkHereText", &park, {540, 160, 200, 60}, "Park here", 26);
  park.hide();
  gm.park_here = &park;

  GameObject& tips = hud::panel(scene, "messagesPanel", &hud, {390, 600, 500, 60});
  hud::text(scene, "TipFuel", &tips, {390, 600, 500, 60}, "Keep an eye on the fuel gauge.", 22).object().hide();
  hud::text(scene, "TipTime", &tips, {390, 600, 500, 60}, "Drive carefully: every hit damages the bus.", 22)
      .object()
      .hide();
  tips.hide();
  gm.messages_panel = &tips;
}

void build_controls(Scene& scene, GameObject& hud, GameManager& gm) {
  gm.onstop_engine = &hud::button(scene, "OnstopEngine", &hud, {1160, 560, 100, 60}, "Engine", gm, "Start_Engine")
                          .object();
  gm.on_start_engine =
      &hud::button(scene, "onStartEngine", &hud, {1160, 560, 100, 60}, "Engine on", gm, "Kill_Engine").object();
  hud::button(scene, "HornButton", &hud, {1160, 480, 100, 60}, "Horn", gm, "Horn");
  hud::button(scene, "ResetButton", &hud, {1160, 400, 100, 60}, "Reset", gm, "Reset_player");
  hud::button(scene, "PauseButton", &hud, {1200, 10, 70, 50}, "II", gm, "Pause_Resume");
  gm.indicator_left = &hud::two_state_icon(scene, "indicator_left", &hud, {560, 660, 40, 40}, {0.2f, 0.9f, 0.2f, 1});
  gm.caution_full = &hud::two_state_icon(scene, "caution_full", &hud, {620, 660, 40, 40}, {0.95f, 0.2f, 0.1f, 1});
  gm.indicator_right = &hud::two_state_icon(scene, "indicator_right", &hud, {680, 660, 40, 40}, {0.2f, 0.9f, 0.2f, 1});
}
}  // namespace

void build_driving_hud(Scene& scene, GameObject& canvas, GameManager& gm) {
  GameObject& hud = scene.create("GamePlay", &canvas);
  gm.game_play = &hud;
  gm.cash_text = &hud::text(scene, "Cash_text", &hud, {20, 10, 220, 50}, "100", 30);
  gm.speed_text = &hud::text(scene, "speed_Text", &hud, {1000, 640, 140, 60}, "0", 40);
  hud::text(scene, "SpeedUnit", &hud, {1000, 690, 140, 24}, "km/h", 18);

  GameObject& odometer = scene.create("KilometerCount", &hud);
  auto& km = odometer.add_component<KilometerCount>();
  km.counter = &hud::text(scene, "Counter", &odometer, {860, 640, 130, 60}, "00.0", 28);

  build_fuel_gauges(scene, hud, gm);
  build_mission_readouts(scene, hud, gm);
  build_controls(scene, hud, gm);

  GameObject& map = scene.create("MiniMap", &canvas);
  build_minimap(map, {20, 480, 220, 220});
  gm.mini_map = &map;
}

}  // namespace bl
