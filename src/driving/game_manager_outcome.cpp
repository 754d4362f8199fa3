// The level's end: graded and paid once, unlocked, and shown after an advert when one is ready.
#include <algorithm>
#include <string>

#include "driving/game_manager.h"
#include "driving/win_grade.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/text_animation.h"
#include "progress/keys.h"

namespace bl {

namespace {
// The highest level the next-level button and the unlock reach.
constexpr int last_reachable_level = 24;
}  // namespace

void GameManager::CallComplete() {
  if (fail) return;
  stars();
  if (interstitial_ready()) {
    invoke("show_admob_Pass", 0.2);
  } else {
    if (level_complete) level_complete->show();
    Load_admob();
  }
  fail = true;
}

void GameManager::CallFail() {
  // Standing at the finish, the level can only be won: a time-out or a wreck after it is late.
  if (fail || final_reached) return;
  if (fail_reason_text) fail_reason_text->text = fail_reason;
  if (interstitial_ready()) {
    invoke("show_admob_Fail", 0.2);
  } else {
    if (level_fail_object) level_fail_object->show();
    Load_admob();
  }
  fail = true;
}

void GameManager::stars() {
  const WinGrade grade = grade_win(time_of_game_play);
  for (std::size_t i = 0; i < stars_objects.size(); ++i)
    if (GameObject* star = stars_objects[i]) star->set_active(static_cast<int>(i) < grade.stars);
  keys::game_score.add(engine().store(), grade.cash);
  if (result_cash_text) result_cash_text->text = "+" + std::to_string(grade.cash) + " cash";
  if (result_time_text) result_time_text->text = "Time left " + mission_clock_text(time_of_game_play);
  keys::record_level_stars(engine().store(), current_parking, grade.stars);
}

void GameManager::show_admob_Pass() {
  if (loading_advert_panel) loading_advert_panel->show();
  start_routine(advert_break(level_complete, 3.0));
}

void GameManager::show_admob_Fail() {
  if (loading_advert_panel) loading_advert_panel->show();
  start_routine(advert_break(level_fail_object, 3.0));
}

void GameManager::OnLevelCompleteParkings() {
  SettingsStore& store = engine().store();
  store.flush();
  const int unlocked = keys::unlocked_levels.get(store);
  if (unlocked < current_parking + 1 && unlocked <= last_reachable_level - 1) {
    // Never past the last level, also when the last level itself is won.
    keys::unlocked_levels.set(store, std::min(current_parking + 1, last_reachable_level));
    store.flush();
  }
}

void GameManager::NextFunc() {
  if (start_dummy_loading) start_dummy_loading->show();
  if (current_parking <= last_reachable_level - 1) {
    ++current_parking;
    SettingsStore& store = engine().store();
    keys::levels.set(store, current_parking);
    store.flush();
  }
  engine().scenes().load(1);
}

// Shows the next level's description (level 1's is at index 0). Past the last description the
// panel stays closed: there is no next level to describe.
void GameManager::Continue_Afterwin() {
  if (current_parking < 0 || current_parking >= static_cast<int>(mission_description_string.size())) {
    engine().log().line("no mission description for level " + std::to_string(current_parking + 1));
    return;
  }
  if (mission_description_obj) mission_description_obj->show();
  if (auto* anim = mission_des_text ? mission_des_text->get_component<TextAnimation>() : nullptr) {
    anim->set_text(mission_description_string[static_cast<std::size_t>(current_parking)]);
    anim->play();
  }
}

void GameManager::Back_from_desc() {
  if (mission_description_obj) mission_description_obj->hide();
}

}  // namespace bl
