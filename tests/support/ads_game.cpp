/*
 * Runs an app on dir_, with a menu scene that records its ad objects in objects_ and an empty
 * gameplay scene. The directory outlives each app, so stored values reach the next start(), while
 * objects_ is filled afresh when the new menu is built.
 */
#include "support/ads_game.h"

#include <gtest/gtest.h>

#include "app/wiring.h"
#include "engine/log.h"
#include "engine/store/sqlite_store.h"
#include "platform/ui.h"

namespace bl::test {

AdsGame::~AdsGame() = default;

void AdsGame::start() {
  AppConfig config;
  config.data_dir = dir_.path();
  config.log_to_stderr = false;
  app_ = make_app(std::move(config));
  app_->scenes().register_scene(0, "Menu", [this](Scene& s) { objects_ = add_ad_objects(s); });
  app_->scenes().register_scene(1, "GamePlay", [](Scene&) {});
  app_->start(0);
  frames(1);
}

void AdsGame::restart() {
  // The old app is shut down and destroyed before another opens the same directory.
  app_->shutdown();
  app_.reset();
  start();
}

void AdsGame::press(const std::string& name) {
  GameObject* o = app_->scenes().current().find(name);
  // A failed ASSERT returns from press() only; the calling test runs on.
  ASSERT_TRUE(o) << name;
  Button* b = o->get_component<Button>();
  ASSERT_TRUE(b && b->clickable()) << name;
  b->press();
}

void AdsGame::frames(int n) {
  for (int i = 0; i < n; ++i) app_->run_frame(1.0f / 60.0f);
}

int AdsGame::on_disk(const std::string& key) {
  // A separate log keeps this connection's lines out of log().
  EngineLog quiet(EngineLog::Options{false, true, {}});
  SqliteStore file(app_->dirs().store_file, quiet);
  return file.get_int(key, 0);
}

std::vector<std::string> AdsGame::rewarded_units() {
  std::vector<std::string> units;
  for (const auto& r : net().requests())
    if (r.kind == AdKind::Rewarded) units.push_back(r.unit);
  return units;
}

}  // namespace bl::test
