/*
 * Runs the menu from its start screen to the driving scene by showing and hiding panels, with
 * delayed steps invoked by their registered names. awake publishes the instance, start prepares
 * the state and schedules the background scene load, and update handles input and pending gift
 * rewards. Leaving the start screen leads to the instruction screen or straight to start_main,
 * which runs the tour or reopens the panel of the last drive. Every entry into the drive ends in
 * gameplay_active, which releases the loaded scene.
 */
#include "frontend/main_menu.h"

#include <string>

#include "ads/admob_manager.h"
#include "frontend/cross_promo_hook.h"
#include "frontend/water_flow_orbit_camera.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(MainMenu) {
  // remaing_count is static and has no member pointer to register as a field, so it is exposed
  // through a getter.
  b.property("remaing_count", &MainMenu::remaining_gifts)
      .field("MainMenuPanel", &MainMenu::main_menu_panel)
      .field("startpanel", &MainMenu::startpanel)
      .field("instruction_Panel", &MainMenu::instruction_panel)
      .field("playButton", &MainMenu::play_button)
      .field("iasImage", &MainMenu::ias_image)
      .field("LoadingPanel", &MainMenu::loading_panel)
      .field("loading_advert_panel", &MainMenu::loading_advert_panel)
      .field("Laoding_panel", &MainMenu::laoding_panel)
      .field("Quit_panel", &MainMenu::quit_panel)
      .field("level_Panel", &MainMenu::level_panel)
      .field("levelCount_Panel", &MainMenu::level_count_panel)
      .field("gift_Panel", &MainMenu::gift_panel)
      .field("buy_Panel", &MainMenu::buy_panel)
      .field("show_Panel", &MainMenu::show_panel)
      .field("mainCamera", &MainMenu::main_camera)
      .field("Cash_textFoMainMenu", &MainMenu::cash_text_fo_main_menu)
      .field("gift_textFoMainMenu", &MainMenu::gift_text_fo_main_menu)
      .field("remaining_Text", &MainMenu::remaining_text)
      .field("storePageUrl", &MainMenu::store_page_url)
      .field("instructionPanel", &MainMenu::instruction_panel_tour)
      .field("giftArrow", &MainMenu::gift_arrow)
      .field("garageArrow", &MainMenu::garage_arrow)
      .field("levelArrow", &MainMenu::level_arrow)
      .field("playArrow", &MainMenu::play_arrow)
      .field("cars", &MainMenu::cars)
      .field("unlock_Cars", &MainMenu::unlock_cars)
      .field("choose_Button", &MainMenu::choose_button)
      .field("playerNo", &MainMenu::player_no)
      .field("LockBtn", &MainMenu::lock_btn)
      .field("buyButton", &MainMenu::buy_button)
      .field("selectButton", &MainMenu::select_button)
      .field("price_bar", &MainMenu::price_bar)
      .field("busPrice_text", &MainMenu::bus_price_text)
      .field("price_Text_string", &MainMenu::price_text_string)
      .field("new_nAME", &MainMenu::new_name)
      .field("busName", &MainMenu::bus_name)
      .field("passenger", &MainMenu::passenger)
      .field("comfort", &MainMenu::comfort)
      .field("fuel", &MainMenu::fuel)
      .field("passenger_Text", &MainMenu::passenger_text)
      .field("comfort_Text", &MainMenu::comfort_text)
      .field("fuel_Text", &MainMenu::fuel_text)
      .field("busName_show", &MainMenu::bus_name_show)
      .field("passenger_show", &MainMenu::passenger_show)
      .field("comfort_show", &MainMenu::comfort_show)
      .field("fuel_show", &MainMenu::fuel_show)
      .field("passenger_Text_show", &MainMenu::passenger_text_show)
      .field("comfort_Text_show", &MainMenu::comfort_text_show)
      .field("fuel_Text_show", &MainMenu::fuel_text_show)
      .field("enoughCoins", &MainMenu::enough_coins)
      .field("arrow_image", &MainMenu::arrow_image)
      .field("failed", &MainMenu::failed)
      .field("nextMissionError", &MainMenu::next_mission_error)
      .field("errorText", &MainMenu::error_text)
      .field("gift_Button", &MainMenu::gift_button)
      .field("videoAdForGift", &MainMenu::video_ad_for_gift)
      .field("congratx_Text", &MainMenu::congratx_text)
      .field("source", &MainMenu::source);
  // `invoke` schedules steps by these strings, such as "off_load" and "On_Main"; a name changed
  // here must change in its callers too.
  b.op("Start_panel_off", &MainMenu::start_panel_off)
      .op("Start_Game", &MainMenu::start_game)
      .op("How_To_Play", &MainMenu::how_to_play)
      .op("Start_Main", &MainMenu::start_main)
      .op("Start_Play", &MainMenu::start_play)
      .op("Garage", &MainMenu::garage)
      .op("On_Main", &MainMenu::on_main)
      .op("Back_To_Garage", &MainMenu::back_to_garage)
      .op("off_load", &MainMenu::off_load)
      .op("Quit", &MainMenu::quit)
      .op("Quit_Yes", &MainMenu::quit_yes)
      .op("SoundSetting", &MainMenu::sound_setting)
      .op("SoundStatus", &MainMenu::sound_status)
      .op("Rate_us", &MainMenu::rate_us)
      .op("Load_next_Scene", &MainMenu::load_next_scene)
      .op("Gameplay_active", &MainMenu::gameplay_active)
      .op("Load_admob", &MainMenu::load_admob)
      .op("Instructions", &MainMenu::instructions)
      .op("Buy_Player", &MainMenu::buy_player)
      .op("on_Car_Buy", &MainMenu::on_car_buy)
      .op("Show_Player", &MainMenu::show_player)
      .op("on_Car_Show", &MainMenu::on_car_show)
      .op("Next", &MainMenu::next)
      .op("Previous", &MainMenu::previous)
      .op("LockCheck", &MainMenu::lock_check)
      .op("Purchase_vehical", &MainMenu::purchase_vehical)
      .op("Enough_Off", &MainMenu::enough_off)
      .op("Select_Bus", &MainMenu::select_bus)
      .op("Off_arrow", &MainMenu::off_arrow)
      .op("Select_Bus2", &MainMenu::select_bus2)
      .op("Choose_Bus", &MainMenu::choose_bus)
      .op("Trans_off", &MainMenu::trans_off)
      .op("Level_Mode", &MainMenu::level_mode_open)
      .op("Open_Level_Panel", &MainMenu::open_level_panel)
      .op("Level_Panel", &MainMenu::level_panel_open)
      .op("Free_Mode", &MainMenu::free_mode)
      .op("Level_Mode_Play", &MainMenu::level_mode_play)
      .op("NextError", &MainMenu::next_error)
      .op("OffError", &MainMenu::off_error)
      .op("Open_Gift_Panel", &MainMenu::open_gift_panel)
      .op("open_Gift", &MainMenu::open_gift)
      .op("Off_Congratx", &MainMenu::off_congratx)
      .op("WatchVideoAdForFreeGift", &MainMenu::watch_video_ad_for_free_gift)
      .op("RewardForGift", &MainMenu::reward_for_gift)
      .op("WatchVideoAdForFreeCar", &MainMenu::watch_video_ad_for_free_car)
      .op("RewardForCar", &MainMenu::reward_for_car)
      .op("UpdateCash", &MainMenu::update_cash)
      .op("GetBoxSound", &MainMenu::get_box_sound);
}

