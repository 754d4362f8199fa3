/*
 * Turns the player's options into JSON text and back. Loading runs from file status to text to
 * parsed document; from_json() then lays the members it knows over the defaults, and clamped()
 * brings the numbers into range. Problems with single values collect in one list and are logged
 * together, while a file unusable as a whole goes to keep_aside(). Saving sends
 * player_options_json() to a temporary file and renames it into place.
 */
#include "engine/player_options_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/key_bindings.h"
#include "platform/log.h"

namespace bl {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::size_t kMaxFileBytes = 64 * 1024;

// One row ties an enum value to its spelling in the file. name_of() and Reader::choice() share the
// tables, so changing a spelling makes files that hold the old one fall back to the default.
template <class E>
struct EnumNames {
  E value;
  const char* name;
};
constexpr EnumNames<DisplayMode> display_names[] = {
    {DisplayMode::Windowed, "windowed"}, {DisplayMode::Borderless, "borderless"}, {DisplayMode::Fullscreen, "fullscreen"}};
constexpr EnumNames<VsyncMode> vsync_names[] = {
    {VsyncMode::Off, "off"}, {VsyncMode::On, "on"}, {VsyncMode::Adaptive, "adaptive"}};
constexpr EnumNames<RenderQuality> quality_names[] = {{RenderQuality::Low, "low"}, {RenderQuality::High, "high"}};

template <class E, std::size_t N>
const char* name_of(const EnumNames<E> (&names)[N], E v) {
  for (const auto& n : names)
    if (n.value == v) return n.name;
  // A value without a row is written as the first one, so a table must not be empty and its first
  // row must be a sensible choice.
  return names[0].name;
}

// Reads the members it knows; each one of the wrong kind is named in `bad`.
class Reader {
 public:
  // Both arguments are kept by reference and must outlive the reader.
  Reader(const json& doc, std::vector<std::string>& bad) : doc_(doc), bad_(bad) {}

  // A missing key leaves `out` alone and is not reported. Whole numbers such as 1 are accepted
  // too.
  void number(const char* key, float& out) {
    if (const json* v = find(key)) {
      if (v->is_number() && std::isfinite(v->get<double>())) out = v->get<float>();
      else bad_.push_back(key);
    }
  }
  void integer(const char* key, int& out) {
    if (const json* v = find(key)) {
      // Clamped while still 64 bits wide, so 5000000000 becomes 1000000 instead of wrapping in the
      // cast; clamped() narrows it further. A value written as 60.0 is not an integer here and is
      // reported.
      if (v->is_number_integer()) out = static_cast<int>(std::clamp<std::int64_t>(v->get<std::int64_t>(), -1'000'000, 1'000'000));
      else bad_.push_back(key);
    }
  }
  void flag(const char* key, bool& out) {
    if (const json* v = find(key)) {
      if (v->is_boolean()) out = v->get<bool>();
      else bad_.push_back(key);
    }
  }
  // Rebound keys or buttons: only the known actions, each on a name of a sensible length.
  void bindings(const char* key, std::map<std::string, std::string>& out) {
    const json* v = find(key);
    if (!v) return;
    if (!v->is_object()) {
      bad_.push_back(key);
      return;
    }
    // Walking the known actions rather than the file's members means unknown names are skipped
    // without a report, and one bad entry does not cost the others.
    for (const KeyAction& a : key_actions) {
      auto it = v->find(a.name);
      if (it == v->end()) continue;
      if (it->is_string() && !it->get<std::string>().empty() && it->get<std::string>().size() <= 32)
        out[a.name] = it->get<std::string>();
      else
        bad_.push_back(std::string(key) + "." + a.name);
    }
  }
  template <class E, std::size_t N>
  void choice(const char* key, const EnumNames<E> (&names)[N], E& out) {
    const json* v = find(key);
    if (!v) return;
    if (v->is_string())
      for (const auto& n : names)
        if (v->get<std::string>() == n.name) {
          out = n.value;
          return;
        }
    // Reached by a non-string as well as by a string that matches no row; the comparison is exact,
    // so "High" is not "high".
    bad_.push_back(key);
  }

