#include "engine/app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "engine/audio_system.h"
#include "engine/exit_signals.h"
#include "engine/check.h"
#include "engine/input_feed.h"
#include "engine/log.h"
#include "engine/player_options_file.h"
#include "engine/scene_runtime.h"
#include "engine/scheduler.h"
#include "engine/subsystem.h"
#include "platform/ad_network.h"
#include "platform/android.h"
#include "platform/instance.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/traffic.h"
#include "platform/web.h"

extern char** environ;

namespace bl {

namespace {
// A long frame (a stall, a debugger) runs at most this many physics steps; the rest of the
// time is dropped rather than spent catching up.
constexpr int max_physics_steps_per_frame = 16;

template <class T>
T& require(const std::unique_ptr<T>& service, const char* what, Log& log) {
  if (!service) {
    log.line(std::string("The ") + what + " service is not installed");
    std::abort();
  }
  return *service;
}
}  // namespace

App::App(AppConfig config) : config_(std::move(config)), dirs_(resolve_data_dirs(config_.data_dir)) {
  reset_class_instances();
  EngineLog::Options log_options;
  log_options.to_stderr = config_.log_to_stderr;
  if (config_.log_to_file) log_options.file = dirs_.log_file;
  log_ = std::make_unique<EngineLog>(log_options);
  set_check_log(log_.get());
  random_.seed(config_.seed);
  audio_ = std::make_unique<AudioSystem>(clock_);
  player_options_ = load_player_options(dirs_.options_file, *log_);
  audio_->set_player_volume(player_options_.master_volume * player_options_.effects_volume);
  scheduler_ = std::make_unique<Scheduler>(clock_, *log_);
  scenes_ = std::make_unique<SceneRuntime>(*this, *scheduler_, *log_);
}

App::~App() {
  // Components end first, while every service they may use still exists.
  scenes_.reset();
  subsystems_.clear();
  if (check_log() == log_.get()) set_check_log(nullptr);
}

SettingsStore& App::store() { return require(store_, "settings store", *log_); }
Log& App::log() { return *log_; }
Audio& App::audio() { return *audio_; }
SceneManager& App::scenes() { return *scenes_; }
PhysicsWorld& App::physics() { return require(physics_, "physics", *log_); }
WebClient& App::web() { return require(web_, "web", *log_); }
AdNetwork& App::ads() { return require(ads_, "ad network", *log_); }
TrafficSystem& App::traffic() { return require(traffic_, "traffic", *log_); }
AndroidBridge& App::android() { return require(android_, "Android bridge", *log_); }
EngineLog& App::engine_log() { return *log_; }
AudioSystem& App::audio_system() { return *audio_; }
SceneRuntime& App::scene_runtime() { return *scenes_; }
Scheduler& App::scheduler() { return *scheduler_; }

template <class T>
void App::install(std::unique_ptr<T>& slot, std::unique_ptr<T> value) {
  if (auto* old = dynamic_cast<EngineSubsystem*>(slot.get())) std::erase(subsystems_, old);
  slot = std::move(value);
  if (auto* sub = dynamic_cast<EngineSubsystem*>(slot.get())) add_subsystem(*sub);
}

void App::set_store(std::unique_ptr<SettingsStore> s) { install(store_, std::move(s)); }
void App::set_physics(std::unique_ptr<PhysicsWorld> p) { install(physics_, std::move(p)); }
void App::set_web(std::unique_ptr<WebClient> w) { install(web_, std::move(w)); }
void App::set_ads(std::unique_ptr<AdNetwork> a) { install(ads_, std::move(a)); }
void App::set_traffic(std::unique_ptr<TrafficSystem> t) { install(traffic_, std::move(t)); }
void App::set_android(std::unique_ptr<AndroidBridge> a) { install(android_, std::move(a)); }
void App::set_front_end(std::unique_ptr<FrontEnd> f) { install(front_end_, std::move(f)); }
void App::add_subsystem(EngineSubsystem& s) { subsystems_.push_back(&s); }

void App::start(int first_scene) { scenes_->load_now(first_scene); }

void App::quit() { quit_requested_ = true; }

bool App::open_url(std::string_view url) {
  // The same check as the cross-promotion's links: a scheme in any case, nothing a shell or a
  // browser's own options could read. The one other link is the game's own page in the
  // software centre, a constant no feed can change.
  constexpr std::string_view own_store_page = "appstream:" BUSLINE_DESKTOP_ID;
  if (url != own_store_page && !is_openable_link(url)) {
    log_->line("Refused to open a link that is not a plain http(s) address");
    return false;
  }
  last_url_ = std::string(url);
  if (!open_links_) return true;
  // The browser gets the link as one argument, never through a shell.
  std::string arg(url);
  char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log_->line("Could not start xdg-open to open a link");
    return false;
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

void App::set_options(const PlayerOptions& o) {
  const PlayerOptions next = clamped(o);
  if (next == player_options_) return;
  player_options_ = next;
  ++options_revision_;
  // Every sound the game makes is an effect; music, when there is some, takes its own volume.
  audio_->set_player_volume(next.master_volume * next.effects_volume);
  save_player_options(dirs_.options_file, next, *log_);
}

std::string App::option(std::string_view name) const {
  auto it = config_.options.find(std::string(name));
  return it == config_.options.end() ? std::string() : it->second;
}

bool App::pause_wanted() const { return minimised_ || (ads_ && ads_->current_shown()); }

void App::change_pause(bool paused) {
  paused_ = paused;
  if (!paused) just_resumed_ = true;
  for (auto* s : subsystems_) s->app_paused(paused);
  audio_->backend().set_paused(paused);
}

void App::set_focused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  if (!focused)
    for (auto* s : subsystems_) s->app_paused(true);  // the store saves
  scenes_->application_focus(focused);
}

void App::run_frame(float real_dt) {
  note_frames_running();
  real_time_ += real_dt;
  // A pause that begins or ends while input is read holds the whole frame.
  const bool paused_before = pause_wanted();
  InputFeed(input_).begin_frame();
  if (front_end_) front_end_->read_input(input_);
  const bool paused_now = pause_wanted();
  if (paused_now != paused_) change_pause(paused_now);
  if (paused_before || paused_now) {
    paused_frame(real_dt);
    return;
  }
  // No catch-up of the paused time: the first frame after a pause is an ordinary one.
  if (just_resumed_) real_dt = std::min(real_dt, last_game_dt_);
  just_resumed_ = false;
  last_game_dt_ = real_dt;
  game_frame(real_dt);
}

void App::paused_frame(float real_dt) {
  InputFeed(input_).begin_frame();  // what was pressed went to the advert, not to the game
  for (auto* s : subsystems_) s->paused_frame(real_dt);
  if (front_end_) front_end_->draw();
}

void App::game_frame(float real_dt) {
  clock_.begin_frame(real_dt);
  for (auto* s : subsystems_) s->frame_begin();

  physics_accumulator_ += clock_.delta_time();
  for (int steps = 0; physics_accumulator_ >= Clock::fixed_step - 1e-7; ++steps) {
    if (steps == max_physics_steps_per_frame) {
      physics_accumulator_ = 0.0;
      break;
    }
    physics_accumulator_ -= Clock::fixed_step;
    clock_.set_in_fixed_step(true);
    scenes_->fixed_update();
    for (auto* s : subsystems_) s->before_physics_step(Clock::fixed_step);
    if (physics_) physics_->step(Clock::fixed_step);
    clock_.set_in_fixed_step(false);
  }

  scenes_->update();
  scheduler_->run_due();
  for (auto* s : subsystems_) s->after_update();
  scenes_->late_update();
  if (front_end_) front_end_->draw();
  scenes_->visibility_pass();
  scheduler_->run_end_of_frame();
  scenes_->end_frame();
  for (auto* s : subsystems_) s->frame_end(real_dt);
}

void App::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  for (auto* s : subsystems_) s->app_quitting();
}

}  // namespace bl
