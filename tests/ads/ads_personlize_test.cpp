// The consent panel: the choice stored on Continue, the panel's start rule, the policy link.
#include <gtest/gtest.h>

#include "ads/privacy_policy.h"
#include "support/ads_game.h"
#include "platform/app_services.h"

namespace bl::test {
namespace {

// Each row lists the presses made before Continue and the npa value they must leave. The last
// press wins: Personalised then Unpersonalised ends at 1, the reverse order at 0. With no press,
// Continue stores 1, so non-personalised is the starting choice.
TEST(AdsPersonlize, ContinueStoresTheLastChoiceAndClosesThePanelForGood) {
  struct Case {
    std::vector<std::string> presses;
    int npa;
  };
  const Case cases[] = {
      {{}, 1},
      {{"Personalised_button"}, 0},
      {{"Unpersonalised_button"}, 1},
      {{"Personalised_button", "Unpersonalised_button"}, 1},
      {{"Unpersonalised_button", "Personalised_button"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.presses.size());
    // A new game for each row, because the row before stored npa and PolicyCheck, and this one
    // needs a panel that still asks.
    AdsGame g;
    AdsPersonlize& panel = g.consent();
    ASSERT_TRUE(panel.object().showing());
    for (const auto& p : c.presses) g.press(p);
    // The bars and texts show the selected choice.
    EXPECT_EQ(panel.personlised_bar->active_self(), c.npa == 0);
    EXPECT_EQ(panel.unpersonlised_bar->active_self(), c.npa == 1);
    EXPECT_EQ(panel.accept_text->active_self(), c.npa == 0);
    EXPECT_EQ(panel.decline_text->active_self(), c.npa == 1);
    EXPECT_FALSE(g.store().has_key("npa")) << "nothing is stored before Continue";
    g.press("Continue_button");
    // The fallback -1 is neither choice, so a key that was not written cannot pass as 0 or 1.
    EXPECT_EQ(g.store().get_int("npa", -1), c.npa);
    EXPECT_EQ(g.store().get_int("PolicyCheck", 0), 1);
    EXPECT_FALSE(panel.object().showing());

    // The restart proves that the answer comes from the store and not from the panel's own state.
    g.restart();
    EXPECT_FALSE(g.consent().object().showing()) << "an answered panel hides at once";
    EXPECT_TRUE(g.objects().ad_panel->showing()) << "AdPanel shows on every start";
  }
}

TEST(AdsPersonlize, AnUnansweredPanelShowsAtEveryStart) {
  AdsGame g;
  EXPECT_TRUE(g.consent().object().showing());
  EXPECT_TRUE(g.objects().ad_panel->showing());
  g.restart();
  EXPECT_TRUE(g.consent().object().showing());
}

TEST(AdsPersonlize, ThePrivacyPolicyOpensWithoutStoringOrClosing) {
  AdsGame g;
  g.press("PrivacyPolicy_button");
  // An empty address means that the text opened inside the game, as the privacy_policy object, and
  // no link was followed.
  EXPECT_EQ(g.app().last_opened_url(), "") << "the policy ships with the game";
  ASSERT_TRUE(g.consent().privacy_policy);
  EXPECT_TRUE(g.consent().privacy_policy->object().showing());
  EXPECT_TRUE(g.consent().object().showing());
  EXPECT_FALSE(g.store().has_key("npa"));
  EXPECT_FALSE(g.store().has_key("PolicyCheck"));
}

// All rows wrap at width 8. "one two" takes 7 columns and "three" no longer fits. The ten letters
// of "abcdefghij" are cut after 8, and the remaining "ij" shares its line with "k". An empty line
// between paragraphs survives, while runs of spaces collapse.
TEST(PrivacyPolicy, WrapsWordsIntoLinesAndKeepsParagraphs) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", {"one two", "three"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"abcdefghij k", {"abcdefgh", "ij k"}},
      {"  spaced   out  ", {"spaced", "out"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_words(c.text, 8), c.lines) << c.text;
}

}  // namespace
}  // namespace bl::test
