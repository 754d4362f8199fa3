/*
 * Sets up and runs one drive. awake publishes the instance and creates the bus; start then ties
 * the camera, controls, mission and traffic to that bus, and a second later the loading cover
 * gives way to the HUD. The stored level mode chooses between a mission and free drive. From then
 * on update refreshes the map target and the speed, handles Escape and the back key and advances
 * refuelling, while the pause and quit panels stop and restart the clock.
 */
#include "driving/game_manager.h"

#include <cmath>
#include <string>

#include "ads/admob_manager.h"
#include "driving/bus_control.h"
#include "driving/cross_promo_link.h"
#include "driving/drive_levels.h"
#include "driving/traffic_seeding.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/minimap.h"
#include "platform/store.h"
#include "platform/vehicle.h"
#include "progress/keys.h"

namespace bl {

// Scheduled calls find their method by the op name given here, so renaming an op means renaming it
// in the calls too, such as "Dummyloadingoff" in start or "Kill_Engine" in Dummyloadingoff.
BL_REFLECT(GameManager) {
  b.field("CurrentParking", &GameManager::current_parking)
      .field("fail", &GameManager::fail)
      .field("Player_Cars", &GameManager::player_cars)
      .field("levels_position", &GameManager::levels_position)
      .field("position_to_create_player", &GameManager::position_to_create_player)
      .field("Player", &GameManager::player)
      .field("mainCamera", &GameManager::main_camera)
      .field("GamePlay", &GameManager::game_play)
      .field("PausePanel", &GameManager::pause_panel)
      .field("Quit_panel", &GameManager::quit_panel)
      .field("Rate_us_panel", &GameManager::rate_us_panel)
      .field("Unlock_Box_panel", &GameManager::unlock_box_panel)
      .field("StartDummyLoading", &GameManager::start_dummy_loading)
      .field("blackScreen", &GameManager::black_screen)
      .field("loading_advert_panel", &GameManager::loading_advert_panel)
      .field("Fuel_Panel", &GameManager::fuel_panel)
      .field("fuel_bar", &GameManager::fuel_bar)
      .field("fuel_bar2", &GameManager::fuel_bar2)
      .field("VideoIconFor2xFuel", &GameManager::video_icon_for_2x_fuel)
      .field("timerObjectNew", &GameManager::timer_object_new)
      .field("MiniMap", &GameManager::mini_map)
      .field("checkpoints", &GameManager::checkpoints)
      .field("messagesPanel", &GameManager::messages_panel)
      .field("demageBar", &GameManager::demage_bar)
      .field("parkHere", &GameManager::park_here)
      .field("levelComplete", &GameManager::level_complete)
      .field("levelFailObject", &GameManager::level_fail_object)
      .field("MissionDescriptionObj", &GameManager::mission_description_obj)
      .field("MissionDesText", &GameManager::mission_des_text)
      .field("onStartEngine", &GameManager::on_start_engine)
      .field("OnstopEngine", &GameManager::onstop_engine)
      .field("indicator_left", &GameManager::indicator_left)
      .field("indicator_right", &GameManager::indicator_right)
      .field("caution_full", &GameManager::caution_full)
      .field("Cash_text", &GameManager::cash_text)
      .field("speed_Text", &GameManager::speed_text)
      .field("timerText", &GameManager::timer_text)
      .field("fill_Image", &GameManager::fill_image)
      .field("fill_img_on_panel", &GameManager::fill_img_on_panel)
      .field("fill_Image2", &GameManager::fill_image2)
      .field("fuelMssionBar", &GameManager::fuel_mssion_bar)
      .field("demageBarImage", &GameManager::demage_bar_image)
      .field("resultCashText", &GameManager::result_cash_text)
      .field("resultTimeText", &GameManager::result_time_text)
      .field("failReasonText", &GameManager::fail_reason_text)
      .field("failReason", &GameManager::fail_reason)
      .field("source", &GameManager::source)
      .field("CurrentMission", &GameManager::current_mission)
      .field("Mission_description_string", &GameManager::mission_description_string)
      .field("Stars", &GameManager::stars_objects)
      .field("finishWalk", &GameManager::finish_walk)
      .field("Walking_People", &GameManager::walking_people)
      .field("_tutorial", &GameManager::tutorial)
      .field("timeOfGamePlay", &GameManager::time_of_game_play)
      .field("showTimer", &GameManager::show_timer)
      .field("messageIndex", &GameManager::message_index)
      .field("messages", &GameManager::messages)
      .field("Fill_fuel_start", &GameManager::fill_fuel_start)
      .field("pickup", &GameManager::pickup)
      .field("final", &GameManager::final_reached)
      .field("storePageUrl", &GameManager::store_page_url)
      .op("Start_Engine", &GameManager::Start_Engine)
      .op("Kill_Engine", &GameManager::Kill_Engine)
      .op("Horn", &GameManager::Horn)
      .op("Reset_player", &GameManager::Reset_player)
      .op("Pause_Resume", &GameManager::Pause_Resume)
      .op("Quit", &GameManager::Quit)
      .op("Quit_Yes", &GameManager::Quit_Yes)
      .op("Restart_Game", &GameManager::Restart_Game)
      .op("BackToMainMenu", &GameManager::BackToMainMenu)
      .op("Rate_us", &GameManager::Rate_us)
      .op("rateUspopUp_close", &GameManager::rateUspopUp_close)
      .op("update_cash", &GameManager::update_cash)
      .op("ShowMiniMap", &GameManager::ShowMiniMap)
      .op("HideMiniMap", &GameManager::HideMiniMap)
      .op("GetBoxSound", &GameManager::GetBoxSound)
      .op("off", &GameManager::off)
      .op("Find_Player", &GameManager::Find_Player)
      .op("PlayParking", &GameManager::PlayParking)
      .op("Dummyloadingoff", &GameManager::Dummyloadingoff)
      .op("Timer_Start", &GameManager::Timer_Start)
      .op("callTime", &GameManager::callTime)
      .op("stopTimer", &GameManager::stopTimer)
      .op("Off_Message", &GameManager::Off_Message)
      .op("Call_Fuel", &GameManager::Call_Fuel)
      .op("fillfuel", &GameManager::fillfuel)
      .op("OnClickFuelFill", &GameManager::OnClickFuelFill)
      .op("WatchVideoAdForFreeFuel", &GameManager::WatchVideoAdForFreeFuel)
      .op("timer", &GameManager::timer)
      .op("show_admob", &GameManager::show_admob)
      .op("Load_admob", &GameManager::Load_admob)
      .op("CallComplete", &GameManager::CallComplete)
      .op("CallFail", &GameManager::CallFail)
      .op("stars", &GameManager::stars)
      .op("OnLevelCompleteParkings", &GameManager::OnLevelCompleteParkings)
      .op("NextFunc", &GameManager::NextFunc)
      .op("Continue_Afterwin", &GameManager::Continue_Afterwin)
      .op("Back_from_desc", &GameManager::Back_from_desc)
      .op("show_admob_Pass", &GameManager::show_admob_Pass)
      .op("show_admob_Fail", &GameManager::show_admob_Fail);
}

// The bus is created here and not in start, because start already hands it on to the camera, the
// controls, the mission and the traffic. The time scale goes back to 1 because a drive restarted
// or left from the pause panel had set it to 0, and the scene loads in this class do not restore
// it.
void GameManager::awake() {
  instance = this;
  create_bus();
  show(onstop_engine);
  hide(on_start_engine);
  engine().clock().set_time_scale(1.0f);
}

void GameManager::on_destroy() { instance.release(this); }

// Missions put the bus at the level's start point, free drive at its own start. A level or bus
// number outside the scene's tables falls back to a playable one (see drive_levels.h), so no
// reachable level leaves the player without a bus.
void GameManager::create_bus() {
  SettingsStore& store = engine().store();
  Log& log = engine().log();
  const int bus = drive_bus_index(keys::player_no.get(store), static_cast<int>(player_cars.size()), log);
  // An empty bus table gives -1. The drive then goes on without a player, which is why later steps
  // test the pointer before they use it.
  if (bus < 0) return;
  GameObject* at = position_to_create_player;
  if (keys::level_mode.get(store) != 0) {
    const int stored = keys::levels.get(store);
    const int level = drive_level(stored, static_cast<int>(levels_position.size()));
    if (level != stored && level > 0) {
      // Every part of the scene reads "levels": they must agree on the level being played.
      log.line("level " + std::to_string(stored) + " has no start point: playing level " + std::to_string(level));
      // Stored before start copies the level into current_parking, so a corrected level is also
      // the one that picks the passengers at the finish.
      keys::levels.set(store, level);
    }
    // Levels count from 1 and the table from 0: level 7 starts at entry 6. With an empty table the
    // level is 0 and the free-drive start is used instead.
    if (level > 0) at = levels_position[static_cast<std::size_t>(level - 1)];
  }
  if (!at) return;
  player = &object().scene().instantiate(*player_cars[static_cast<std::size_t>(bus)], at->position(),
                                         at->rotation());
}

void GameManager::start() {
  SettingsStore& store = engine().store();
  // Read after create_bus has run, so this is the level being played and not an out-of-range
  // number from the store.
  current_parking = keys::levels.get(store);
  show(start_dummy_loading);
  hide(pause_panel);
  hide(game_play);
  hide(quit_panel);
  // From here on the free-drive start point moves with the bus.
  if (position_to_create_player && player) position_to_create_player->set_parent(player, true);
  if (timer_text) timer_colour_ = timer_text->color;
  // The camera has to be found before link_bus_controls, which gives it the bus to follow.
  main_camera = find_follow_camera(object().scene());
  link_bus_controls();
  update_cash();
  hide(rate_us_panel);
  if (keys::level_mode.get(store) != 0) {
    hide(fuel_panel);
    hide(video_icon_for_2x_fuel);
    hide(fuel_bar);
    hide(fuel_bar2);
    PlayParking();
    ShowMiniMap();
  } else {
    // In free drive Timer_Start runs once a second, the first time after one second. Missions use
    // callTime instead, scheduled by PlayParking.
    invoke_repeating("Timer_Start", 1.0, 1.0);
    HideMiniMap();
    hide(timer_object_new);
  }
  // Comes after PlayParking, because the parking passed to the traffic seeding is worked out from
  // current_mission, which PlayParking sets.
  seed_traffic();
  invoke("Dummyloadingoff", 1.0);
  if (AdmobManager::instance) {
    Load_admob();
    if (auto* audio = AdmobManager::instance->object().get_component<AudioSource>()) audio->set_volume(0.028f);
  }
  reset_cross_promo_banners();
}

// The camera and the on-screen controls work on this drive's bus (rather than looking for one
// every frame).
void GameManager::link_bus_controls() {
  // A player without a vehicle controller leaves the camera and the controls unlinked.
  auto* bus = player ? player->get_component<VehicleController>() : nullptr;
  if (!bus) return;
  if (auto* follow = main_camera ? main_camera->get_component<FollowCamera>() : nullptr) follow->target = player;
  if (!game_play) return;
  std::vector<MobileControls*> controls;
  game_play->get_components_in_children(controls, true);
  for (auto* c : controls) c->vehicle = bus;
  std::vector<BusDashboard*> dashboards;
  game_play->get_components_in_children(dashboards, true);
  for (auto* d : dashboards) d->vehicle = bus;
}

void GameManager::seed_traffic() {
  if (!player) return;
  // The command line's --traffic wins for its run; else the player's traffic density.
  std::string wanted = engine().app().option("traffic");
  // The stored density is turned into text so that both sources go through the same reading in
  // drive_traffic_wanted.
  if (wanted.empty()) wanted = std::to_string(engine().app().player_options().options().traffic);
  seed_drive_traffic(engine().traffic(), *player, engine().log(), drive_traffic_wanted(wanted, engine().log()),
                     drive_parking(*player, current_mission, level_route));
}

// The level's environment was built with the scene (hidden); it comes to life here.
void GameManager::PlayParking() {
  current_mission = prepared_mission;
  // The bus is handed over before the mission is shown, so components that wake with it already
  // have their target; a countdown zone, for example, looks for a bus in its awake when it has
  // none.
  hand_bus_to_mission();
  show(current_mission);
  time_of_game_play = 350;
  // Shows the full time at once; the first callTime follows only 2 s later.
  show_mission_time();
  invoke("callTime", 2.0);
}

// Components of the environment that act on the bus (the countdown zones' brake) have a
// "player" field; the bus exists only now, so the set-up hands it over by that name.
void GameManager::hand_bus_to_mission() {
  // The field is found by its reflected name, so a component that reflects it under another name
  // is passed over without a message. A matching field is set even if it already held a target.
  if (!current_mission || !player) return;
  std::vector<Component*> parts;
  current_mission->get_components_in_children(parts, true);
  for (Component* c : parts)
    if (const FieldInfo* f = c->class_info().field("player")) f->set(*c, Value(player));
}

void GameManager::Dummyloadingoff() {
  hide(start_dummy_loading);
  // The tutorial opens as long as the stored "tuto" value is 0. The loop ends at the first
  // component whose call returns true, so at most one of them is started this way.
  if (keys::tuto.get(engine().store()) == 0 && tutorial) {
    tutorial->show();
    for (auto& c : tutorial->components())
      if (c->call("StartTutorial")) break;
  }
  show(game_play);
  // Puts the drive into its engine-off state 0.4 s after the HUD appears, with the matching icon
  // shown. Start_Engine reverses both.
  invoke("Kill_Engine", 0.4);
}

void GameManager::update() {
  // The component is looked up again only while none is held or when mini_map has come to mean
  // another object.
  if (!map_ || &map_->object() != mini_map.get()) map_ = mini_map ? mini_map->get_component<Minimap>() : nullptr;
  // Set on every update because Find_Player can replace the player during the drive.
  if (map_) map_->target = player;
  if (speed_text) {
    // Reversing reads as a negative speed; the text is made again only when the number changes.
    const VehicleController* bus = bus_.of(player);
    const long rounded = std::lround(bus ? bus->forward_speed_kmh() : 0.0f);
    const long kmh = rounded == 0 ? 0L : rounded;
    // The text object is compared as well as the number: a newly assigned text is written even
    // when the speed has not changed.
    if (kmh != shown_kmh_ || speed_text != speed_shown_on_) {
      speed_text->text = std::to_string(kmh);
      shown_kmh_ = kmh;
      speed_shown_on_ = speed_text;
    }
  }
  apply_fuel_video();
  Input& input = engine().input();
  // Escape pauses and resumes a drive, as desktop games do; elsewhere it is the back key.
  if (input.key_down(Key::Escape) &&
      (showing(pause_panel) || (showing(game_play) && engine().clock().time_scale() != 0.0f))) {
    input.consume(Key::Escape);
    Pause_Resume();
  } else if (input.back_down()) {
    // With the pause panel open, back resumes. Otherwise it toggles the quit prompt, so a second
    // press closes it again. While the fuel panel, the advert panel, the loading cover or the
    // black screen shows, the press does nothing.
    if (showing(pause_panel)) {
      Pause_Resume();
    } else if (!showing(fuel_panel) && !showing(loading_advert_panel) && !showing(start_dummy_loading) &&
               !showing(black_screen)) {
      Quit();
    }
  }
  advance_refuel();
}

// Gaining focus returns at once, so a drive paused by losing focus waits for the player to resume
// it.
void GameManager::on_application_focus(bool focused) {
  // A drive is under way while its controls show and nothing has stopped the clock.
  if (focused || !showing(game_play) || engine().clock().time_scale() == 0.0f) return;
  // This call is a toggle. The test above lets it through only while the HUD shows and time runs,
  // so it opens the panel here and does not close one the player had opened.
  Pause_Resume();
}

void GameManager::click(float volume) {
  if (source) source->play_one_shot(button_sound, volume);
}

// The two icons change together with the engine here and in Kill_Engine; code that calls the bus
// functions directly does not pass through this swap.
void GameManager::Start_Engine() {
  show(on_start_engine);
  hide(onstop_engine);
  bus_start_engine(player);
}

void GameManager::Kill_Engine() {
  show(onstop_engine);
  hide(on_start_engine);
  bus_kill_engine(player);
}

void GameManager::Horn() {
  if (source) source->play_one_shot(horn, 0.7f);
}

void GameManager::Reset_player() {
  click(0.7f);
  bus_reset(player);
}

// Pause and the quit prompt are the same toggle on their own panel: closing gives back time and
// sound, opening takes them. Sound comes back only if the player has it on in the menu.
void GameManager::toggle_panel(GameObject* panel, bool reset_banners) {
  SettingsStore& store = engine().store();
  const bool missions = keys::level_mode.get(store) == 1;
  // The panel's own visibility is the paused state; there is no separate flag. Code that shows or
  // hides one of these panels without this method must set the clock, the sound and the HUD
  // itself.
  if (showing(panel)) {
    engine().clock().set_time_scale(1.0f);
    engine().audio().set_master_volume(keys::sound.get(store) == 0 ? 0.0f : 1.0f);
    hide(panel);
    show(game_play);
    if (missions) ShowMiniMap();
  } else {
    // The map's canvas is switched on its own because hiding game_play is a separate step; free
    // drive skips this, since start has already turned the map off.
    if (missions) HideMiniMap();
    engine().clock().set_time_scale(0.0f);
    engine().audio().set_master_volume(0.0f);
    show(panel);
    hide(game_play);
  }
  if (reset_banners) reset_cross_promo_banners();
  click(0.7f);
}

void GameManager::Pause_Resume() { toggle_panel(pause_panel, true); }

void GameManager::Quit() { toggle_panel(quit_panel, false); }

void GameManager::Quit_Yes() {
  click(0.7f);
  engine().app().quit();
}

// Nothing is reset by hand: loading scene 1 runs awake and start again, which rebuild the drive
// from the stored bus and level.
void GameManager::Restart_Game() {
  click(0.7f);
  engine().scenes().load(1);
}

void GameManager::BackToMainMenu() {
  click(0.7f);
  engine().scenes().load(0);
}

void GameManager::Rate_us() {
  if (showing(rate_us_panel)) hide(rate_us_panel);
  click(0.7f);
  // A refused link leaves a line in the log and the drive carries on.
  if (!engine().app().open_url(store_page_url)) engine().log().line("store page link refused: " + store_page_url);
}

void GameManager::rateUspopUp_close() { hide(rate_us_panel); }

// The text does not follow the stored score by itself, so code that changes the score has to call
// this for the new amount to show.
void GameManager::update_cash() {
  if (cash_text) cash_text->text = std::to_string(keys::game_score.get(engine().store()));
}

// Only the canvas on child 1 is switched. The mini_map object itself stays as it is, so update
// keeps giving the map its target while it is out of sight, and the map follows the right bus when
// it returns.
void GameManager::ShowMiniMap() {
  if (GameObject* c = mini_map ? mini_map->child(1) : nullptr)
    if (auto* canvas = c->get_component<Canvas>()) canvas->set_enabled(true);
}

void GameManager::HideMiniMap() {
  if (GameObject* c = mini_map ? mini_map->child(1) : nullptr)
    if (auto* canvas = c->get_component<Canvas>()) canvas->set_enabled(false);
}

void GameManager::GetBoxSound() { click(1.0f); }

void GameManager::off() { hide(unlock_box_panel); }

// Changes the player alone. The map target and the speed follow on the next update, whereas the
// camera and the on-screen controls get their bus from link_bus_controls, which is not called
// here.
void GameManager::Find_Player() { player = object().scene().find_with_tag("Player"); }

}  // namespace bl
