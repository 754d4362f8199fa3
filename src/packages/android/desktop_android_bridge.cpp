/*
 * Works out which application ids count as installed and hands them out as a comma-ended list.
 * `installed` picks the source: a list set by a script, else the result of `scan`, kept for 30
 * seconds. `scan` reads the override file if there is one and otherwise walks the Flatpak and
 * desktop entry directories, which the functions at the end derive from the environment. Names
 * from disk pass through `is_app_id` before they count.
 */
#include "packages/android/desktop_android_bridge.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

namespace bl {

namespace fs = std::filesystem;

namespace {
std::string trim(std::string s) {
  // Takes an unsigned char because `isspace` is undefined for negative values, which bytes above
  // 127 can be in a plain char.
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
  return s;
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // Unset, empty and relative values all give the fallback.
  return v && *v == '/' ? std::string(v) : fallback;
}

std::string home() { return env_or("HOME", ""); }

std::vector<fs::path> split_dirs(const std::string& list) {
  std::vector<fs::path> out;
  std::size_t start = 0;
  // Runs once more when the list ends in a colon, giving an empty piece that is dropped.
  // "/a:b::/c" yields /a and /c.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string piece = list.substr(start, end - start);
    if (!piece.empty() && piece.front() == '/') out.emplace_back(piece);  // relative entries are ignored
    start = end + 1;
  }
  return out;
}
}  // namespace

DesktopAndroidBridge::DesktopAndroidBridge(fs::path override_file, std::vector<fs::path> app_dirs,
                                           std::vector<fs::path> desktop_dirs)
    : override_file_(std::move(override_file)), app_dirs_(std::move(app_dirs)), desktop_dirs_(std::move(desktop_dirs)) {}

bool DesktopAndroidBridge::is_app_id(std::string_view id) {
  // The empty check comes first, as `front` and `back` need at least one character.
  if (id.empty() || id.size() > 255 || id.front() == '.' || id.back() == '.') return false;
  int dots = 0;
  char prev = 0;
  for (char c : id) {
    if (c == '.') {
      if (prev == '.') return false;
      ++dots;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
      return false;
    }
    prev = c;
  }
  // "org.example.Tool" has two dots and passes; "org.example" has one and fails.
  return dots >= 2;
}

std::vector<std::string> DesktopAndroidBridge::installed() {
  if (set_) return *set_;
  auto now = std::chrono::steady_clock::now();
  // Steady time, so changing the system clock does not upset the interval. An edit to the override
  // file can take up to 30 seconds to show.
  if (!scanned_ || now - scanned_at_ > std::chrono::seconds(30)) {
    scanned_ = scan();
    scanned_at_ = now;
  }
  return *scanned_;
}

std::vector<std::string> DesktopAndroidBridge::scan() const {
  // A set sorts the ids and merges an app found both as a Flatpak and as a desktop entry.
  std::set<std::string> ids;
  std::error_code ec;
  if (!override_file_.empty() && fs::is_regular_file(override_file_, ec)) {
    std::ifstream in(override_file_);
    for (std::string line; std::getline(in, line);) {
      line = trim(line);
      if (is_app_id(line)) ids.insert(line);
    }
    // Returns even when no line was valid: an empty override file means nothing is installed.
    return {ids.begin(), ids.end()};
  }
  // A missing or unreadable directory sets `ec`, which ends its loop without an exception, and the
  // scan goes on to the next.
  for (const auto& dir : app_dirs_)
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (is_app_id(it->path().filename().string())) ids.insert(it->path().filename().string());
  for (const auto& dir : desktop_dirs_)
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".desktop" && is_app_id(it->path().stem().string()))
        ids.insert(it->path().stem().string());
  return {ids.begin(), ids.end()};
}

std::string DesktopAndroidBridge::package_list(std::string_view prefix) {
  std::string out;
  for (const auto& id : installed())
    if (std::string_view(id).starts_with(prefix)) out += id + ",";
  return out;
}

std::vector<fs::path> flatpak_app_dirs() {
  std::vector<fs::path> dirs{"/var/lib/flatpak/app"};
  // With neither XDG_DATA_HOME nor HOME usable this is empty, and the user's directory is left
  // out.
  std::string data_home = env_or("XDG_DATA_HOME", home().empty() ? "" : home() + "/.local/share");
  if (!data_home.empty()) dirs.push_back(fs::path(data_home) / "flatpak/app");
  return dirs;
}

std::vector<fs::path> desktop_entry_dirs() {
  std::vector<fs::path> dirs;
  std::string data_home = env_or("XDG_DATA_HOME", home().empty() ? "" : home() + "/.local/share");
  if (!data_home.empty()) dirs.push_back(fs::path(data_home) / "applications");
  for (const auto& d : split_dirs(env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share")))
    dirs.push_back(d / "applications");
  return dirs;
}

}  // namespace bl
