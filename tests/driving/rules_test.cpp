// The drive's pure rules: win grading, out-of-table choices and the odometer's text.
#include <gtest/gtest.h>

#include <vector>

#include "driving/drive_levels.h"
#include "driving/kilometer_count.h"
#include "driving/traffic_seeding.h"
#include "driving/win_grade.h"
#include "support/test_app.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace bl::test {
namespace {

struct GradeCase {
  int seconds_left;
  int stars;
  int cash;
};

class WinGrades : public ::testing::TestWithParam<GradeCase> {};

TEST_P(WinGrades, BandsInTableOrder) {
  const auto& c = GetParam();
  const WinGrade g = grade_win(c.seconds_left);
  EXPECT_EQ(g.stars, c.stars) << c.seconds_left;
  EXPECT_EQ(g.cash, c.cash) << c.seconds_left;
}

// A fast win (over 100 s left) pays less than one in the 81..100 band, as the table says.
INSTANTIATE_TEST_SUITE_P(Table, WinGrades,
                         ::testing::Values(GradeCase{350, 3, 50}, GradeCase{101, 3, 50}, GradeCase{100, 3, 100},
                                           GradeCase{81, 3, 100}, GradeCase{80, 2, 50}, GradeCase{61, 2, 50},
                                           GradeCase{60, 1, 25}, GradeCase{0, 1, 25}, GradeCase{-5, 1, 25}));

TEST(DriveChoices, OutOfTableValuesFallBackToPlayableOnes) {
  TestApp app;
  Log& log = app->log();
  EXPECT_EQ(drive_bus_index(6, 7, log), 6);
  EXPECT_EQ(app->log().line_count(), 0u);
  EXPECT_EQ(drive_bus_index(7, 7, log), 0);
  EXPECT_EQ(drive_bus_index(-1, 7, log), 0);
  EXPECT_EQ(app->log().lines().back(), "no bus -1: driving bus 0");
  EXPECT_EQ(drive_bus_index(0, 0, log), -1);

  EXPECT_EQ(drive_level(7, 20), 7);
  EXPECT_EQ(drive_level(24, 20), 20);
  EXPECT_EQ(drive_level(0, 20), 1);
  EXPECT_EQ(drive_level(-3, 20), 1);
  EXPECT_EQ(drive_level(5, 0), 0);
}

TEST(DriveChoices, TrafficOptionTakesZeroToFiftyVehicles) {
  TestApp app;
  Log& log = app->log();
  EXPECT_EQ(drive_traffic_wanted("", log), 50);
  EXPECT_EQ(drive_traffic_wanted("0", log), 0);
  EXPECT_EQ(drive_traffic_wanted("50", log), 50);
  EXPECT_EQ(app->log().line_count(), 0u);
  for (const char* bad : {"51", "-1", "ten", "5x", " 5"}) EXPECT_EQ(drive_traffic_wanted(bad, log), 50) << bad;
  EXPECT_EQ(app->log().lines().back(), "traffic: \" 5\" is not a number of vehicles from 0 to 50: starting with 50");
}

TEST(Odometer, ShowsTwoDigitsAndOneDecimal) {
  EXPECT_EQ(format_odometer(0.0f), "00.0");
  EXPECT_EQ(format_odometer(3.14f), "03.1");
  EXPECT_EQ(format_odometer(12.96f), "13.0");
  EXPECT_EQ(format_odometer(1234.5f), "1234.5");
}

// The shown text always matches the stored distance, also right at the tenths' rounding
// points and after something else wrote over it, though it is formatted only on a change.
TEST(Odometer, TheCounterFollowsTheStoredDistanceThroughEveryTenth) {
  TestApp app;
  GameObject& o = app.scene().create("Odometer");
  auto& text = o.add_component<Text>();
  auto& odometer = o.add_component<KilometerCount>();
  odometer.counter = &text;
  std::vector<float> values;
  for (float km = 0.0f; km < 0.5f; km += 0.0004f) values.push_back(km);
  for (float km : {0.05f, 0.3f, 0.25f, 0.35f, 12.95f, 12.95f, 99.95f, 100.05f, -0.04f, 0.04f, 0.0f})
    values.push_back(km);
  for (float km : values) {
    keys::km.set(app->store(), km);
    app.frames(1);
    ASSERT_EQ(text.text, format_odometer(km)) << km;
  }
  text.text = "overwritten";
  app.frames(1);
  EXPECT_EQ(text.text, format_odometer(0.0f));
}

}  // namespace
}  // namespace bl::test