 private:
  const json* find(const char* key) const {
    auto it = doc_.find(key);
    return it == doc_.end() ? nullptr : &*it;
  }
  const json& doc_;
  std::vector<std::string>& bad_;
};

// Starts from the defaults, so a missing or rejected member simply keeps its default. The keys
// must match those in player_options_json().
PlayerOptions from_json(const json& doc, std::vector<std::string>& bad) {
  PlayerOptions o;
  Reader r(doc, bad);
  r.number("master_volume", o.master_volume);
  r.number("music_volume", o.music_volume);
  r.number("effects_volume", o.effects_volume);
  r.choice("display", display_names, o.display);
  r.choice("vsync", vsync_names, o.vsync);
  r.integer("frame_cap", o.frame_cap);
  r.number("ui_scale", o.ui_scale);
  r.choice("quality", quality_names, o.quality);
  r.number("steering_sensitivity", o.steering_sensitivity);
  r.number("keyboard_steering_speed", o.keyboard_steering_speed);
  r.number("gamepad_dead_zone", o.gamepad_dead_zone);
  r.integer("traffic", o.traffic);
  r.flag("route_guidance", o.route_guidance);
  r.flag("pause_on_focus_loss", o.pause_on_focus_loss);
  r.flag("colour_safe_hud", o.colour_safe_hud);
  r.bindings("keys", o.keys);
  r.bindings("buttons", o.buttons);
  return o;
}

// Options are a flat object: deeper nesting is damage, refused before anything copies it.
bool shallow(int depth, json::parse_event_t, json&) { return depth <= 2; }

void keep_aside(const fs::path& file, const std::string& why, Log& log) {
  fs::path aside = file;
  // Appends to the file name itself, giving options.json.broken. Renaming a file replaces an
  // earlier one of that name, so the latest damaged file is the one kept.
  aside += ".broken";
  std::error_code ec;
  fs::rename(file, aside, ec);
  log.line("Options: " + file.string() + " is damaged (" + why + "); " +
           (ec ? "it could not be moved aside (" + ec.message() + ")" : "kept as " + aside.string()) +
           ", starting on the default options");
}

// One write may take just part of the text: if 600 of 900 bytes go out, the next call starts at
// 600 with 300 left. An interrupted call is repeated, and a result of 0 counts as failure so the
// loop cannot spin.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PlayerOptions clamped(PlayerOptions o) {
  const PlayerOptions d;
  // std::clamp would hand a NaN straight back, hence the separate fallback to the default.
  auto in = [](float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; };
  o.master_volume = in(o.master_volume, 0.0f, 1.0f, d.master_volume);
  o.music_volume = in(o.music_volume, 0.0f, 1.0f, d.music_volume);
  o.effects_volume = in(o.effects_volume, 0.0f, 1.0f, d.effects_volume);
  o.frame_cap = std::clamp(o.frame_cap, 30, 240);
  o.ui_scale = in(o.ui_scale, 0.5f, 3.0f, d.ui_scale);
  o.steering_sensitivity = in(o.steering_sensitivity, 0.25f, 2.0f, d.steering_sensitivity);
  o.keyboard_steering_speed = in(o.keyboard_steering_speed, 0.25f, 3.0f, d.keyboard_steering_speed);
  o.gamepad_dead_zone = in(o.gamepad_dead_zone, 0.0f, 0.5f, d.gamepad_dead_zone);
  o.traffic = std::clamp(o.traffic, 0, 50);
  return o;
}

std::string player_options_json(const PlayerOptions& o) {
  json doc = {
      {"master_volume", o.master_volume},
      {"music_volume", o.music_volume},
      {"effects_volume", o.effects_volume},
      {"display", name_of(display_names, o.display)},
      {"vsync", name_of(vsync_names, o.vsync)},
      {"frame_cap", o.frame_cap},
      {"ui_scale", o.ui_scale},
      {"quality", name_of(quality_names, o.quality)},
      {"steering_sensitivity", o.steering_sensitivity},
      {"keyboard_steering_speed", o.keyboard_steering_speed},
      {"gamepad_dead_zone", o.gamepad_dead_zone},
      {"traffic", o.traffic},
      {"route_guidance", o.route_guidance},
      {"pause_on_focus_loss", o.pause_on_focus_loss},
      {"colour_safe_hud", o.colour_safe_hud},
      {"keys", o.keys},
      {"buttons", o.buttons},
  };
  return doc.dump(2) + "\n";
}

PlayerOptions load_player_options(const fs::path& file, Log& log) {
  std::error_code ec;
  // Follows symbolic links, so a link to a regular file is accepted.
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) return PlayerOptions{};
  // Opening a FIFO would wait for a writer for ever; a folder or a device is no options file.
  if (!fs::is_regular_file(status)) {
    keep_aside(file, "not a regular file", log);
    return PlayerOptions{};
  }
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) {
    std::ostringstream buf;
    buf << in.rdbuf();
    text = buf.str();
  }
  // A file that cannot be opened stays where it is. An empty one opens normally and is set aside
  // below as not JSON.
  if (!in) {
    log.line("Options: cannot read " + file.string() + ", starting on the default options");
    return PlayerOptions{};
  }
  if (text.size() > kMaxFileBytes) {
    keep_aside(file, "larger than 64 KiB", log);
    return PlayerOptions{};
  }
  // The last argument turns parse errors into a discarded value instead of an exception. Members
  // sit at depth 1 and the entries of "keys" and "buttons" at depth 2, within what `shallow` lets
  // through.
  json doc = json::parse(text, shallow, false);
  if (doc.is_discarded() || !doc.is_object()) {
    keep_aside(file, doc.is_discarded() ? "not JSON" : "not an object of options", log);
    return PlayerOptions{};
  }
  std::vector<std::string> bad;
  PlayerOptions read = from_json(doc, bad);
  PlayerOptions o = clamped(read);
  // Clamping shows up as a difference: a frame_cap of 500 comes back as 240.
  if (!(o == read)) bad.push_back("values out of range");
  if (!bad.empty()) {
    std::string list;
    for (const auto& b : bad) list += (list.empty() ? "" : ", ") + b;
    log.line("Options: " + file.string() + ": " + list + " replaced by the default or nearest value");
  }
  return o;
}

bool save_player_options(const fs::path& file, const PlayerOptions& options, Log& log) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // In the same folder as the target, because a rename cannot cross file systems.
  fs::path tmp = file;
  tmp += ".part";
  const std::string text = player_options_json(options);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  bool ok = fd >= 0 && write_all(fd, text) && ::fsync(fd) == 0;
  // close() comes first in the expression so that the descriptor is released even after a failed
  // write.
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (ok) {
    fs::rename(tmp, file, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    log.line("Options: cannot save " + file.string() + ", the changes hold until the game ends");
    return false;
  }
  // The rename itself is durable once the folder is flushed.
  if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // The save counts as done even if the folder could not be flushed.
  return true;
}

}  // namespace bl