namespace {


// Where `On_Main` puts the menu camera: the main view of the stage.
const Vec3 home_position{-3.449985f, 2.176874f, -9.016046f};
// In degrees; on_main converts it with euler_deg.
const Vec3 home_euler{4.831f, 27.695f, -0.413f};

constexpr double start_screen_seconds = 6.0;
constexpr double background_load_delay = 0.2;
constexpr double overlay_seconds = 1.5;
// Shorter than overlay_seconds, so on_main rearranges the panels while the overlay still covers
// them, 0.7 s before it goes.
constexpr double back_to_main_delay = 0.8;

}  // namespace

SettingsStore& MainMenu::store() const { return engine().store(); }

void MainMenu::click(float volume_scale) {
  // start fills `source`, so a click before that, or without a clip, is silent.
  if (source && button_sound) source->play_one_shot(button_sound, volume_scale);
}

void MainMenu::awake() {
  Instance = this;
  // quit stops the clock with a scale of 0, so a new menu sets it running again.
  engine().clock().set_time_scale(1.0f);
  engine().app().keep_screen_awake(true);
}

// Withdraws what awake published; Levelselection tests Instance before it clicks through it.
void MainMenu::on_destroy() { Instance.release(this); }

void MainMenu::start() {
  engine().audio().set_master_volume(1.0f);
  show_sound_state();
  source = object().get_component<AudioSource>();
  hide(main_menu_panel);
  // A nonzero stored count leaves no gifts in the batch; 0 gives 2.
  remaing_count = keys::counts.get(store()) != 0 ? 0 : 2;
  show_remaining();
  show(startpanel);
  // Takes the request into this menu's own copy, then resets the shared value, so a drive's choice
  // is used by one menu and not by the next.
  reopen_ = reopen.get();
  reopen = Reopen::MainMenu;
  keys::level_mode.set(store(), 0);
  show_cash();
  lock_check();
  // The load starts at 0.2 s, well inside the start screen's 6 s, so much of it can pass while
  // that screen is up.
  invoke("Load_next_Scene", background_load_delay);
  invoke("Start_panel_off", start_screen_seconds);
  load_admob();
  engine().log().line("value is" + std::to_string(keys::unlock.get(store())));
}

