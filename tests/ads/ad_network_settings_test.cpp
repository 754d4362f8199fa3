// The network's settings from the app: headless defaults and the --ad-* options over them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/wiring.h"
#include "packages/adnetwork/stand_in_ad_network.h"
#include "platform/log.h"
#include "support/test_app.h"

namespace bl {
namespace {

// Starts a fresh app for each row with that row's options and reads the settings back from its ad
// network. A refused value must leave the default in place and write its line to the log.
TEST(AdNetworkSettings, OptionsOverTheHeadlessDefaults) {
  struct Case {
    std::map<std::string, std::string> options;
    AdFill fill;
    double delay;
    std::optional<double> auto_close;
    std::string log;  // the line a bad value leaves, if any
  };
  // "nan" has a row besides "-1" because a check such as value < 0 is false for it; "2s" is a
  // number with text after it.
  const Case cases[] = {
      {{}, AdFill::All, 0.5, std::nullopt, ""},
      {{{"ad-fill", "test"}, {"ad-delay", "1.25"}, {"ad-auto-close", "5"}}, AdFill::TestUnitsOnly, 1.25, 5.0, ""},
      {{{"ad-fill", "none"}, {"ad-auto-close", "never"}}, AdFill::None, 0.5, std::nullopt, ""},
      {{{"ad-fill", "some"}}, AdFill::All, 0.5, std::nullopt, "Ignoring --ad-fill \"some\": not a valid value"},
      {{{"ad-delay", "-1"}}, AdFill::All, 0.5, std::nullopt, "Ignoring --ad-delay \"-1\": not a valid value"},
      {{{"ad-delay", "nan"}}, AdFill::All, 0.5, std::nullopt, "Ignoring --ad-delay \"nan\": not a valid value"},
      {{{"ad-auto-close", "2s"}}, AdFill::All, 0.5, std::nullopt,
       "Ignoring --ad-auto-close \"2s\": not a valid value"},
  };
  for (const auto& c : cases) {
    // A directory for each row, so nothing one app saves can reach the next.
    test::TempDir dir;
    AppConfig config;
    config.data_dir = dir.path();
    config.log_to_stderr = false;
    config.options = c.options;
    auto app = make_app(std::move(config));
    // Casting to a reference throws if the app was wired with another network, which fails the
    // test.
    auto s = dynamic_cast<StandInAdNetwork&>(app->ads()).settings();
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_DOUBLE_EQ(s.delay, c.delay);
    EXPECT_EQ(s.auto_close, c.auto_close);
    auto lines = app->log().lines();
    // Rows with an empty log check the settings alone.
    if (!c.log.empty()) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.log), lines.end()) << c.log;
    }
  }
}

}  // namespace
}  // namespace bl
