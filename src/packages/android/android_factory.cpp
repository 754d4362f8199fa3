#include "engine/app.h"
#include "engine/services.h"
#include "packages/android/desktop_android_bridge.h"

namespace bl {

// The override file sits beside the settings store: the persistent data directory is the
// banner cache, whose clean-up deletes old files.
std::unique_ptr<AndroidBridge> make_android_bridge(App& app) {
  return std::make_unique<DesktopAndroidBridge>(app.dirs().store_file.parent_path() / "installed-packages.txt",
                                                flatpak_app_dirs(), desktop_entry_dirs());
}

}  // namespace bl
