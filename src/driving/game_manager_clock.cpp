// The mission clock: one tick a second of game time spends a second of mission time and burns
// fuel; an empty tank stops the bus and opens the free refuel panel.
#include <cstdio>
#include <string>

#include "ads/admob_manager.h"
#include "driving/bus_control.h"
#include "driving/cross_promo_link.h"
#include "driving/game_manager.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl {

namespace {
constexpr float fuel_per_tick = 0.0044f;
constexpr int ticks_between_tips = 80;
constexpr float refuel_seconds = 5.0f;
// The last half minute of a mission is called out: the clock turns red and beeps each second.
constexpr int low_time_seconds = 30;
constexpr Color low_time_colour{1.0f, 0.22f, 0.15f, 1.0f};
}  // namespace

std::string mission_clock_text(int seconds) {
  const int m = seconds / 60;
  const int s = seconds - 60 * m;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", m, s);
  return text;
}

void GameManager::callTime() { invoke_repeating("Timer_Start", 1.0, 1.0); }

void GameManager::stopTimer() { cancel_invoke("Timer_Start"); }

void GameManager::Timer_Start() {
  if (time_of_game_play > 0) {
    --time_of_game_play;
    ++show_timer;
    if (fuel_mssion_bar) fuel_mssion_bar->set_fill(fuel_mssion_bar->fill() - fuel_per_tick);
    if (show_timer > ticks_between_tips) {
      if (messages) {
        if (!(demage_bar && demage_bar->showing()) && messages_panel) {
          messages_panel->show();
          message_index = engine().random().range(0, 2);
          if (GameObject* tip = messages_panel->child(static_cast<std::size_t>(message_index))) tip->show();
          invoke("Off_Message", 5.0);
        }
        messages = false;
      }
      show_timer = 0;
    }
  }
  show_mission_time();
  warn_low_time();
  if (fuel_mssion_bar && fuel_mssion_bar->fill() == 0.0f) {
    // Once the level has ended (the clock ticks on behind its result) the bus stays where it
    // is: no refuel panel over the result.
    if (!level_ended()) stop_for_refuel();
  } else {
    end_on_time_up();
  }
}

// The tank is empty: the bus is held where it stands until the refuel panel's button.
void GameManager::stop_for_refuel() {
  tank_empty_ = true;
  if (player) bus_kill_engine(player);
  hold_follow_camera(main_camera, true);
  bus_set_drag(player, 10.0f);
  cancel_invoke("Timer_Start");
  if (game_play) game_play->hide();
  invoke("Call_Fuel", 1.3);
}

void GameManager::Off_Message() {
  if (messages_panel) {
    messages_panel->hide();
    if (GameObject* tip = messages_panel->child(static_cast<std::size_t>(message_index))) tip->hide();
  }
  messages = true;
}

void GameManager::Call_Fuel() {
  if (level_ended()) return;  // the bus ran dry rolling into the finish: it stays there
  if (fuel_panel) {
    fuel_panel->show();
    if (GameObject* button = fuel_panel->child(0) ? fuel_panel->child(0)->child(0) : nullptr) button->hide();
  }
  fill_fuel_start = true;
  if (fill_image) fill_image->set_fill(0.0f);
  if (fill_img_on_panel) fill_img_on_panel->set_fill(0.0f);
  reset_cross_promo_banners();
}

// Per frame, while the refuel panel is up: the gauge fills in 5 s of game time.
void GameManager::advance_refuel() {
  if (!fill_fuel_start || !fill_image) return;
  fill_image->set_fill(fill_image->fill() + engine().clock().delta_time() / refuel_seconds);
  if (fill_img_on_panel) fill_img_on_panel->set_fill(fill_image->fill());
  if (fill_image->fill() == 1.0f) fillfuel();
}

void GameManager::fillfuel() {
  click(1.0f);
  if (GameObject* button = fuel_panel && fuel_panel->child(0) ? fuel_panel->child(0)->child(0) : nullptr)
    button->show();
  fill_fuel_start = false;
}

