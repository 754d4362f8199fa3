// Every level of the ladder is won by the headless autopilot, with three stars, through the
// seeded traffic: the level's route reaches its gates, its stop and its finish in time.
#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "app/wiring.h"
#include "engine/app.h"
#include "platform/store.h"
#include "progress/keys.h"
#include "support/test_app.h"

namespace bl {
namespace {

class AutopilotLevels : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotLevels, WinsTheLevelWithThreeStars) {
  const int level = GetParam();
  test::TempDir dir;
  AppConfig config;
  config.data_dir = dir.path();
  config.log_to_stderr = false;
  config.options["autopilot"] = std::to_string(level);
  auto app = make_app(std::move(config));
  keys::level_mode.set(app->store(), 1);
  keys::levels.set(app->store(), level);
  app->start(1);
  Autopilot* pilot = find_autopilot(*app);
  ASSERT_NE(pilot, nullptr);
  for (int frame = 0; frame < 60 * 400 && !pilot->finished(); ++frame) app->run_frame(1.0f / 60.0f);
  ASSERT_TRUE(pilot->finished());
  EXPECT_TRUE(pilot->result()->won) << pilot->result()->line;
  EXPECT_EQ(pilot->result()->stars, 3) << pilot->result()->line;
  EXPECT_GE(keys::unlocked_levels.get(app->store()), level + 1);
  app->shutdown();
}

INSTANTIATE_TEST_SUITE_P(Ladder, AutopilotLevels, ::testing::Range(1, 21));

}  // namespace
}  // namespace bl
