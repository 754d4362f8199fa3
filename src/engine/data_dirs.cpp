// Where the game keeps its files, by the XDG base directory rules: the store and screenshots
// in the data home, the log in the state home, the banner cache in the cache home. With
// --data-dir everything goes under that one folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

// Creates the missing folders of `dir` as private to the user (0700, as the rules ask). A
// failure shows up later, when the store or the log cannot open its file, with a clear line.
void make_dirs(const fs::path& dir) {
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    ::mkdir(partial.c_str(), 0700);
  }
}

}  // namespace

DataDirs resolve_data_dirs(const std::optional<fs::path>& data_dir) {
  DataDirs dirs;
  if (data_dir) {
    const fs::path root = fs::absolute(*data_dir).lexically_normal();
    dirs.store_file = root / "settings.sqlite3";
    dirs.log_file = root / "busline.log";
    dirs.persistent = root / "files";
    dirs.screenshots = root / "screenshots";
  } else {
    const fs::path data = xdg_dir("XDG_DATA_HOME", ".local/share") / "busline";
    dirs.store_file = data / "settings.sqlite3";
    dirs.screenshots = data / "screenshots";
    dirs.log_file = xdg_dir("XDG_STATE_HOME", ".local/state") / "busline" / "busline.log";
    dirs.persistent = xdg_dir("XDG_CACHE_HOME", ".cache") / "busline" / "files";
  }
  for (const fs::path& dir : {dirs.store_file.parent_path(), dirs.log_file.parent_path(), dirs.persistent,
                              dirs.screenshots}) {
    make_dirs(dir);
  }
  return dirs;
}

}  // namespace bl
