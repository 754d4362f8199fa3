/*
 * Backs the app's settings with SQLite.
 */
#include "engine/app.h"
#include "engine/services.h"
#include "engine/store/sqlite_store.h"

namespace bl {

std::unique_ptr<SettingsStore> make_settings_store(App& app) {
  // The store keeps a reference to the log, which must outlive it.
  return std::make_unique<SqliteStore>(app.dirs().store_file, app.log());
}

}  // namespace bl
