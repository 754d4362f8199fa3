#pragma once
// A headless app whose menu scene holds the ad manager, playing the driving scene with a chosen
// mode, level and bus.
#include <functional>
#include <string>

#include "driving/game_manager.h"
#include "support/test_app.h"

namespace bl::test {

struct DriveChoice {
  int level_mode = 1;
  int level = 3;
  int bus = 0;
};

class DriveApp {
 public:
  explicit DriveApp(DriveChoice choice = {});
  App& app() { return *app_; }
  GameManager& gm() { return *GameManager::instance.get(); }
  void frames(int n) { app_.frames(n); }
  void seconds(double s) { app_.frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Runs frames (at most `limit_seconds` of them) until `done` holds; false if it never did.
  bool run_until(const std::function<bool()>& done, double limit_seconds);
  bool logged(const std::string& line);

 private:
  TestApp app_;
};

}  // namespace bl::test
