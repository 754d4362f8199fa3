/*
 * Keeps the stored level number in step with the result panel. The number is read once at start; a
 * win raises the unlocked level to the one after it, and moving on stores the next level and loads
 * scene 1. Neither value is raised past 20.
 */
#include "driving/canvascontro.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(canvascontro) {
  b.property("CurrentLevels", &canvascontro::current_levels)
      .op("OnLevelComplete", &canvascontro::OnLevelComplete)
      .op("OnLevelChange", &canvascontro::OnLevelChange);
}

namespace {
constexpr int level_cap = 20;
}  // namespace

void canvascontro::start() { current_levels_ = keys::levels.get(engine().store()); }

void canvascontro::OnLevelComplete() {
  SettingsStore& store = engine().store();
  store.flush();
  const int unlocked = keys::unlocked_levels.get(store);
  // With level 5 played and 5 unlocked, 5 < 6 stores 6; replaying level 3 leaves the 5 alone.
  if (unlocked < current_levels_ + 1 && unlocked < level_cap) {
    // Never past the cap, also when the last level itself is won.
    keys::unlocked_levels.set(store, std::min(current_levels_ + 1, level_cap));
    store.flush();
  }
}

void canvascontro::OnLevelChange() {
  if (current_levels_ < level_cap) {
    ++current_levels_;
    SettingsStore& store = engine().store();
    keys::levels.set(store, current_levels_);
    store.flush();
  }
  engine().scenes().load(1);
}

}  // namespace bl