void MainMenu::update() {
  const Input& in = engine().input();
  // The return keeps a back key pressed in the same frame from also opening the quit dialog.
  if (showing(startpanel) && (in.mouse_down(0) || in.key_down(Key::Enter) || in.key_down(Key::Space))) {
    start_panel_off();
    return;
  }
  const bool overlay = showing(loading_advert_panel) || showing(loading_panel) || showing(startpanel);
  if (engine().input().back_down()) {
    engine().log().line("TEST");
    // Back closes the gift or level count panel even when an overlay is up, does nothing under an
    // overlay alone, and otherwise toggles the quit dialog.
    if (!overlay && !showing(gift_panel) && !showing(level_count_panel))
      quit();
    else if (showing(gift_panel) || showing(level_count_panel))
      back_to_garage();
  }
  // The flag is polled from the store, so whatever sets it to 1 need not call the menu.
  if (keys::reward_gift.get(store()) == 1) reward_for_gift();
}

// Requests adverts ahead of use, because enter_driving_scene takes the advert break only if an
// interstitial is ready at that moment.
void MainMenu::load_admob() {
  if (!AdmobManager::instance) return;
  AdmobManager::instance->request_interstitial(false);
  AdmobManager::instance->request_rewarded_video("Vehicle");
}

// The start screen ends after its time or at the player's first click or key. "How to play"
// follows on the first start only; later starts go straight to the menu.
void MainMenu::start_panel_off() {
  // A second call finds the panel hidden and returns, so the click and the timer cannot both open
  // the next screen.
  if (!showing(startpanel)) return;
  cancel_invoke("Start_panel_off");
  hide(startpanel);
  if (keys::tutorial.get(store()) == 0)
    show(instruction_panel);
  else
    start_main();
}

// Back from a drive, the menu opens where that drive was chosen, so the next level is a click
// away.
void MainMenu::reopen_after_drive() {
  // Reopen::MainMenu matches neither test and leaves the main menu as it is.
  if (reopen_ == Reopen::Levels) show_level_list();
  if (reopen_ == Reopen::Modes) show(level_panel);
}

