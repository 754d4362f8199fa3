#pragma once
// The headless autopilot: plays a mission level as a player would. It drives the bus along the
// level file's route through traffic (braking for vehicles ahead), stands still at the stops
// until the passengers have boarded, presses the engine and refuel buttons when the screen
// offers them, and reports the level's result in one line.
#include <optional>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/vehicle.h"
#include "scenes/level_file.h"

namespace bl {

class App;
namespace traffic {
class TrafficManager;
}
class GameManager;
class SceneManager;

struct AutopilotResult {
  bool won = false;
  int stars = 0;
  int cash = 0;
  int seconds_left = 0;
  std::string line;  // "autopilot: level 3 won, 3 stars, cash 200, 95 s left"
};

class Autopilot : public Component {
  BL_COMPONENT(Autopilot)
 public:
  int level = 0;
  std::vector<AutopilotPoint> route;
  // Game seconds after which a drive that has not ended counts as failed.
  double give_up_after = 600.0;

  void start() override;
  void update() override;

  const std::optional<AutopilotResult>& result() const { return result_; }
  bool finished() const { return result_.has_value(); }
  bool won() const { return result_ && result_->won; }
  int next_point() const { return static_cast<int>(next_); }

 private:
  void steer_towards(const AutopilotPoint& point, GameManager& gm);
  Vec3 aim_point(const GameObject& bus, const AutopilotPoint& point, float speed_kmh) const;
  Vec3 lane_direction() const;
  void press_buttons(GameManager& gm);
  float clear_distance(const GameObject& bus, Vec3 along, bool backwards, float look) const;
  void finish(GameManager& gm);
  void report(AutopilotResult r);

  BusControllerRef bus_controller_;
  std::size_t next_ = 0;
  bool started_ = false;
  bool level_checked_ = false;  // the store named this level as the one being played
  Vec3 start_position_{0, 0, 0};
  double started_at_ = 0.0;
  float standing_ = 0.0f;  // seconds stood at the current stop
  float blocked_ = 0.0f;   // seconds stood behind traffic
  float backing_ = 0.0f;   // seconds of backing off left
  bool ended_ = false;
  int seconds_left_at_end_ = 0;
  std::optional<AutopilotResult> result_;
  // The scene's traffic, looked up at the first look ahead (null when it is not the game's own).
  mutable const traffic::TrafficManager* traffic_ = nullptr;
  mutable bool traffic_checked_ = false;
};

// The level a `--autopilot` value names (1 ... 20), or nullopt with a message.
std::optional<int> parse_autopilot_level(const std::string& text, std::string& error);

// When the app's "autopilot" option names a level, the driving scene gets an autopilot for it.
void install_autopilot(App& app);
// The autopilot of the current scene, or null.
Autopilot* find_autopilot(App& app);

}  // namespace bl
