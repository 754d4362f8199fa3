/*
 * Runs a gate course as an exchange between two components. A gate that the bus enters raises the
 * crossing count shared by the gates, compares it with the level's target, then asks its course
 * handler to show the next gate and print the count. Enabling the handler resets both the count
 * and its gate index, which is how a course starts afresh. The winning gate stops the drive at
 * once and reports the win a second later.
 */
#include "driving/checkpoint_course.h"

#include <string>

#include "driving/game_manager.h"
#include "driving/bus_control.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(checkPoint_course) {
  b.field("hc", &checkPoint_course::hc).op("win", &checkPoint_course::win);
}

BL_REFLECT(Handle_checkPoint) {
  b.field("CheckPoints", &Handle_checkPoint::CheckPoints)
      .field("CP_counter", &Handle_checkPoint::CP_counter)
      .property("temp", &Handle_checkPoint::shown_gate)
      .op("Active_next", &Handle_checkPoint::Active_next)
      .op("Counter", &Handle_checkPoint::Counter);
}

namespace {
void set_text(GameObject* o, const std::string& value) {
  if (Text* t = o ? o->get_component<Text>() : nullptr) t->text = value;
}
}  // namespace

int gates_to_win(int level) {
  switch (level) {
    case 1: return 5;
    case 2: case 9: case 10: case 16: case 19: case 20: case 24: return 10;
    default: return 0;
  }
}

BoxCollider* checkPoint_course::box() const { return object().get_component<BoxCollider>(); }

// Undoes what a crossing switched off, so a gate used in an earlier run can be seen and triggered
// again once it is enabled.
void checkPoint_course::on_enable() {
  set_shown(object().child(0), true);
  if (BoxCollider* b = box()) b->set_enabled(true);
}

void checkPoint_course::on_trigger_enter(Collider& other) {
  if (!other.object().has_tag("Player")) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (gm->main_camera)
    if (auto* audio = gm->main_camera->get_component<AudioSource>()) audio->play_one_shot(gm->beep, 1.0f);
  ++checkPointCrossed;
  const int needed = gates_to_win(keys::levels.get(engine().store()));
  // The test is for equality, so the win is scheduled by the crossing that reaches the target:
  // with 10 needed, an 11th crossing does not schedule it again.
  if (needed > 0 && checkPointCrossed == needed) {
    bus_kill_engine(gm->player);
    set_shown(gm->game_play, false);
    gm->HideMiniMap();
    gm->stopTimer();
    invoke("win", 1.0);
  }
  if (hc) {
    // The count was raised above, so Counter prints a number that includes this gate.
    hc->Active_next();
    hc->Counter();
  }
  // A gate counts once.
  set_shown(object().child(0), false);
  if (BoxCollider* b = box()) b->set_enabled(false);
}

void checkPoint_course::win() {
  if (GameManager* gm = GameManager::instance.get()) {
    gm->CallComplete();
    gm->OnLevelCompleteParkings();
  }
}

void Handle_checkPoint::on_enable() {
  SettingsStore& store = engine().store();
  const int level = keys::levels.get(store);
  // Level 10's course start hides only gates 1 to 4; its later gates stay as the scene has them.
  const std::size_t last_hidden = (level == 1 || level == 10) ? 4 : 9;
  for (std::size_t i = 0; i < CheckPoints.size() && i <= last_hidden; ++i) set_shown(CheckPoints[i], i == 0);
  checkPoint_course::checkPointCrossed = 0;
  temp_ = 0;
  GameManager* gm = GameManager::instance.get();
  CP_counter = gm ? gm->checkpoints : nullptr;
  set_shown(CP_counter, true);
  if (!CP_counter) return;
  set_text(CP_counter->child(1), "00");
  set_text(CP_counter->child(0), level == 2 ? "    Stars: " : level == 7 ? "    Gifts: " : "CheckPoint: ");
}

void Handle_checkPoint::on_disable() {
  if (CP_counter && CP_counter->showing()) CP_counter->hide();
}

void Handle_checkPoint::Active_next() {
  const int size = static_cast<int>(CheckPoints.size());
  if (temp_ >= 0 && temp_ < size) set_shown(CheckPoints[static_cast<std::size_t>(temp_)], false);
  const int last_step = keys::levels.get(engine().store()) == 1 ? 3 : 8;
  // On level 1 the index climbs from 0 to 4 and stops there, since 4 <= 3 fails; on other levels
  // it stops at 9. It may run past a shorter list, so each use is checked against the size.
  if (temp_ <= last_step) {
    ++temp_;
    if (temp_ < size) set_shown(CheckPoints[static_cast<std::size_t>(temp_)], true);
  }
}

void Handle_checkPoint::Counter() {
  if (CP_counter) set_text(CP_counter->child(1), std::to_string(checkPoint_course::checkPointCrossed));
}

}  // namespace bl
