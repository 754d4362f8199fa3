#pragma once
// The app: the concrete engine, its services and the frame loop. One frame, in this order:
//  1. input is read (the front end fills Input);
//  2. physics steps of 0.02 s of scaled time, as many as the accumulated time allows: fixed
//     updates, subsystem hooks (traffic), the physics world's step with its events;
//  3. update of every showing component, in creation order (start first, once);
//  4. due delayed and repeating calls, then routines whose wait is over, in due-time order
//     (ties in registration order);
//  5. late_update;
//  6. drawing (none headless) and visibility events;
//  7. routines waiting for the end of the frame;
//  8. a scene change asked for during this frame takes effect; destroyed objects go.
// While the app is paused (a full-screen advert is shown, or the window is minimised) no game
// frame runs at all: the front end still reads input (the advert takes it, the game gets none)
// and draws, services that work on their own go on (paused_frame), and game time, scaled and
// unscaled, stands still. The first game frame after a pause has an ordinary frame time.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/random.h"

namespace bl {

class EngineLog;
class SceneRuntime;
class Scheduler;
class AudioSystem;
class EngineSubsystem;

// Where the game keeps its files (XDG rules, or all under one folder with --data-dir).
struct DataDirs {
  std::filesystem::path store_file;    // settings.sqlite3
  std::filesystem::path log_file;      // busline.log
  std::filesystem::path persistent;    // the banner cache and nothing else
  std::filesystem::path screenshots;
  std::filesystem::path options_file;  // the player's options.json
};
DataDirs resolve_data_dirs(const std::optional<std::filesystem::path>& data_dir);
// Makes sure `dir` (a --data-dir) is a folder, creating it; what is wrong with it, or empty.
std::string make_data_dir(const std::filesystem::path& dir);

struct AppConfig {
  bool headless = true;
  std::optional<std::filesystem::path> data_dir;
  std::map<std::string, std::string> options;  // --feed-url and friends, by name
  bool log_to_stderr = true;
  bool log_to_file = true;
  std::uint32_t seed = 12345u;
};

// The drawing and input side of the app: headless does nothing, the desktop draws a window.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void read_input(Input& input) = 0;  // step 1
  virtual void draw() = 0;                     // step 6
};

class App final : public Engine, public AppServices, public PlayerOptionsService {
 public:
  explicit App(AppConfig config);
  ~App() override;

  // Engine
  Clock& clock() override { return clock_; }
  Input& input() override { return input_; }
  SettingsStore& store() override;
  Log& log() override;
  Audio& audio() override;
  SceneManager& scenes() override;
  AppServices& app() override { return *this; }
  Random& random() override { return random_; }
  PhysicsWorld& physics() override;
  WebClient& web() override;
  AdNetwork& ads() override;
  TrafficSystem& traffic() override;
  AndroidBridge& android() override;

  // AppServices
  void quit() override;
  bool quit_requested() const override { return quit_requested_; }
  bool open_url(std::string_view url) override;
  const std::string& last_opened_url() const override { return last_url_; }
  void keep_screen_awake(bool on) override { keep_awake_ = on; }
  bool screen_kept_awake() const { return keep_awake_; }
  const std::filesystem::path& persistent_data_dir() const override { return dirs_.persistent; }
  const std::filesystem::path& screenshots_dir() const override { return dirs_.screenshots; }
  std::string option(std::string_view name) const override;
  bool headless() const override { return config_.headless; }
  PlayerOptionsService& player_options() override { return *this; }

  // PlayerOptionsService: read when the app is made; each change is applied and saved.
  const PlayerOptions& options() const override { return player_options_; }
  void set_options(const PlayerOptions& o) override;
  std::uint64_t options_revision() const override { return options_revision_; }

  // Wiring: the services are installed before the first frame. Each may also be a subsystem.
  void set_store(std::unique_ptr<SettingsStore> s);
  void set_physics(std::unique_ptr<PhysicsWorld> p);
  void set_web(std::unique_ptr<WebClient> w);
  void set_ads(std::unique_ptr<AdNetwork> a);
  void set_traffic(std::unique_ptr<TrafficSystem> t);
  void set_android(std::unique_ptr<AndroidBridge> a);
  void set_front_end(std::unique_ptr<FrontEnd> f);
  FrontEnd* front_end() const { return front_end_.get(); }
  void add_subsystem(EngineSubsystem& s);  // not owned
  // Opening links: the desktop hands them to the system browser; tests and scripts record them.
  void set_open_links_in_browser(bool on) { open_links_ = on; }

  EngineLog& engine_log();
  AudioSystem& audio_system();
  SceneRuntime& scene_runtime();
  Scheduler& scheduler();
  const DataDirs& dirs() const { return dirs_; }
  const AppConfig& config() const { return config_; }

  // Builds the first scene (the menu, 0) before the first frame.
  void start(int first_scene = 0);
  // Runs one frame of `real_dt` seconds of real time.
  void run_frame(float real_dt);
  // Seconds of real time since the app started, paused or not (the ad network's clock).
  double real_time() const { return real_time_; }
  // The window was minimised or restored: minimised, the app is paused.
  void set_minimised(bool minimised) { minimised_ = minimised; }
  bool minimised() const { return minimised_; }
  // The window lost or got back the focus: the store saves, and the game's components hear it.
  void set_focused(bool focused);
  bool focused() const { return focused_; }
  // True while no game frame runs: a full-screen advert is shown or the window is minimised.
  bool paused() const { return paused_; }
  // Ends the app the normal way: subsystems save.
  void shutdown();

 private:
  template <class T>
  void install(std::unique_ptr<T>& slot, std::unique_ptr<T> value);

  AppConfig config_;
  DataDirs dirs_;
  PlayerOptions player_options_;
  std::uint64_t options_revision_ = 0;
  Clock clock_;
  Input input_;
  Random random_;
  std::unique_ptr<EngineLog> log_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneRuntime> scenes_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<WebClient> web_;
  std::unique_ptr<AdNetwork> ads_;
  std::unique_ptr<TrafficSystem> traffic_;
  std::unique_ptr<AndroidBridge> android_;
  std::unique_ptr<FrontEnd> front_end_;
  std::vector<EngineSubsystem*> subsystems_;
  void game_frame(float real_dt);
  void paused_frame(float real_dt);
  bool pause_wanted() const;
  void change_pause(bool paused);

  double physics_accumulator_ = 0.0;
  double real_time_ = 0.0;
  float last_game_dt_ = 1.0f / 60.0f;
  bool minimised_ = false;
  bool focused_ = true;
  bool paused_ = false;
  bool just_resumed_ = false;
  bool quit_requested_ = false;
  bool keep_awake_ = false;
  bool open_links_ = false;
  bool shut_down_ = false;
  std::string last_url_;
};

}  // namespace bl
