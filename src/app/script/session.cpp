/*
 * Keeps the state of one script file and takes its app through start, restart and crash. Every new
 * app is built on the same data folder from the stored options, seed and settings, which therefore
 * outlive it, while the log and sound marks go back to 0. Frames are run here one at a time, so a
 * pending exit signal can end the script between them. Lookups and word parsers throw a
 * ScriptError on bad input; a failed expectation is only counted and printed.
 */
#include "app/script/session.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>

#include "app/option_check.h"
#include "app/script/lookup.h"
#include "app/wiring.h"
#include "engine/app.h"
#include "engine/audio_system.h"
#include "engine/exit_signals.h"
#include "engine/log.h"
#include "engine/scene_runtime.h"
#include "engine/store/instance_lock.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace bl::script {

Session::Session(std::filesystem::path data_dir, std::string file)
    : data_dir_(std::filesystem::absolute(data_dir)), file_(std::move(file)) {
  // A script on a kept data directory is one more copy of the game on it.
  auto lock = std::make_shared<InstanceLock>(InstanceLock::acquire(data_dir_));
  if (lock->refused()) throw ScriptError(lock->message());
  // The lock is held until the destructor clears `kept_`, across every restart and crash.
  keep(lock);
  variables_["data"] = persistent_path("").string();
  // Without the trailing slash, "{data}/x" does not become a path with two slashes.
  if (!variables_["data"].empty() && variables_["data"].back() == '/') variables_["data"].pop_back();
}

// The order matters: the app shuts down and goes first, and only then are the kept resources
// released. Otherwise the data folder's lock would be free while the app still saves to it.
Session::~Session() {
  if (app_) app_->shutdown();
  app_.reset();
  kept_.clear();
}

App& Session::app() {
  if (!app_) throw ScriptError("the app is not started (use start first)");
  return *app_;
}

void Session::make_app() {
  AppConfig config;
  config.headless = true;
  set_ui_image_pixels(false);  // nothing is drawn
  config.data_dir = data_dir_;
  config.options = options_;
  config.log_to_stderr = false;
  config.seed = seed_;
  app_ = bl::make_app(std::move(config));
  log_mark_ = 0;
  sound_mark_ = 0;
  // Settings run before the app starts, in the order their keys were first added.
  for (auto& [key, fn] : settings_) fn(*app_);
}

void Session::start() {
  if (app_) throw ScriptError("the app is already started");
  make_app();
  // These functions run once, on the first app only; restart and crash do not repeat them. The
  // settings have already been applied by make_app.
  auto pending = std::move(at_start_);
  at_start_.clear();
  for (auto& fn : pending) fn(*app_);
  app_->start(0);
  run_frames(1);
}

void Session::restart() {
  // app() throws here if nothing was started, before any state changes.
  app().shutdown();
  app_.reset();
  make_app();
  app_->start(0);
  run_frames(1);
}

void Session::crash() {
  // Called only for its check that an app exists.
  app();
  // Nothing is saved: the app's objects simply go, as a killed process's memory would.
  app_.reset();
  make_app();
  app_->start(0);
  run_frames(1);
}

// A repeated key replaces the function in place, so it keeps its position in the order. The
// current app gets `fn` first, since `fn` is moved from afterwards.
void Session::configure(const std::string& key, std::function<void(App&)> fn) {
  if (app_) fn(*app_);
  for (auto& [k, f] : settings_)
    if (k == key) {
      f = std::move(fn);
      return;
    }
  settings_.emplace_back(key, std::move(fn));
}

void Session::with_app(std::function<void(App&)> fn) {
  if (app_)
    fn(*app_);
  else
    at_start_.push_back(std::move(fn));
}

void Session::set_option(std::string name, std::string value) {
  if (app_) throw ScriptError("option must stand before start");
  if (const std::string why = check_game_options({{name, value}}); !why.empty()) throw ScriptError(why);
  options_[std::move(name)] = std::move(value);
}

// Stored for the apps still to come, and applied at once to a running one.
void Session::set_seed(std::uint32_t seed) {
  seed_ = seed;
  if (app_) app_->random().seed(seed);
}

void Session::set_variable(std::string name, std::string value) { variables_[std::move(name)] = std::move(value); }