void GameManager::OnClickFuelFill() {
  click(1.0f);
  tank_empty_ = false;
  if (fuel_panel) fuel_panel->hide();
  if (fuel_mssion_bar) fuel_mssion_bar->set_fill(1.0f);
  invoke_repeating("Timer_Start", 1.0, 1.0);
  bus_set_drag(player, 0.0f);
  // Passengers still on their way in: the end of the boarding hands the bus back.
  if (release_bus() && game_play) game_play->show();
  show_admob();
}

bool GameManager::bus_held() const { return tank_empty_ || bus_boarding(player) || level_ended(); }

bool GameManager::release_bus() {
  if (bus_held()) return false;
  hold_follow_camera(main_camera, false);
  bus_start_engine(player);
  return true;
}

bool GameManager::level_ended() const { return fail || final_reached; }

bool GameManager::interstitial_ready() const {
  return AdmobManager::instance && AdmobManager::instance->is_interstitial_ready();
}

void GameManager::show_admob() {
  if (interstitial_ready()) {
    if (loading_advert_panel) loading_advert_panel->show();
    start_routine(advert_break(nullptr, 3.0));
  } else {
    Load_admob();
  }
}

// Cover, advert, uncover (showing the result panel when there is one), then new adverts.
Routine GameManager::advert_break(GameObject* panel_after, double wait_before_reload) {
  co_await wait_seconds(2.0);
  if (AdmobManager::instance) AdmobManager::instance->show_interstitial();
  co_await wait_seconds(1.0);
  if (loading_advert_panel) loading_advert_panel->hide();
  if (panel_after) panel_after->show();
  co_await wait_seconds(wait_before_reload);
  Load_admob();
}

void GameManager::Load_admob() {
  if (!AdmobManager::instance) return;
  AdmobManager::instance->request_interstitial(false);
  AdmobManager::instance->request_rewarded_video("Fuel");
}

void GameManager::WatchVideoAdForFreeFuel() {
  SettingsStore& store = engine().store();
  keys::ad_target_fuel.set(store, 1);
  keys::ad_target_gift.set(store, 0);
  if (AdmobManager::instance) AdmobManager::instance->show_reward_based_video();
}

// Per frame: a fuel video that has paid fills the gauges (and so ends a running refuel).
void GameManager::apply_fuel_video() {
  SettingsStore& store = engine().store();
  if (keys::reward_fuel.get(store) != 1) return;
  if (fill_image2) fill_image2->set_fill(1.0f);
  if (fill_image) fill_image->set_fill(1.0f);
  if (video_icon_for_2x_fuel) video_icon_for_2x_fuel->hide();
  keys::reward_fuel.set(store, 0);
}

// One second of mission time spent by hand, with the readout and the end at zero.
void GameManager::timer() {
  if (time_of_game_play > 0) --time_of_game_play;
  show_mission_time();
  warn_low_time();
  end_on_time_up();
}

void GameManager::show_mission_time() {
  if (timer_text) timer_text->text = mission_clock_text(time_of_game_play);
}

// Called once a second with the clock: a mission still under way with under 30 s left shows
// its clock red and beeps. Free drive shows no clock.
void GameManager::warn_low_time() {
  const bool short_of_time = keys::level_mode.get(engine().store()) != 0 && !fail && !final_reached &&
                             time_of_game_play > 0 && time_of_game_play < low_time_seconds;
  if (timer_text) timer_text->color = short_of_time ? low_time_colour : timer_colour_;
  if (short_of_time && source) source->play_one_shot(low_time_beep, 1.0f);
}

// A mission whose time runs out is lost. The clock keeps ticking behind a result panel, so a
// level that has already ended is left alone.
void GameManager::end_on_time_up() {
  if (time_of_game_play != 0 || fail || final_reached || keys::level_mode.get(engine().store()) == 0) return;
  stopTimer();
  bus_kill_engine(player);
  HideMiniMap();
  if (game_play) game_play->hide();
  fail_reason = "Time is up.";
  invoke("CallFail", 2.0);
}

}  // namespace bl
