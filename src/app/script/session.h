#pragma once
// One scenario file being played: its app (started, restarted or crashed on the same data
// directory), the options and settings that every app of the file gets, its expectations and its
// marks. Command handlers reach everything through the session.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bl {
class App;
class Component;
class GameObject;
}  // namespace bl

namespace bl::script {

// An error in the script itself (unknown command, unknown object): it stops the file.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

class Session {
 public:
  Session(std::filesystem::path data_dir, std::string file);
  ~Session();

  // The started app; a ScriptError before `start`.
  App& app();
  bool started() const { return app_ != nullptr; }
  void start();
  // Ends the app the normal way (it saves) or at once without saving, then starts a new one on
  // the same data directory.
  void restart();
  void crash();

  // Runs `fn` on the current app (if started) and on every app started later in this file; a
  // later call with the same key replaces the earlier one.
  void configure(const std::string& key, std::function<void(App&)> fn);
  // Runs `fn` on the app now, or, before `start`, on the app `start` makes (store writes).
  void with_app(std::function<void(App&)> fn);
  void set_option(std::string name, std::string value);
  void set_seed(std::uint32_t seed);
  // `{name}` in later lines expands to `value`.
  void set_variable(std::string name, std::string value);
  std::string expand(const std::string& word) const;
  // Keeps something (a test server) alive until the file ends.
  void keep(std::shared_ptr<void> resource) { kept_.push_back(std::move(resource)); }

  const std::filesystem::path& data_dir() const { return data_dir_; }
  // PATH arguments are relative to the game's persistent data directory.
  std::filesystem::path persistent_path(const std::string& relative) const;
  // `path` resolved, when it lies inside the data directory or the script's own folder; else
  // a ScriptError naming `command`.
  std::filesystem::path checked_path(const std::filesystem::path& path, const std::string& command) const;

  void run_frames(int n);
  void set_frame_time(float seconds) { frame_time_ = seconds; }
  float frame_time() const { return frame_time_; }

  // One expectation: counted, and reported as "FILE:LINE: expected ..., got ..." when it fails.
  void expect(bool ok, const std::string& expected, const std::string& got);
  int passed() const { return passed_; }
  int failed() const { return failed_; }
  void set_line(int line) { line_ = line; }
  const std::string& file() const { return file_; }
  int line() const { return line_; }

  // NAME, CLASS and CLASS.FIELD lookups of the script format; ScriptError when there is none.
  GameObject& find(const std::string& name);
  Component& live_component(const std::string& class_name);

  // `mark`: log and sound expectations look only after it.
  void mark();
  std::size_t log_mark() const { return log_mark_; }
  std::size_t sound_mark() const { return sound_mark_; }

 private:
  void make_app();

  std::filesystem::path data_dir_;
  std::string file_;
  int line_ = 0;
  std::unique_ptr<App> app_;
  std::map<std::string, std::string> options_;
  std::vector<std::pair<std::string, std::function<void(App&)>>> settings_;
  std::vector<std::function<void(App&)>> at_start_;
  std::uint32_t seed_ = 12345u;
  std::map<std::string, std::string> variables_;
  std::vector<std::shared_ptr<void>> kept_;
  float frame_time_ = 1.0f / 60.0f;
  int passed_ = 0;
  int failed_ = 0;
  std::size_t log_mark_ = 0;
  std::size_t sound_mark_ = 0;
};

// Word parsing; a ScriptError names the bad word.
int parse_int(const std::string& word);
float parse_float(const std::string& word);  // finite
// The frames that play `seconds` at `frame_time`; a ScriptError for a negative or huge wait.
int frames_for(float seconds, float frame_time);
bool parse_bool(const std::string& word);

}  // namespace bl::script
