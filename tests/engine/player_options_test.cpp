// The player's options file: what is saved comes back, a damaged file is kept aside and the game
// starts on defaults, and a save replaces the file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/audio_system.h"
#include "engine/log.h"
#include "engine/player_options_file.h"
#include "support/test_app.h"

namespace bl::test {
namespace {
namespace fs = std::filesystem;

// Writes options files, good and damaged, into temporary folders, loads them back and compares the
// result with the expected options. A quiet log catches the messages, so a test can demand
// silence, or exactly one line, as well as the right values. Damage has two grades: a file that is
// unusable as a whole is moved aside and gives defaults, while a single bad option is replaced and
// the good ones beside it still count. The last test runs the same path through a real app.
EngineLog quiet_log() {
  EngineLog::Options o;
  o.to_stderr = false;
  return EngineLog(o);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// loaded on the next line. Binary mode keeps the bytes as given.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string read(const fs::path& file) {
  std::ostringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  return s.str();
}

// A new option needs a line here with a value other than its default; otherwise the round trip
// would pass even if that option were never saved.
PlayerOptions changed() {
  PlayerOptions o;
  o.master_volume = 0.25f;
  // Zero is a real setting and must not come back as if the option were missing.
  o.music_volume = 0.0f;
  o.effects_volume = 0.5f;
  o.display = DisplayMode::Borderless;
  o.vsync = VsyncMode::Adaptive;
  o.frame_cap = 144;
  o.ui_scale = 2.0f;
  o.quality = RenderQuality::Low;
  o.steering_sensitivity = 0.5f;
  o.keyboard_steering_speed = 2.0f;
  o.gamepad_dead_zone = 0.3f;
  o.traffic = 12;
  o.route_guidance = false;
  o.pause_on_focus_loss = false;
  o.colour_safe_hud = true;
  o.keys = {{"Horn", "J"}, {"Brake", "Left Shift"}};
  o.buttons = {{"Horn", "D-pad right"}};
  return o;
}

TEST(PlayerOptionsFile, EveryOptionSurvivesASaveAndALoad) {
  TempDir dir;
  EngineLog log = quiet_log();
  // The folder sub does not exist yet, so the save has to create it.
  const fs::path file = dir.path() / "sub" / "options.json";
  EXPECT_EQ(load_player_options(file, log), PlayerOptions{});  // no file yet: defaults, silently
  ASSERT_TRUE(save_player_options(file, changed(), log));
  EXPECT_EQ(load_player_options(file, log), changed());
  EXPECT_TRUE(log.lines().empty());
  // The save writes under this name first; a finished save leaves no trace of it.
  EXPECT_FALSE(fs::exists(dir.path() / "sub" / "options.json.part"));
}

struct BrokenCase {
  const char* name;
  std::string text;
  bool kept_aside;  // the whole file is unusable
  PlayerOptions expected;
};

PlayerOptions with_traffic(int t) {
  PlayerOptions o;
  o.traffic = t;
  return o;
}

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

// However many options are wrong, the log gets one line: the "wrong kinds" case has three bad
// members and still expects one.
TEST_P(BrokenFile, OneLogLineTheFileKeptWhenUnusableAndSafeValues) {
  const auto& c = GetParam();
  TempDir dir;
  EngineLog log = quiet_log();
  const fs::path file = dir.path() / "options.json";
  write(file, c.text);
  EXPECT_EQ(load_player_options(file, log), c.expected);
  // An assertion, because the next check reads the first line and must not run on an empty list.
  ASSERT_EQ(log.lines().size(), 1u) << c.name;
  EXPECT_NE(log.lines()[0].find("Options: "), std::string::npos);
  EXPECT_EQ(fs::exists(dir.path() / "options.json.broken"), c.kept_aside);
  if (c.kept_aside) {
    // The kept file has to match byte for byte, so that a player can still recover settings from
    // it.
    EXPECT_EQ(read(dir.path() / "options.json.broken"), c.text);
  }
}

// Numbers out of range go to the nearest limit, 900 to 50 and -3 to 0, while a wrong kind or
// unknown choice falls back to the default. The "huge" case is well-formed JSON and is refused for
// its size alone. The "binary" case passes its length of 4, since its leading zero byte would
// otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFile,
    ::testing::Values(BrokenCase{"empty", "", true, {}}, BrokenCase{"truncated", R"({"traffic": 12, "vsy)", true, {}},
                      BrokenCase{"binary", std::string("\x00\xff\xfe{", 4), true, {}},
                      BrokenCase{"array", "[1, 2, 3]", true, {}}, BrokenCase{"number", "42", true, {}},
                      BrokenCase{"huge", "{\"x\": \"" + std::string(70 * 1024, 'a') + "\"}", true, {}},
                      BrokenCase{"wrong kinds", R"({"traffic": "many", "vsync": 3, "route_guidance": "yes"})", false, {}},
                      BrokenCase{"unknown choice", R"({"display": "hologram", "traffic": 12})", false, with_traffic(12)},
                      BrokenCase{"out of range", R"({"traffic": 900})", false, with_traffic(50)},
                      BrokenCase{"negative", R"({"traffic": -3})", false, with_traffic(0)},
                      BrokenCase{"keys not an object", R"({"keys": ["J"], "traffic": 12})", false, with_traffic(12)},
                      BrokenCase{"a key not a name", R"({"keys": {"Horn": 5}, "traffic": 12})", false, with_traffic(12)}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "wrong kinds"
      // becomes "wrong_kinds".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// A FIFO would block the start for ever; a folder would fail every save.
TEST(PlayerOptionsFile, ANonRegularFileIsKeptAsideAndTheNextSaveWorks) {
  const std::function<void(const fs::path&)> makers[] = {
      [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
      [](const fs::path& f) { fs::create_directory(f); },
  };
  for (const auto& make : makers) {
    TempDir dir;
    EngineLog log = quiet_log();
    const fs::path file = dir.path() / "options.json";
    make(file);
    EXPECT_EQ(load_player_options(file, log), PlayerOptions{});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("not a regular file"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::exists(dir.path() / "options.json.broken"));
    // Works only because the load has moved the odd entry away and freed the name.
    EXPECT_TRUE(save_player_options(file, with_traffic(3), log));
    EXPECT_EQ(load_player_options(file, log), with_traffic(3));
  }
}

// Unlike a bad value, a member the game doesn't know is no damage: it adds no log line, and the
// options beside it are read as usual.
TEST(PlayerOptionsFile, UnknownMembersAndNestingAreIgnored) {
  TempDir dir;
  EngineLog log = quiet_log();
  const fs::path file = dir.path() / "options.json";
  write(file, R"({"traffic": 7, "later_option": {"deep": [[[1]]]}})");
  EXPECT_EQ(load_player_options(file, log), with_traffic(7));
  EXPECT_TRUE(log.lines().empty());
}

TEST(PlayerOptionsFile, ASaveReplacesTheFileWholeAndFailsLoudly) {
  TempDir dir;
  EngineLog log = quiet_log();
  const fs::path file = dir.path() / "options.json";
  write(file, std::string(4096, 'x'));  // longer than what replaces it: nothing of it may remain
  ASSERT_TRUE(save_player_options(file, with_traffic(3), log));
  EXPECT_EQ(read(file), player_options_json(with_traffic(3)));
  // A folder where the file should be: the save fails, says so, and leaves no temporary file.
  const fs::path blocked = dir.path() / "blocked";
  fs::create_directories(blocked / "options.json");
  EXPECT_FALSE(save_player_options(blocked / "options.json", with_traffic(3), log));
  // The earlier save succeeded silently, so this one line belongs to the failure.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_FALSE(fs::exists(blocked / "options.json.part"));
}

TEST(PlayerOptionsFile, TheAppReadsAppliesAndSavesThemUnderItsDataDir) {
  TempDir dir;
  EngineLog log = quiet_log();
  PlayerOptions quiet;
  quiet.master_volume = 0.5f;
  quiet.effects_volume = 0.5f;
  // Saved before the app is built, because the app reads its options while it is being
  // constructed.
  ASSERT_TRUE(save_player_options(dir.path() / "options.json", quiet, log));
  AppConfig config;
  config.data_dir = dir.path();
  config.log_to_stderr = false;
  App app(config);
  EXPECT_EQ(app.options(), quiet);
  // Master times effects volume: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(app.audio_system().player_volume(), 0.25f);
  PlayerOptions louder = quiet;
  louder.master_volume = 2.0f;  // out of range: clamped
  const auto revision = app.options_revision();
  app.set_options(louder);
  EXPECT_FLOAT_EQ(app.options().master_volume, 1.0f);
  EXPECT_EQ(app.options_revision(), revision + 1);
  // The file holds the clamped 1.0, not the 2.0 that was asked for, and set_options wrote it
  // without a separate save.
  EXPECT_EQ(load_player_options(dir.path() / "options.json", log), app.options());
}

}  // namespace
}  // namespace bl::test
