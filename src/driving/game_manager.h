#pragma once
// The driving scene's controller: creates the chosen bus at the level's start, runs the driving
// screen's controls, the once-a-second mission clock with its fuel gauge and refuel panel, and
// the level's end (stars, cash, unlock, result panels with their advert break).
//
// Set-up and screen controls live in game_manager.cpp, the clock and fuel in
// game_manager_clock.cpp, the level's end in game_manager_outcome.cpp.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/instance.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace bl {

// Mission seconds as the clock shows them: "2:05".
std::string mission_clock_text(int seconds);

class Minimap;

class GameManager : public Component {
  BL_COMPONENT(GameManager)
 public:
  static inline ClassInstance<GameManager> instance;

  // Identity and mode.
  int current_parking = 0;  // the level being played, from "levels"
  bool fail = false;        // the level has ended (won or failed)

  // Bus and start points.
  std::vector<const Template*> player_cars;     // by "PlayerNo"
  std::vector<ObjectRef> levels_position;     // entry N-1: start of level N
  ObjectRef position_to_create_player;  // the free-drive start
  ObjectRef player;                 // the bus of this drive
  ObjectRef main_camera;            // carries the follow camera

  // Screens and panels.
  ObjectRef game_play;
  ObjectRef pause_panel;
  ObjectRef quit_panel;
  ObjectRef rate_us_panel;
  ObjectRef unlock_box_panel;
  ObjectRef start_dummy_loading;
  ObjectRef black_screen;
  ObjectRef loading_advert_panel;
  ObjectRef fuel_panel;
  ObjectRef fuel_bar;
  ObjectRef fuel_bar2;
  ObjectRef video_icon_for_2x_fuel;
  ObjectRef timer_object_new;
  ObjectRef mini_map;  // child 1 holds the minimap's canvas
  ObjectRef checkpoints;
  ObjectRef messages_panel;
  ObjectRef demage_bar;
  ObjectRef park_here;
  ObjectRef level_complete;
  ObjectRef level_fail_object;
  ObjectRef mission_description_obj;
  ObjectRef mission_des_text;
  ObjectRef on_start_engine;
  ObjectRef onstop_engine;
  ObjectRef indicator_left;
  ObjectRef indicator_right;
  ObjectRef caution_full;

  // HUD texts and gauges.
  Text* cash_text = nullptr;
  Text* speed_text = nullptr;
  Text* timer_text = nullptr;
  Image* fill_image = nullptr;
  Image* fill_img_on_panel = nullptr;
  Image* fill_image2 = nullptr;
  Image* fuel_mssion_bar = nullptr;
  Image* demage_bar_image = nullptr;
  // The result panels' lines: the cash a win earned, the mission time left, why a level failed.
  Text* result_cash_text = nullptr;
  Text* result_time_text = nullptr;
  Text* fail_reason_text = nullptr;

  // Sound.
  AudioSource* source = nullptr;
  ClipRef button_sound = nullptr;
  ClipRef horn = nullptr;
  ClipRef beep = nullptr;
  ClipRef low_time_beep = nullptr;  // each second of the mission's last half minute

  // Mission.
  ObjectRef current_mission;  // this level's environment
  std::vector<std::string> mission_description_string;  // level 1 at index 0
  std::vector<ObjectRef> stars_objects;               // "Stars": the result panel's three
  std::vector<const Template*> finish_walk;             // entry N-1: level N
  ObjectRef walking_people;
  ObjectRef tutorial;  // "_tutorial": the object of the tutorial component

  // Mission counters.
  int time_of_game_play = 0;
  int show_timer = 0;
  int message_index = 0;
  bool messages = true;
  bool fill_fuel_start = false;
  bool pickup = false;
  bool final_reached = false;  // "final"
  // Why the level is about to fail, shown on the failure panel; set by whatever ends the drive.
  std::string fail_reason;

  std::string store_page_url;

  // The environment the scene built for this level (hidden until the mission is set up).
  ObjectRef prepared_mission;
  // The level's route (the points its autopilot drives through): parked cars keep off it.
  std::vector<Vec3> level_route;

  void awake() override;
  void start() override;
  void update() override;
  // Losing the focus mid-drive opens the pause panel, so the player comes back to a paused drive.
  void on_application_focus(bool focused) override;
  void on_destroy() override;

  // Driving screen.
  void Start_Engine();
  void Kill_Engine();
  void Horn();
  void Reset_player();
  void Pause_Resume();
  void Quit();
  void Quit_Yes();
  void Restart_Game();
  void BackToMainMenu();
  void Rate_us();
  void rateUspopUp_close();
  void update_cash();
  void ShowMiniMap();
  void HideMiniMap();
  void GetBoxSound();
  void off();
  void Find_Player();
  void PlayParking();
  void Dummyloadingoff();

  // Mission clock and fuel.
  void Timer_Start();
  void callTime();
  void stopTimer();
  void Off_Message();
  void Call_Fuel();
  void fillfuel();
  void OnClickFuelFill();
  void WatchVideoAdForFreeFuel();
  void timer();
  void show_admob();
  void Load_admob();
  // The bus is held where it stands: its tank is empty (until the refuel panel's continue) or
  // passengers are boarding (until the boarding zone's end). Whichever of the two ends last
  // hands the bus back: engine, follow camera and HUD. Once the level has ended, for good.
  bool bus_held() const;
  // Unless the bus is still held: the follow camera follows again and the engine starts; false
  // when it stays held.
  bool release_bus();

  // Level outcome.
  void CallComplete();
  void CallFail();
  void stars();
  void OnLevelCompleteParkings();
  void NextFunc();
  void Continue_Afterwin();
  void Back_from_desc();
  void show_admob_Pass();
  void show_admob_Fail();

 private:
  void click(float volume);
  void toggle_panel(GameObject* panel, bool reset_banners);
  void create_bus();
  void link_bus_controls();
  void hand_bus_to_mission();
  void seed_traffic();
  void apply_fuel_video();
  void advance_refuel();
  void show_mission_time();
  void warn_low_time();
  void end_on_time_up();
  void stop_for_refuel();
  bool interstitial_ready() const;
  // Won or failed, or standing at the finish.
  bool level_ended() const;
  Routine advert_break(GameObject* panel_after, double wait_before_reload);

  bool tank_empty_ = false;
  ComponentRef<Minimap> map_;  // the Minimap of mini_map, looked up again when mini_map changes
  BusControllerRef bus_;       // the controller of player
  long shown_kmh_ = 0;         // the speed speed_text shows
  Text* speed_shown_on_ = nullptr;
  Color timer_colour_{1, 1, 1, 1};  // the readout's own colour, back once time is no longer short
};

}  // namespace bl