// The start screen's "How to play" button: the instruction screen on request.
void MainMenu::how_to_play() {
  click(0.75f);
  // Drops the pending timer, since the player has already left the start screen.
  cancel_invoke("Start_panel_off");
  hide(startpanel);
  show(instruction_panel);
}

// The clicked way into start_main: it adds the sound and a new banner choice, which the automatic
// path from start_panel_off goes without.
void MainMenu::start_game() {
  click(0.75f);
  start_main();
  reset_main_banners();
}

void MainMenu::start_main() {
  hide(instruction_panel);
  show(main_menu_panel);
  show(play_button);
  // A first start walks the player through the main menu once; "tutorial" remembers it.
  if (keys::tutorial.get(store()) == 0 && instruction_panel_tour)
    instructions();
  else
    reopen_after_drive();
}

// Keep `delay` under 1.5 s: with a longer one, off_load would uncover the old panels before
// `change` runs.
void MainMenu::overlay_then(OpName change, double delay) {
  show(loading_panel);
  invoke(change, delay);
  invoke("off_load", overlay_seconds);
}

// PLAY leads into the game: the choice of free drive or missions, as the Drive button opens it.
void MainMenu::start_play() {
  click(0.7f);
  show(level_panel);
}

// Clears these parts away for the garage view; on_main brings the image and the play button back.
void MainMenu::garage() {
  for (GameObject* o : {ias_image, play_button, level_panel, show_panel, gift_panel, buy_panel}) hide(o);
}

void MainMenu::off_load() { hide(loading_panel); }

void MainMenu::set_orbit_camera(bool on) {
  // Without a camera, or an orbit component on it, the call does nothing.
  if (!main_camera) return;
  if (auto* orbit = main_camera->get_component<WaterFlowOrbitCamera>()) orbit->set_enabled(on);
}

void MainMenu::on_main() {
  show(ias_image);
  show(play_button);
  // A player_no outside the list hides nothing.
  if (player_no >= 0 && player_no < static_cast<int>(cars.size())) hide(cars[static_cast<std::size_t>(player_no)]);
  // Only the first entry stays active, whichever was on before.
  for (std::size_t i = 0; i < unlock_cars.size(); ++i) unlock_cars[i]->set_active(i == 0);
  // The orbit goes off before the fixed pose is set below, so it cannot steer the camera away from
  // it.
  set_orbit_camera(false);
  show(main_menu_panel);
  if (main_camera) main_camera->set_pose(home_position, euler_deg(home_euler));
  if (showing(level_panel)) hide(level_panel);
}

void MainMenu::back_to_garage() {
  click(0.7f);
  // The three tests are independent, so one call deals with each of these panels that is open.
  // level_panel stays up beneath the overlay until on_main hides it at 0.8 s, while
  // level_count_panel is hidden at once.
  if (showing(level_panel)) {
    show(loading_panel);
    invoke("On_Main", back_to_main_delay);
    invoke("off_load", overlay_seconds);
  }
  if (showing(gift_panel)) {
    // A gift box opened over the buy panel returns to that panel, so the image and play button
    // must stay hidden.
    const bool over_buy_panel = showing(buy_panel);
    hide(gift_panel);
    if (!over_buy_panel) {
      show(ias_image);
      show(play_button);
    }
  }
  if (showing(level_count_panel)) {
    hide(level_count_panel);
    show(loading_panel);
    invoke("On_Main", back_to_main_delay);
    invoke("off_load", overlay_seconds);
  }
  reset_main_banners();
}

// One toggle both opens and closes the dialog: opening stops time and mutes the sound, closing
// undoes both.
void MainMenu::quit() {
  if (showing(quit_panel)) {
    engine().clock().set_time_scale(1.0f);
    // Takes the volume from the saved setting; a plain 1.0 would unmute a player who had switched
    // the sound off.
    sound_status();
    hide(quit_panel);
  } else {
    engine().clock().set_time_scale(0.0f);
    engine().audio().set_master_volume(0.0f);
    show(quit_panel);
    reset_main_banners();
  }
  click(0.7f);
}

