/*
 * Opens level buttons up to the stored progress, records the level picked and plays its
 * description. The unlocked count in the settings store decides which locks start hides, and
 * goto_level_x checks it again before it writes a choice. ops and on are a timed pair that swaps
 * the level text for a notice and back.
 */
#include "frontend/levelselection.h"

#include <string>

#include "frontend/cross_promo_hook.h"
#include "frontend/main_menu.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/text_animation.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(Levelselection) {
  b.field("Locks", &Levelselection::locks)
      .field("ButtonsAll", &Levelselection::buttons_all)
      .field("MissionDescriptionObj", &Levelselection::mission_description_obj)
      .field("MissionDesText", &Levelselection::mission_des_text)
      .field("level_Text_Object", &Levelselection::level_text_object)
      .field("Unlock_first_object", &Levelselection::unlock_first_object)
      .field("MissionDescriptions", &Levelselection::mission_descriptions)
      .field("CurrentMissionNo", &Levelselection::current_mission_no)
      .op("Goto_Level_X", &Levelselection::goto_level_x)
      .op("Back", &Levelselection::back)
      .op("OPS", &Levelselection::ops)
      .op("oN", &Levelselection::on);
}

void Levelselection::start() {
  SettingsStore& store = engine().store();
  // A count of 0 is raised to 1, so level 1 is open from the start.
  if (keys::unlocked_levels.get(store) == 0) keys::unlocked_levels.set(store, 1);
  store.flush();
  const int unlocked = keys::unlocked_levels.get(store);
  // Entry i stands for level i + 1: a count of 3 opens entries 0 to 2. The locks have their own
  // bound because that list may be shorter.
  for (std::size_t i = 0; static_cast<int>(i) < unlocked && i < buttons_all.size(); ++i) {
    if (i < locks.size() && locks[i]) locks[i]->hide();
    if (buttons_all[i]) buttons_all[i]->interactable = true;
  }
}

void Levelselection::goto_level_x(int target_level) {
  SettingsStore& store = engine().store();
  // A locked level returns before the stored choice or the panel changes.
  if (keys::unlocked_levels.get(store) < target_level) return;
  // A level without a description (below 1, or past the list) is not a level of this panel.
  if (target_level < 1 || target_level > static_cast<int>(mission_descriptions.size())) {
    engine().log().line("No mission " + std::to_string(target_level));
    return;
  }
  keys::levels.set(store, target_level);
  store.flush();
  current_mission_no = target_level;
  if (mission_description_obj) mission_description_obj->show();
  if (auto* anim = mission_des_text ? mission_des_text->get_component<TextAnimation>() : nullptr) {
    // The list starts at 0, so level 1 takes entry 0; the range check above keeps the index valid.
    anim->set_text(mission_descriptions[static_cast<std::size_t>(current_mission_no - 1)]);
    anim->play();
  }
  engine().log().line(std::to_string(target_level));
  if (MainMenu::Instance) MainMenu::Instance->click(0.75f);
  reset_main_banners();
}

void Levelselection::back() {
  if (mission_description_obj) mission_description_obj->hide();
}

void Levelselection::ops() {
  if (level_text_object) level_text_object->hide();
  if (unlock_first_object) {
    unlock_first_object->show();
    if (auto* anim = unlock_first_object->get_component<TextAnimation>()) anim->play();
  }
  // The notice stays for 2.1 s, then `on` restores the level text.
  invoke("oN", 2.1);
}

void Levelselection::on() {
  if (level_text_object) level_text_object->show();
  if (unlock_first_object) unlock_first_object->hide();
}

}  // namespace bl
