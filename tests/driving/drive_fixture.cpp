/*
 * Starts a drive by storing the chosen mode, level and bus and then loading scene 1; the choices
 * must be stored before the load. Waits step whole frames, 60 to the second.
 */
#include "drive_fixture.h"

#include "ads/ad_objects.h"
#include "platform/log.h"
#include "platform/store.h"
#include "progress/keys.h"

namespace bl::test {

DriveApp::DriveApp(DriveChoice choice) : app_([](Scene& s) { add_ad_objects(s); }) {
  SettingsStore& store = app_->store();
  keys::level_mode.set(store, choice.level_mode);
  keys::levels.set(store, choice.level);
  keys::player_no.set(store, choice.bus);
  app_->scenes().load(1);
  app_.frames(2);
}

bool DriveApp::run_until(const std::function<bool()>& done, double limit_seconds) {
  for (int i = 0; i < static_cast<int>(limit_seconds * 60.0); ++i) {
    if (done()) return true;
    app_.frames(1);
  }
  // Checks once more, since the last frame may have met the condition.
  return done();
}

bool DriveApp::logged(const std::string& line) {
  for (const auto& l : app_->log().lines())
    if (l == line) return true;
  return false;
}

}  // namespace bl::test
