// Where the game's files go: XDG rules, or everything under --data-dir.
#include <cstdlib>

#include "engine/app.h"
#include "store/store_fixture.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, unsets) the variables for the life of the object.
class Env {
 public:
  explicit Env(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (auto [name, value] : vars) {
      const char* old = std::getenv(name);
      // The old value is copied into a string before setenv runs, since the pointer from getenv
      // may not survive a change to the environment. nullopt records a variable that was unset, as
      // distinct from one set to "".
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      value ? setenv(name, value, 1) : unsetenv(name);
    }
  }
  ~Env() {
    // Restores in the order listed, so a name must appear once per object: a second entry would
    // have saved the first entry's value and put that back last.
    for (auto& [name, value] : saved_) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataDirs, FollowTheXdgRules) {
  test::TempDir tmp;
  const std::string home = (tmp.path() / "home").string();
  const std::string xdg = (tmp.path() / "xdg").string();
  // The cases keep bare pointers into these strings, so they have to outlive the loop.
  const std::string d = xdg + "/d", s = xdg + "/s", c = xdg + "/c";
  struct Case {
    const char* name;
    const char* data_home;
    const char* state_home;
    const char* cache_home;
    fs::path store, log, files;
  };
  const Case cases[] = {
      {"defaults", nullptr, nullptr, nullptr, home + "/.local/share/busline/settings.sqlite3",
       home + "/.local/state/busline/busline.log", home + "/.cache/busline/files"},
      {"set", d.c_str(), s.c_str(), c.c_str(), xdg + "/d/busline/settings.sqlite3",
       xdg + "/s/busline/busline.log", xdg + "/c/busline/files"},
      {"relative values are ignored", "rel/d", "rel/s", "", home + "/.local/share/busline/settings.sqlite3",
       home + "/.local/state/busline/busline.log", home + "/.cache/busline/files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case and undone at the end of the iteration. A nullptr entry unsets the
    // variable, which keeps the values of whoever runs the tests out of the "defaults" case.
    const Env env{{"HOME", home.c_str()},
                  {"XDG_DATA_HOME", c.data_home},
                  {"XDG_STATE_HOME", c.state_home},
                  {"XDG_CACHE_HOME", c.cache_home}};
    const DataDirs dirs = resolve_data_dirs(std::nullopt);
    EXPECT_EQ(dirs.store_file, c.store);
    EXPECT_EQ(dirs.log_file, c.log);
    EXPECT_EQ(dirs.persistent, c.files);
    EXPECT_EQ(dirs.screenshots, c.store.parent_path() / "screenshots");
    // The store never sits in the persistent data directory, whose clean-up deletes old files.
    EXPECT_NE(dirs.store_file.parent_path(), dirs.persistent);
    for (const fs::path& dir : {dirs.store_file.parent_path(), dirs.log_file.parent_path(), dirs.persistent}) {
      EXPECT_TRUE(fs::is_directory(dir)) << dir;
      // The mask drops set-id and sticky bits; what remains must be exactly 0700, so a directory
      // with mode 0755 fails.
      EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << dir;
    }
  }
}

TEST(DataDirs, DataDirPutsEverythingUnderOneFolder) {
  test::TempDir tmp;
  const Env env{{"XDG_DATA_HOME", (tmp.path() / "unused").c_str()}};
  const DataDirs dirs = resolve_data_dirs(tmp.path() / "game");
  EXPECT_EQ(dirs.store_file, tmp.path() / "game" / "settings.sqlite3");
  EXPECT_EQ(dirs.log_file, tmp.path() / "game" / "busline.log");
  EXPECT_EQ(dirs.persistent, tmp.path() / "game" / "files");
  EXPECT_TRUE(fs::is_directory(dirs.persistent));
  // The variable holds an absolute path, which would count without the argument, so its absence
  // shows that the argument wins.
  EXPECT_FALSE(fs::exists(tmp.path() / "unused"));
  EXPECT_TRUE(resolve_data_dirs(fs::path("relative")).store_file.is_absolute());
  // The relative path lands in the working directory, where TempDir does not clean up.
  fs::remove_all("relative");
}

}  // namespace
}  // namespace bl
