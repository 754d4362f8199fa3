#pragma once
// The menu scene's controller: the start and instruction screens, the main menu and its loading
// overlays, the exit dialog, the sound switch, the rate button, the back key, the background
// load of the driving scene with the advert break before it; and, in their own files, the
// garage (main_menu_garage.cpp), the mode and level choice (main_menu_levels.cpp) and the gift
// box (main_menu_gift.cpp). Almost every operation is a button's handler or a step that a
// handler schedules by name.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/instance.h"
#include "platform/object.h"

namespace bl {

class AsyncLoad;
class Button;
class Image;
class SettingsStore;
class Text;

class MainMenu : public Component {
  BL_COMPONENT(MainMenu)
 public:
  // The menu of the current menu scene; the level choice plays its click through it.
  static inline ClassInstance<MainMenu> Instance;
  // Gifts left in the gift box's current batch.
  static inline int remaing_count = 0;
  // Where the menu opens once its start screen ends, back from a drive of this run: the mode
  // choice after a free drive, the level list after a mission. The app's first menu opens on
  // the main menu.
  enum class Reopen { MainMenu, Modes, Levels };
  static inline ClassValue<Reopen> reopen{Reopen::MainMenu};

  // Screens, panels and overlays.
  ObjectRef main_menu_panel;
  ObjectRef startpanel;
  ObjectRef instruction_panel;
  ObjectRef play_button;
  ObjectRef ias_image;
  ObjectRef loading_panel;
  ObjectRef loading_advert_panel;
  ObjectRef laoding_panel;
  ObjectRef quit_panel;
  ObjectRef level_panel;
  ObjectRef level_count_panel;
  ObjectRef gift_panel;
  ObjectRef buy_panel;
  ObjectRef show_panel;
  ObjectRef main_camera;
  Text* cash_text_fo_main_menu = nullptr;
  Text* gift_text_fo_main_menu = nullptr;
  Text* remaining_text = nullptr;
  Button* sound_button = nullptr;  // its label tells whether the sound is on
  std::string store_page_url;

  // The guided tour.
  ObjectRef instruction_panel_tour;  // "instructionPanel"
  ObjectRef gift_arrow;
  ObjectRef garage_arrow;
  ObjectRef level_arrow;
  ObjectRef play_arrow;

  // Garage.
  std::vector<ObjectRef> cars;
  std::vector<ObjectRef> unlock_cars;
  std::vector<ObjectRef> choose_button;
  int player_no = 0;
  ObjectRef lock_btn;
  ObjectRef buy_button;
  ObjectRef select_button;
  ObjectRef price_bar;
  ObjectRef bus_price_text;
  std::vector<std::string> price_text_string;
  std::vector<std::string> new_name;
  Text* bus_name = nullptr;
  Image* passenger = nullptr;
  Image* comfort = nullptr;
  Image* fuel = nullptr;
  Text* passenger_text = nullptr;
  Text* comfort_text = nullptr;
  Text* fuel_text = nullptr;
  Text* bus_name_show = nullptr;
  Image* passenger_show = nullptr;
  Image* comfort_show = nullptr;
  Image* fuel_show = nullptr;
  Text* passenger_text_show = nullptr;
  Text* comfort_text_show = nullptr;
  Text* fuel_text_show = nullptr;
  ObjectRef enough_coins;
  ObjectRef arrow_image;
  ObjectRef failed;

  // Mode and level choice.
  ObjectRef next_mission_error;
  ObjectRef error_text;

  // Gift box.
  ObjectRef gift_button;
  ObjectRef video_ad_for_gift;
  ObjectRef congratx_text;

  // Sound.
  AudioSource* source = nullptr;
  ClipRef button_sound = nullptr;
  AsyncLoad* async = nullptr;
  Reopen reopen_ = Reopen::MainMenu;  // this menu's share of `reopen`, taken when it starts

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  // Front end frame.
  void start_panel_off();
  void how_to_play();
  void start_game();
  void start_main();
  void start_play();
  void garage();
  void on_main();
  void back_to_garage();
  void off_load();
  void quit();
  void quit_yes();
  void sound_setting();
  void sound_status();
  void rate_us();
  void load_next_scene();
  void gameplay_active();
  void load_admob();
  void instructions();
  // The entry into the driving scene: the advert break when an interstitial is ready.
  void enter_driving_scene();
  // The click: the button clip once on the menu's own source at a volume scale.
  void click(float volume_scale);

  // Garage.
  void buy_player();
  void on_car_buy();
  void show_player();
  void on_car_show();
  void next();
  void previous();
  void lock_check();
  void purchase_vehical();
  void enough_off();
  void select_bus();
  void off_arrow();
  void select_bus2();
  void choose_bus(int a);
  void trans_off();

  // Mode and level choice.
  void level_mode_open();  // "Level_Mode"
  void open_level_panel();
  void level_panel_open();  // "Level_Panel"
  void free_mode();
  void level_mode_play();
  void next_error();
  void off_error();

  // Gift box.
  void open_gift_panel();
  void open_gift();
  void off_congratx();
  void watch_video_ad_for_free_gift();
  void reward_for_gift();
  void watch_video_ad_for_free_car();
  void reward_for_car();
  void update_cash();
  void get_box_sound();

  int remaining_gifts() const { return remaing_count; }

 private:
  Routine wait_advert();
  Routine instructions_tour();
  // The loading overlay over a panel change: shown now, `change` after `delay`, gone after 1.5 s.
  void overlay_then(OpName change, double delay);
  void show_cash();
  void show_sound_state();
  void show_remaining();
  void point_to_gift_box(bool gifts_left);
  void set_orbit_camera(bool on);
  void show_level_list();
  void reopen_after_drive();
  // Points the orbit camera at a stage model and turns it on.
  void point_camera_at(GameObject* target);
  SettingsStore& store() const;
};

}  // namespace bl
