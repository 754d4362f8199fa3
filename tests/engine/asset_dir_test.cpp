// Where the game finds its data: an override, the build tree's folder beside the binary, or
// the installed folder relative to the binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets.h"
#include "support/test_app.h"

namespace bl::test {
namespace {
namespace fs = std::filesystem;

TEST(AssetDir, OverrideThenBuildTreeThenInstalledLayout) {
  TempDir root;
  const fs::path bin = root.path() / "usr" / "bin";
  const fs::path installed = root.path() / "usr" / "share" / "busline";
  fs::create_directories(bin);
  fs::create_directories(installed);
  EXPECT_EQ(find_asset_dir(bin, nullptr), installed);
  EXPECT_EQ(find_asset_dir(bin, ""), installed);  // an empty override is no override
  fs::create_directories(bin / "assets");
  EXPECT_EQ(find_asset_dir(bin, nullptr), bin / "assets");
  EXPECT_EQ(find_asset_dir(bin, (root.path() / "mine/./levels/..").c_str()), root.path() / "mine/");
}

TEST(AssetDir, TheRunningBinaryFindsTheLevels) {
  EXPECT_TRUE(fs::is_regular_file(asset_dir() / "levels" / "level_01.json")) << asset_dir();
}

}  // namespace
}  // namespace bl::test
