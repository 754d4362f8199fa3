// Where the game keeps its files, by the XDG base directory rules: the store and screenshots
// in the data home, the log in the state home, the banner cache in the cache home, the
// player's options in the config home. With
// --data-dir everything goes under that one folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/app.h"

namespace bl {
namespace fs = std::filesystem;

namespace {

fs::path home_dir() {
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && fs::path(pw->pw_dir).is_absolute()) {
    return pw->pw_dir;
  }
  return fs::temp_directory_path();
}

// $NAME when it is set to an absolute path (the rules say relative values are invalid and
// must be ignored), else the default below the home folder.
fs::path xdg_dir(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  if (value && fs::path(value).is_absolute()) return value;
  return home_dir() / fallback;
}

// Creates the missing folders of `dir` as private to the user (0700, as the rules ask); the
// errno of the first folder that could not be made, 0 when there was none.
int make_dirs(const fs::path& dir) {
  fs::path partial;
  int first_error = 0;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST && !first_error) first_error = errno;
  }
  return first_error;
}

}  // namespace

DataDirs resolve_data_dirs(const std::optional<fs::path>& data_dir) {
  DataDirs dirs;
  if (data_dir) {
    std::error_code ec;
    fs::path root = fs::absolute(*data_dir, ec);
    if (ec) root = *data_dir;
    root = root.lexically_normal();
    dirs.store_file = root / "settings.sqlite3";
    dirs.log_file = root / "busline.log";
    dirs.persistent = root / "files";
    dirs.screenshots = root / "screenshots";
    dirs.options_file = root / "options.json";
  } else {
    const fs::path data = xdg_dir("XDG_DATA_HOME", ".local/share") / "busline";
    dirs.store_file = data / "settings.sqlite3";
    dirs.screenshots = data / "screenshots";
    dirs.log_file = xdg_dir("XDG_STATE_HOME", ".local/state") / "busline" / "busline.log";
    dirs.persistent = xdg_dir("XDG_CACHE_HOME", ".cache") / "busline" / "files";
    dirs.options_file = xdg_dir("XDG_CONFIG_HOME", ".config") / "busline" / "options.json";
  }
  // A failure shows up later, when the store or the log cannot open its file, with a clear line.
  for (const fs::path& dir : {dirs.store_file.parent_path(), dirs.log_file.parent_path(), dirs.persistent,
                              dirs.screenshots, dirs.options_file.parent_path()}) {
    make_dirs(dir);
  }
  return dirs;
}

std::string make_data_dir(const fs::path& dir) {
  if (dir.empty()) return "the folder name is empty";
  std::error_code ec;
  const fs::path full = fs::absolute(dir, ec);
  if (ec) return "cannot resolve the folder (" + ec.message() + ")";
  const int err = make_dirs(full.lexically_normal());
  if (fs::is_directory(full, ec)) return {};
  if (fs::exists(full, ec)) return "it is not a folder";
  return "cannot create the folder (" + std::string(std::strerror(err ? err : ENOENT)) + ")";
}

}  // namespace bl