// An unknown name or an unclosed brace stays in the word as written, and inserted values are not
// expanded again.
std::string Session::expand(const std::string& word) const {
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    if (word[i] == '{') {
      const auto close = word.find('}', i);
      if (close != std::string::npos) {
        auto it = variables_.find(word.substr(i + 1, close - i - 1));
        if (it != variables_.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    // Only one character is copied, so a later brace is still tried: in "{a{data}" the name
    // "a{data" is unknown, "{a" is copied, and then "{data}" expands.
    out += word[i++];
  }
  return out;
}

std::filesystem::path Session::checked_path(const std::filesystem::path& path, const std::string& command) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Resolves links and ".." even if the last parts of the path do not exist yet.
  const fs::path full = fs::weakly_canonical(path, ec);
  auto inside = [&](const fs::path& root) {
    std::error_code rc;
    const fs::path r = fs::weakly_canonical(root, rc);
    if (rc || ec) return false;
    // Whole path parts are compared, so with root /t/data the path /t/data2/x is outside.
    auto [end, _] = std::mismatch(r.begin(), r.end(), full.begin(), full.end());
    return end == r.end();
  };
  if (!inside(data_dir_) && !inside(fs::absolute(fs::path(file_)).parent_path()))
    throw ScriptError(command + ": " + path.string() + " is outside the data folder and the script's folder");
  return full;
}

// Before start there is no app to ask, so the "files" folder of the data directory stands in. An
// absolute argument would replace the root when joined; `age` passes the result through
// checked_path.
std::filesystem::path Session::persistent_path(const std::string& relative) const {
  const auto root = app_ ? app_->persistent_data_dir() : data_dir_ / "files";
  return relative.empty() ? root : root / relative;
}

void Session::run_frames(int n) {
  for (int i = 0; i < n; ++i) {
    // Checked before each frame, so a signal also ends a long wait.
    if (exit_requested()) throw ScriptError("stopped by signal " + std::to_string(exit_signal()));
    app().run_frame(frame_time_);
  }
}

void Session::expect(bool ok, const std::string& expected, const std::string& got) {
  if (ok) {
    ++passed_;
    return;
  }
  ++failed_;
  std::printf("%s:%d: expected %s, got %s\n", file_.c_str(), line_, expected.c_str(), got.c_str());
}

void Session::mark() {
  log_mark_ = app().log().line_count();
  sound_mark_ = app().audio().plays().size();
}

// Prefers the first component whose object is showing and falls back to the first one found, so
// the result may be hidden.
Component& Session::live_component(const std::string& class_name) {
  auto found = app().scene_runtime().components_of(class_name);
  if (found.empty()) throw ScriptError("no component of class " + class_name);
  for (auto* c : found)
    if (c->object().showing()) return *c;
  return *found.front();
}

// The first character or a dot picks the kind of lookup: "#tag", "@Class", "Class.Field" or a
// plain name. Child indexes after the first slash are then followed from that object.
GameObject& Session::find(const std::string& name) {
  std::string base = name;
  std::vector<int> path;
  // "@Class/2/0": a child path after the first slash.
  if (auto slash = name.find('/'); slash != std::string::npos && slash > 0) {
    base = name.substr(0, slash);
    std::string rest = name.substr(slash + 1);
    // "@Class/2/0" leaves "2/0" here, which gives the path 2, 0: child 0 of child 2.
    while (!rest.empty()) {
      auto next = rest.find('/');
      path.push_back(parse_int(rest.substr(0, next)));
      rest = next == std::string::npos ? "" : rest.substr(next + 1);
    }
  }
  GameObject* o = nullptr;
  if (base.starts_with("#")) {
    o = app().scenes().current().find_with_tag(base.substr(1));
    if (!o) throw ScriptError("no showing object tagged \"" + base.substr(1) + "\"");
  } else if (base.starts_with("@")) {
    o = &live_component(base.substr(1)).object();
  } else if (base.find('.') != std::string::npos) {
    const Value v = field_value(*this, base);
    if (std::holds_alternative<ObjectList>(v)) throw ScriptError(base + " is a list: give an index");
    auto* held = std::get_if<GameObject*>(&v);
    if (!held) throw ScriptError(base + " does not hold an object");
    o = *held;
    if (!o) throw ScriptError(base + " is empty");
  } else {
    auto all = app().scenes().current().find_all(base);
    if (all.empty()) throw ScriptError("no object named " + base);
    // A plain name must be unique in the scene, so a script never acts on one of several by
    // chance.
    if (all.size() > 1) throw ScriptError(std::to_string(all.size()) + " objects are named " + base);
    o = all.front();
  }
  for (int index : path) {
    // A negative index would become a huge number in the cast; it is raised to 0 for the call and
    // refused on the next line.
    GameObject* child = o->child(static_cast<std::size_t>(std::max(index, 0)));
    if (index < 0 || !child) throw ScriptError(o->name() + " has no child " + std::to_string(index));
    o = child;
  }
  return *o;
}

int parse_int(const std::string& word) {
  int v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // The whole word must be used up: "12a" stops at "a" and is refused, as are an empty word and a
  // number too large for int.
  if (ec != std::errc() || end != word.data() + word.size()) throw ScriptError("not a whole number: " + word);
  return v;
}

float parse_float(const std::string& word) {
  float v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars accepts "inf" and "nan", so they are refused separately.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
    throw ScriptError("not a number: " + word);
  return v;
}

int frames_for(float seconds, float frame_time) {
  // Rounds up, less a small margin for float error: 0.3 s at 0.1 s a frame divides to about
  // 3.00000007, which would otherwise give 4 frames instead of 3.
  const double frames = std::ceil(static_cast<double>(seconds) / frame_time - 1e-6);
  // Written as a negation so that NaN is refused too.
  if (!(seconds >= 0.0f) || frames > std::numeric_limits<int>::max())
    throw ScriptError("cannot wait " + std::to_string(seconds) + " s: give 0 or more, up to " +
                      std::to_string(std::numeric_limits<int>::max()) + " frames");
  return static_cast<int>(frames);
}

bool parse_bool(const std::string& word) {
  if (word == "true" || word == "1") return true;
  if (word == "false" || word == "0") return false;
  throw ScriptError("not true or false: " + word);
}

}  // namespace bl::script
