/*
 * Builds the driving screen under the canvas and stores its widgets in the GameManager, whose
 * methods later show, hide and refill them. build_driving_hud creates the GamePlay object first,
 * because its helpers hang their widgets on it. Control returns through the buttons, bound by
 * GameManager method names given as strings, so renaming such a method means changing its string
 * here too. GameManager's clock code tests the gauge and text fields for null, so one left unset
 * drops its readout without an error.
 */
#include "driving/hud.h"

#include "driving/colour_safe_hud.h"
#include "driving/drive_controls.h"
#include "driving/game_manager.h"
#include "driving/hud_widgets.h"
#include "driving/kilometer_count.h"
#include "platform/minimap.h"

namespace bl {

namespace {
constexpr Color fuel_color{0.95f, 0.7f, 0.1f, 1.0f};

void build_fuel_gauges(Scene& scene, GameObject& hud, GameManager& gm) {
  // Timer_Start takes 0.0044 from this gauge each second, so a full one lasts about 227 seconds (1
  // / 0.0044) before stop_for_refuel holds the bus.
  gm.fuel_mssion_bar = &hud::gauge(scene, "fuelMssionBar", &hud, {20, 70, 220, 18}, fuel_color);
  hud::text(scene, "FuelLabel", &hud, {20, 90, 220, 24}, "Fuel", 18);

  // Free drive's extra gauges and the fuel video offer (hidden in missions).
  GameObject& bar = hud::panel(scene, "fuel_bar", &hud, {20, 120, 220, 18}, {0.1f, 0.1f, 0.1f, 0.6f});
  gm.fuel_bar = &bar;
  // Doubles as the refuel timer: Call_Fuel empties it, advance_refuel adds delta time / 5 per
  // frame, and a fill of 1 brings up the refuel panel's button. Without this gauge advance_refuel
  // returns at once and the refuel never completes.
  gm.fill_image = &hud::gauge(scene, "fill_Image", &bar, {20, 120, 220, 18}, fuel_color);
  GameObject& bar2 = hud::panel(scene, "fuel_bar2", &hud, {20, 145, 220, 18}, {0.1f, 0.1f, 0.1f, 0.6f});
  gm.fuel_bar2 = &bar2;
  // Starts empty; apply_fuel_video fills it once a fuel video has paid, and hides the video button
  // with it.
  gm.fill_image2 = &hud::gauge(scene, "fill_Image2", &bar2, {20, 145, 220, 18}, fuel_color, 0.0f);
  gm.video_icon_for_2x_fuel =
      &hud::button(scene, "VideoIconFor2xFuel", &hud, {250, 120, 60, 43}, "2x", gm, "WatchVideoAdForFreeFuel")
           .object();
}

void build_mission_readouts(Scene& scene, GameObject& hud, GameManager& gm) {
  // Children repeat their panel's coordinates instead of counting from its corner, so moving a
  // panel means moving its children's rectangles as well.
  GameObject& clock = hud::panel(scene, "timerObjectNew", &hud, {800, 15, 170, 50});
  gm.timer_object_new = &clock;
  gm.timer_text = &hud::text(scene, "timerText", &clock, {800, 15, 170, 50}, "0:00", 32);

  GameObject& counter = hud::panel(scene, "checkpoints", &hud, {960, 140, 300, 44});
  hud::text(scene, "CheckpointLabel", &counter, {960, 140, 200, 44}, "CheckPoint: ", 22);
  hud::text(scene, "CheckpointNumber", &counter, {1160, 140, 100, 44}, "00", 22);
  counter.hide();
  gm.checkpoints = &counter;

  // Left, over the minimap: the top middle belongs to the route arrow.
  GameObject& damage = hud::panel(scene, "demageBar", &hud, {20, 166, 220, 18});
  gm.demage_bar_image = &hud::gauge(scene, "demageBarImage", &damage, {20, 166, 220, 18},
                                    {0.85f, 0.15f, 0.1f, 1.0f}, 0.0f);
  auto& colour_safe = damage.add_component<ColourSafeHud>();
  colour_safe.bar = gm.demage_bar_image;
  colour_safe.readout = &hud::text(scene, "demageBarText", &damage, {490, 124, 300, 28}, "", 22);
  // Timer_Start holds back the driving tips while this panel is showing.
  damage.hide();
  gm.demage_bar = &damage;

  GameObject& park = hud::panel(scene, "parkHere", &hud, {540, 160, 200, 60}, {0.1f, 0.35f, 0.8f, 0.9f});
  hud::text(scene, "ParkHereText", &park, {540, 160, 200, 60}, "Park here", 26);
  park.hide();
  gm.park_here = &park;

  // Timer_Start picks a tip by child index from 0 and Off_Message hides the same index, so the
  // tips must stay this panel's first children. Each starts hidden so that showing the panel
  // reveals just the chosen one.
  GameObject& tips = hud::panel(scene, "messagesPanel", &hud, {390, 480, 500, 60});
  hud::text(scene, "TipFuel", &tips, {390, 480, 500, 60}, "Keep an eye on the fuel gauge.", 22).object().hide();
  hud::text(scene, "TipTime", &tips, {390, 480, 500, 60}, "Drive carefully: every hit damages the bus.", 22)
      .object()
      .hide();
  tips.hide();
  gm.messages_panel = &tips;
}

void build_controls(Scene& scene, GameObject& hud, GameManager& gm) {
  // The two engine buttons share one rectangle, and each is named for the engine's state while its
  // press does the opposite: OnstopEngine starts it, onStartEngine kills it.
  gm.onstop_engine = &hud::button(scene, "OnstopEngine", &hud, {1140, 400, 120, 60}, "Engine", gm, "Start_Engine")
                          .object();
  gm.on_start_engine =
      &hud::button(scene, "onStartEngine", &hud, {1140, 400, 120, 60}, "Engine on", gm, "Kill_Engine").object();
  hud::button(scene, "HornButton", &hud, {1140, 320, 120, 60}, "Horn", gm, "Horn");
  hud::button(scene, "ResetButton", &hud, {1140, 240, 120, 60}, "Reset", gm, "Reset_player");
  hud::button(scene, "PauseButton", &hud, {1200, 10, 70, 50}, "II", gm, "Pause_Resume");
  gm.indicator_left = &hud::two_state_icon(scene, "indicator_left", &hud, {540, 75, 30, 16}, {0.2f, 0.9f, 0.2f, 1});
  gm.caution_full = &hud::two_state_icon(scene, "caution_full", &hud, {625, 75, 30, 16}, {0.95f, 0.2f, 0.1f, 1});
  gm.indicator_right = &hud::two_state_icon(scene, "indicator_right", &hud, {710, 75, 30, 16}, {0.2f, 0.9f, 0.2f, 1});
}
}  // namespace

void build_driving_hud(Scene& scene, GameObject& canvas, GameManager& gm) {
  GameObject& hud = scene.create("GamePlay", &canvas);
  gm.game_play = &hud;
  gm.cash_text = &hud::text(scene, "Cash_text", &hud, {20, 10, 220, 50}, "100", 30);
  gm.speed_text = &hud::text(scene, "speed_Text", &hud, {800, 590, 140, 50}, "0", 40);
  hud::text(scene, "SpeedUnit", &hud, {800, 640, 140, 24}, "km/h", 18);

  GameObject& odometer = scene.create("KilometerCount", &hud);
  auto& km = odometer.add_component<KilometerCount>();
  km.counter = &hud::text(scene, "Counter", &odometer, {800, 670, 140, 40}, "00.0", 28);

  build_fuel_gauges(scene, hud, gm);
  build_mission_readouts(scene, hud, gm);
  build_controls(scene, hud, gm);
  build_drive_controls(hud, gm);

  // Parented to the canvas, not to GamePlay, so hiding the HUD doesn't take the map with it;
  // end_on_time_up calls HideMiniMap separately.
  GameObject& map = scene.create("MiniMap", &canvas);
  build_minimap(map, {20, 190, 220, 220});
  gm.mini_map = &map;
}

}  // namespace bl
