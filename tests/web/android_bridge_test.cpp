// The desktop Android bridge: ids from Flatpak apps, desktop entries, or an override file.
#include <gtest/gtest.h>

#include <fstream>

#include "packages/android/desktop_android_bridge.h"
#include "support/test_app.h"

namespace bl {
namespace {

// Fills temporary directories with Flatpak folders and desktop entries and checks which app ids
// the bridge reports. The package list comes from a scan of those directories, unless an override
// file exists, and a list set by script goes before both. The result is filtered by prefix and has
// a comma after every id, the last one too.
TEST(DesktopAndroidBridge, ListsReverseDnsIdsInThePluginFormat) {
  test::TempDir tmp;
  auto apps = tmp.path() / "flatpak", entries = tmp.path() / "applications";
  std::filesystem::create_directories(apps / "com.marrowind.Racer");
  std::filesystem::create_directories(apps / "not-an-id");
  std::filesystem::create_directories(entries);
  // Racer is also a Flatpak folder and must be listed once; firefox has no reverse-DNS id and
  // Notes has the wrong extension.
  for (const char* f : {"com.marrowind.Bus.desktop", "com.quenta.Cards.desktop", "firefox.desktop",
                        "com.marrowind.Racer.desktop", "com.marrowind.Notes.txt"})
    std::ofstream(entries / f) << "[Desktop Entry]\n";
  // The override file does not exist, so the scan is used, and the absent directory is simply
  // passed over.
  DesktopAndroidBridge bridge(tmp.path() / "none.txt", {apps, tmp.path() / "absent"}, {entries});
  EXPECT_TRUE(bridge.attach());
  EXPECT_EQ(bridge.package_list("com.marrowind."), "com.marrowind.Bus,com.marrowind.Racer,");
  EXPECT_EQ(bridge.package_list("com.quenta."), "com.quenta.Cards,");
  EXPECT_EQ(bridge.package_list("org.none."), "");
}

TEST(DesktopAndroidBridge, TheOverrideFileAndAScriptListReplaceTheScan) {
  test::TempDir tmp;
  auto entries = tmp.path() / "applications";
  std::filesystem::create_directories(entries);
  std::ofstream(entries / "com.marrowind.Bus.desktop") << "";
  // Spaces around an id are trimmed, while the blank line and the one with a space inside are
  // dropped.
  std::ofstream(tmp.path() / "installed-packages.txt") << "  com.marrowind.Taxi \n\nbad id\ncom.quenta.X\n";
  DesktopAndroidBridge bridge(tmp.path() / "installed-packages.txt", {}, {entries});
  EXPECT_EQ(bridge.package_list("com."), "com.marrowind.Taxi,com.quenta.X,");
  bridge.set_installed({"com.quenta.Y"});
  EXPECT_EQ(bridge.package_list("com."), "com.quenta.Y,");
}

TEST(DesktopAndroidBridge, AppIds) {
  for (const char* ok : {"com.a.b", "org.gnome.Calculator", "com.quenta.my_app-2"})
    EXPECT_TRUE(DesktopAndroidBridge::is_app_id(ok)) << ok;
  // An id needs at least three parts, none of them empty. A comma would split the joined list.
  for (const char* bad : {"", "firefox", "com.a", "com..a", ".com.a.b", "com.a.b.", "com.a.b c", "com.a.b,c"})
    EXPECT_FALSE(DesktopAndroidBridge::is_app_id(bad)) << bad;
}

}  // namespace
}  // namespace bl
