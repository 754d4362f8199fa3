#include <cstdlib>

#include "engine/app.h"

namespace bl {

namespace {
// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdg_dir(const char* var, const char* fallback_under_home) {
  if (const char* v = std::getenv(var); v && *v && std::filesystem::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / fallback_under_home;
}
}  // namespace

DataDirs resolve_data_dirs(const std::optional<std::filesystem::path>& data_dir) {
  DataDirs d;
  if (data_dir) {
    const auto root = std::filesystem::absolute(*data_dir);
    d.store_file = root / "settings.sqlite3";
    d.log_file = root / "busline.log";
    d.persistent = root / "files";
    d.screenshots = root / "screenshots";
  } else {
    const auto data = xdg_dir("XDG_DATA_HOME", ".local/share") / "busline";
    d.store_file = data / "settings.sqlite3";
    d.screenshots = data / "screenshots";
    d.log_file = xdg_dir("XDG_STATE_HOME", ".local/state") / "busline" / "busline.log";
    d.persistent = xdg_dir("XDG_CACHE_HOME", ".cache") / "busline" / "files";
  }
  std::error_code ec;
  for (const auto& dir : {d.store_file.parent_path(), d.log_file.parent_path(), d.persistent})
    std::filesystem::create_directories(dir, ec);
  return d;
}

}  // namespace bl
