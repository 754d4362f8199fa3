#pragma once
// A headless game whose menu scene holds only the ad objects, on a data directory that
// survives restarts, for the ad manager's and the consent panel's tests.
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_objects.h"
#include "ads/admob_manager.h"
#include "ads/ads_personlize.h"
#include "engine/app.h"
#include "platform/ad_network.h"
#include "platform/log.h"
#include "platform/store.h"
#include "support/test_app.h"

namespace bl::test {

class AdsGame {
 public:
  AdsGame() { start(); }
  ~AdsGame();

  void start();
  // Quits the normal way (the store saves), then starts again.
  void restart();
  void frames(int n);
  // Runs frames until the network has answered a load made now (0.5 s headless).
  void until_answered() { frames(31); }

  App& app() { return *app_; }
  AdmobManager& manager() { return *AdmobManager::instance.get(); }
  AdsPersonlize& consent() { return *objects_.consent_panel->get_component<AdsPersonlize>(); }
  const AdObjects& objects() const { return objects_; }
  AdNetwork& net() { return app_->ads(); }
  SettingsStore& store() { return app_->store(); }
  std::vector<std::string> log() { return app_->log().lines(); }
  // Clicks the button on the object of that name.
  void press(const std::string& name);
  // The value the store's file holds for `key` (0 when absent), read through a second
  // connection while the game runs.
  int on_disk(const std::string& key);
  // Units of the rewarded-video loads so far, oldest first.
  std::vector<std::string> rewarded_units();

 private:
  TempDir dir_;
  std::unique_ptr<App> app_;
  AdObjects objects_;
};

}  // namespace bl::test