void MainMenu::quit_yes() {
  click(0.7f);
  engine().app().quit();
}

void MainMenu::sound_setting() {
  // The new value must be stored before sound_status runs, because that reads it back for the
  // volume and the label.
  keys::sound.set(store(), keys::sound.get(store()) != 0 ? 0 : 1);
  sound_status();
  click(0.75f);
}

void MainMenu::sound_status() {
  engine().audio().set_master_volume(keys::sound.get(store()) == 1 ? 1.0f : 0.0f);
  show_sound_state();
}

void MainMenu::show_sound_state() {
  if (sound_button) sound_button->label = keys::sound.get(store()) == 1 ? "Sound on" : "Sound off";
}

void MainMenu::rate_us() {
  click(0.7f);
  // A refused link is only logged, and the menu stays as it is.
  if (!engine().app().open_url(store_page_url)) engine().log().line("Store page link refused: " + store_page_url);
}

void MainMenu::load_next_scene() {
  // `async` borrows the load and is not deleted here. Holding back activation lets scene 1 load
  // behind the menu without replacing it until gameplay_active gives leave.
  async = &engine().scenes().load_async(1);
  async->allow_scene_activation = false;
}

void MainMenu::gameplay_active() {
  // The background load starts 0.2 s into the scene; a drive asked for before that starts it now.
  if (!async) load_next_scene();
  async->allow_scene_activation = true;
  // Not the same panel as loading_panel, which off_load hides on a timer; no timer is set for this
  // one.
  show(laoding_panel);
}

// Readiness is tested once, up front, so without a ready advert the drive begins with no wait.
void MainMenu::enter_driving_scene() {
  if (AdmobManager::instance && AdmobManager::instance->is_interstitial_ready())
    start_routine(wait_advert());
  else
    gameplay_active();
}

// Shows the notice for 2 s, then the advert, and releases the scene 1 s later, about 3 s in all.
Routine MainMenu::wait_advert() {
  show(loading_advert_panel);
  co_await wait_seconds(2.0);
  // Tested again because the manager may have gone during the wait.
  if (AdmobManager::instance) AdmobManager::instance->show_interstitial();
  co_await wait_seconds(1.0);
  gameplay_active();
}

void MainMenu::instructions() { start_routine(instructions_tour()); }

// Four steps of 3 s each, 12 s in all. Arrow i belongs with child i of the panel, so the array and
// the panel's children must keep the same order.
Routine MainMenu::instructions_tour() {
  GameObject* panel = instruction_panel_tour;
  // Without a panel there is no tour, and the tutorial flag stays unset.
  if (!panel) co_return;
  GameObject* arrows[] = {gift_arrow, garage_arrow, level_arrow, play_arrow};
  show(panel);
  for (std::size_t step = 0; step < 4; ++step) {
    // Clears the step before: step 2 hides arrow 1 and child 1, then shows arrow 2 and child 2.
    if (step > 0) {
      hide(arrows[step - 1]);
      hide(panel->child(step - 1));
    }
    show(arrows[step]);
    show(panel->child(step));
    co_await wait_seconds(3.0);
  }
  // The loop clears a step only when the next begins, so the last is cleared here.
  hide(arrows[3]);
  hide(panel->child(3));
  hide(panel);
  // Written after the last step, so a tour that does not reach its end is offered again.
  keys::tutorial.set(store(), 1);
}

// Both labels take one reading of the stored score, so they agree; call this after the score
// changes, since nothing here watches the store.
void MainMenu::show_cash() {
  const std::string cash = std::to_string(keys::game_score.get(store()));
  if (cash_text_fo_main_menu) cash_text_fo_main_menu->text = cash;
  if (gift_text_fo_main_menu) gift_text_fo_main_menu->text = cash;
}

}  // namespace bl
