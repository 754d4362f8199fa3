// The autopilot plays each mission level through seeded traffic, as `busline --autopilot` does,
// and wins it with three stars. One row per run (LevelRun): level, traffic vehicles, seed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/test_app.h"

namespace {

struct LevelRun {
  int level;
  int traffic;
  unsigned seed;
};

void PrintTo(const LevelRun& r, std::ostream* os) {
  *os << "level " << r.level << ", " << r.traffic << " vehicles, seed " << r.seed;
}

std::vector<LevelRun> runs() {
  std::vector<LevelRun> table;
  // Every level in the city's full traffic, under ten seeds.
  for (int level = 1; level <= 20; ++level)
    for (unsigned seed = 1; seed <= 10; ++seed) table.push_back({level, 50, seed});
  // Empty roads, and the game's default seed.
  table.push_back({3, 0, 12345});
  table.push_back({20, 50, 12345});
  return table;
}

struct Result {
  bool won = false;
  int stars = 0;
  std::string out;
};

Result play(const LevelRun& r) {
  bl::test::TempDir data;
  const std::string cmd = std::string(BUSLINE_BINARY) + " --headless --autopilot " + std::to_string(r.level) +
                          " --traffic " + std::to_string(r.traffic) + " --seed " + std::to_string(r.seed) +
                          " --data-dir " + data.path().string() + " 2>&1";
  Result result;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return result;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) result.out += buf.data();
  pclose(p);
  std::smatch m;
  static const std::regex line("autopilot: level \\d+ won, (\\d) stars");
  if (std::regex_search(result.out, m, line)) {
    result.won = true;
    result.stars = std::stoi(m[1]);
  }
  return result;
}

class AutopilotLevels : public testing::TestWithParam<LevelRun> {};

TEST_P(AutopilotLevels, WinsWithThreeStars) {
  const LevelRun& r = GetParam();
  const Result result = play(r);
  ASSERT_TRUE(result.won) << result.out;
  EXPECT_EQ(result.stars, 3) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Table, AutopilotLevels, testing::ValuesIn(runs()), [](const auto& info) {
  const LevelRun& r = info.param;
  return "Level" + std::to_string(r.level) + "Traffic" + std::to_string(r.traffic) + "Seed" + std::to_string(r.seed);
});

}  // namespace
