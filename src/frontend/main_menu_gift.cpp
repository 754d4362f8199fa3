// The gift box: two gifts of 10 cash per batch; a rewarded video pays 10 cash and starts a new
// batch. The ad manager reports an earned video only through the "ad_for_gift" flag, which the
// menu's per-frame step hands to RewardForGift.
#include <string>

#include "ads/admob_manager.h"
#include "frontend/main_menu.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace bl {

namespace {


// Switches the animation component, not the object, so the button stays visible either way.
void animate(GameObject* o, bool on) {
  if (!o) return;
  if (auto* a = o->get_component<Animation>()) a->set_enabled(on);
}

constexpr int gifts_per_batch = 2;
constexpr int gift_cash = 10;

}  // namespace

void MainMenu::show_remaining() {
  if (remaining_text) remaining_text->text = std::to_string(remaing_count);
}

// Keeps just one of the two buttons moving: the gift box while gifts are left, the video button
// once the batch is used up.
void MainMenu::point_to_gift_box(bool gifts_left) {
  animate(gift_button, gifts_left);
  animate(video_ad_for_gift, !gifts_left);
}

void MainMenu::open_gift_panel() {
  click(0.75f);
  set_shown(gift_panel, true);
  set_shown(ias_image, false);
  set_shown(play_button, false);
  point_to_gift_box(remaing_count > 0);
}

// Pays one gift if the batch has any left. A full batch goes from 2 to 1 to 0 and pays 20 cash in
// all; a further press pays nothing and only points to the video button.
void MainMenu::open_gift() {
  click(0.75f);
  if (remaing_count < 1) {
    point_to_gift_box(false);
    return;
  }
  engine().log().line("test");
  set_shown(congratx_text, true);
  --remaing_count;
  show_remaining();
  keys::game_score.add(store(), gift_cash);
  show_cash();
  if (remaing_count == 0) {
    // Marks the batch as used up; reward_for_gift puts the key back to 0 with the next batch.
    keys::counts.set(store(), 1);
    point_to_gift_box(false);
  }
  invoke("Off_Congratx", 2.0);
}

void MainMenu::off_congratx() { set_shown(congratx_text, false); }

void MainMenu::watch_video_ad_for_free_gift() {
  click(0.75f);
  SettingsStore& s = store();
  // Just one of the three targets is 1 at a time, and they are written before the video starts so
  // that they already name the gift while it plays. Without an ad manager the targets are still
  // set, but no video opens.
  keys::ad_target_car.set(s, 0);
  keys::ad_target_fuel.set(s, 0);
  keys::ad_target_gift.set(s, 1);
  if (AdmobManager::instance) AdmobManager::instance->show_reward_based_video();
}

// Closes the request that watch_video_ad_for_free_gift opened: the targets and the pending gift go
// back to 0 before the payment.
void MainMenu::reward_for_gift() {
  SettingsStore& s = store();
  keys::total_watched_videos.add(s, 1);
  keys::ad_target_fuel.set(s, 0);
  keys::ad_target_car.set(s, 0);
  keys::ad_target_gift.set(s, 0);
  keys::reward_gift.set(s, 0);
  s.flush();
  keys::game_score.add(s, gift_cash);
  show_cash();
  set_shown(congratx_text, true);
  // Sets the count rather than adding to it, so a gift left over isn't carried along: 1 left
  // becomes 2, not 3. With the video's own 10 cash, a round is worth 30.
  remaing_count = gifts_per_batch;
  show_remaining();
  point_to_gift_box(true);
  keys::counts.set(s, 0);
  invoke("Off_Congratx", 3.0);
  engine().log().line("Rewward car");
}

void MainMenu::watch_video_ad_for_free_car() {
  click(0.75f);
  SettingsStore& s = store();
  keys::ad_target_car.set(s, 1);
  keys::ad_target_fuel.set(s, 0);
  keys::ad_target_gift.set(s, 0);
  keys::reward_car.set(s, 1);
}

void MainMenu::reward_for_car() {
  SettingsStore& s = store();
  keys::total_watched_videos.add(s, 1);
  // Clears the gift's flags along with the car's, so no target or pending reward of either kind
  // stays set.
  for (const keys::IntKey* k : {&keys::ad_target_fuel, &keys::ad_target_car, &keys::ad_target_gift,
                                &keys::reward_car, &keys::reward_gift})
    k->set(s, 0);
  s.flush();
  engine().log().line("Rewward car");
}

void MainMenu::update_cash() {
  // Shows the total that the add returns, so the text matches the sum just stored.
  const int cash = keys::game_score.add(store(), gift_cash);
  if (cash_text_fo_main_menu) cash_text_fo_main_menu->text = std::to_string(cash);
}

void MainMenu::get_box_sound() { click(0.7f); }

}  // namespace bl
