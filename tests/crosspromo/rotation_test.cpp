// The main and backscreen banner sets built from a feed on loopback: rotation, re-runs,
// grouping and the accessors.
#include <gtest/gtest.h>

#include <set>

#include "crosspromo/harness.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Serves a feed of seven apps on three screens and checks which app each screen shows, at the
// first build and after resets. Positions count from 0 and a turn shows the slot after the stored
// one, wrapping at the end, so an empty store starts screen 1 with B and not A. Store values,
// installed apps and switches go into the setup before the app is built; later turns come from
// resetting the main set and running frames. Expected banners are written as app names and turned
// into store links for comparison.
std::vector<std::string> links(std::initializer_list<const char*> apps) {
  std::vector<std::string> out;
  for (const char* a : apps) out.push_back(store_link(a));
  return out;
}

class Rotation : public ::testing::Test {
 protected:
  // Screen 1: A, B, C in turn order; screen 2: D, E, F; screen 3: G alone. Served from the
  // highest screen down, each screen's slots last turn first.
  void SetUp() override {
    // Each image is drawn with its letter's character code, which lets a test read from the pixels
    // whose image it is.
    for (const char* img : {"a", "b", "c", "d", "e", "f", "g"}) server.add_png(std::string("/img/") + img + ".png", img[0]);
    auto slot = [&](const char* id, const char* app) {
      // The image path comes from the last letter of the app name: com.quenta.g is shown with
      // /img/g.png.
      return Slot{id, app, server.url(std::string("/img/") + std::string(app).back() + ".png")};
    };
    server.set_feed(feed_json({slot("s3g", "com.quenta.g"), slot("s2f", "com.quenta.f"), slot("s2e", "com.quenta.e"),
                               slot("s2d", "com.quenta.d"), slot("s1c", "com.quenta.c"), slot("s1b", "com.quenta.b"),
                               slot("s1a", "com.quenta.a")}));
  }
  CrossPromoApp::Setup setup() {
    CrossPromoApp::Setup s;
    s.feed_url = server.feed_url();
    return s;
  }

  FeedServer server;
  TempDir dir;
};

TEST_F(Rotation, EachScreenTakesItsTurnAsItsSwitchSays) {
  auto s = setup();
  // Screen 1 starts from stored position 1, so its turns are 2 (C), then 3 wrapped to 0 (A), then
  // 1 (B).
  s.store = {{"IAS_ADSlot_0", 1}};
  s.configure = [](IAS_Manager& m) {
    m.isAd1 = true;  // screen 1 saves its position, screen 2 does not
    // Screen 3 has one app, so its next position wraps to 0 every time and the stored value stays
    // 0.
    m.isAd3 = true;
  };
  CrossPromoApp app(dir.path(), s);
  ASSERT_TRUE(app.run_until_ready());
  auto& m = app.manager();
  struct Turn {
    std::vector<std::string> shown;
    int stored0, stored2;
  } turns[] = {
      {links({"com.quenta.c", "com.quenta.e", "com.quenta.g"}), 2, 0},
      {links({"com.quenta.a", "com.quenta.e", "com.quenta.g"}), 0, 0},
      {links({"com.quenta.b", "com.quenta.e", "com.quenta.g"}), 1, 0},
  };
  for (const auto& t : turns) {
    ASSERT_TRUE(m.Main_IASReady);
    EXPECT_EQ(m.Main_BannerURLs, t.shown);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(app.app().store().get_int("IAS_ADSlot_0", -1), t.stored0);
    EXPECT_FALSE(app.app().store().has_key("IAS_ADSlot_1")) << "screen 2's switch is off";
    EXPECT_EQ(app.app().store().get_int("IAS_ADSlot_2", -1), t.stored2);
    // The checks come before the step, so the first row describes the initial build. Screen 2
    // saves nothing and starts from 0 each time, which is why E stays.
    m.ResetMainBanners();
    app.frames(2);
  }
  EXPECT_EQ(server.hits("/ad/1.json"), 2) << "one feed request for each set, then the kept documents";
}

TEST_F(Rotation, AScreenWhoseAppsAreAllInstalledShowsOneOfThemAfterARerun) {
  auto s = setup();
  // Screen 2 has D, E and F, all of them installed; screen 1 loses only A.
  s.installed = {"com.quenta.d", "com.quenta.e", "com.quenta.f", "com.quenta.a"};
  CrossPromoApp app(dir.path(), s);
  ASSERT_TRUE(app.run_until_ready());
  auto& m = app.manager();
  EXPECT_TRUE(app.logged("All games in slot installed (Main) Screen ID: 2"));
  // The re-run drops the installed test for screen 2, so the message does not come a second time.
  EXPECT_EQ(app.log_count("All games in slot installed (Main)"), 1);
  ASSERT_EQ(m.Main_BannerURLs.size(), 3u);
  // Screen 1 keeps the installed test: B and C remain, and the position after 0 is C.
  EXPECT_EQ(m.Main_BannerURLs[0], store_link("com.quenta.c"));
  // ...screen 2 shows one of its installed apps.
  EXPECT_EQ(m.Main_BannerURLs[1], store_link("com.quenta.e"));
  // The re-run must leave the list of installed apps as it was.
  EXPECT_EQ(m.InstalledApps, s.installed);
}

TEST_F(Rotation, AScreenOfOnlyTheGameItselfAsksForOneRerunOnly) {
  auto s = setup();
  // G is the only app on screen 3, so naming the game after it leaves that screen nothing to show.
  s.configure = [](IAS_Manager& m) { m.BundleID = "com.quenta.g"; };
  CrossPromoApp app(dir.path(), s);
  ASSERT_TRUE(app.run_until_ready());
  EXPECT_EQ(app.log_count("All games in slot installed (Main) Screen ID: 3"), 2) << "the first run and its re-run";
  // The game itself stays excluded in the re-run too. The set then becomes ready with screens 1
  // and 2 alone instead of asking again.
  EXPECT_EQ(app.manager().Main_BannerURLs.size(), 2u);
}

TEST_F(Rotation, BackscreenRerunAddsInstalledAppsAndListsEachAppOnce) {
  // Five slots, four apps (c twice); only a and b are not installed.
  server.set_feed(feed_json({{"s1a", "com.quenta.a", server.url("/img/a.png")},
                             {"s1c", "com.quenta.c", server.url("/img/c.png")},
                             {"s2b", "com.quenta.b", server.url("/img/b.png")},
                             {"s2c", "com.quenta.c", server.url("/img/c.png")},
                             {"s3d", "com.quenta.d", server.url("/img/d.png")}}));
  auto s = setup();
  // Leaves only a and b, one short of the three images expected below, so installed apps have to
  // be added.
  s.installed = {"com.quenta.c", "com.quenta.d"};
  CrossPromoApp app(dir.path(), s);
  ASSERT_TRUE(app.run_until_ready());
  auto& m = app.manager();
  // A multiset ignores the order but keeps duplicates, so c listed twice would fail the
  // comparison.
  std::multiset<std::string> got(m.Backscreen_BannerURLs.begin(), m.Backscreen_BannerURLs.end());
  EXPECT_EQ(got, (std::multiset<std::string>{store_link("com.quenta.a"), store_link("com.quenta.b"),
                                             store_link("com.quenta.c"), store_link("com.quenta.d")}));
  // There are four addresses but three images; the images belong to the first three addresses.
  ASSERT_EQ(m.Backscreen_BannerTextures.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Each image is the one of its app (the PNG's blue channel is the app's letter).
    char letter = m.Backscreen_BannerURLs[i].back();
    EXPECT_EQ(m.Backscreen_BannerTextures[i]->rgba[2], letter) << i;
  }
  // The accessors: 1-based, with nothing outside the set.
  EXPECT_EQ(m.GetAdTexture(1, true), m.Backscreen_BannerTextures[0]);
  EXPECT_TRUE(app.logged("GetAdTexture requested! bannerIndex:1, isBackscreen:True"));
  EXPECT_TRUE(app.logged("COUNT IS>>>>>>>>>>>>>>3"));
  EXPECT_EQ(m.GetAdURL(2, false), m.Main_BannerURLs[1]);
  EXPECT_TRUE(app.logged("BannerIndex>>>>>>>>>>>2"));
  // 4 is just past the three textures, even though the backscreen set lists four addresses.
  for (int i : {0, -1, 4, 1000}) EXPECT_FALSE(m.GetAdTexture(i, true)) << i;
  for (int i : {0, 4}) EXPECT_EQ(m.GetAdURL(i, false), "") << i;
}

TEST_F(Rotation, TooFewAppsLeaveTheBackscreenSetNotReady) {
  // Two slots with the same app count as one, so the set has one image and then runs out.
  server.set_feed(feed_json({{"s1a", "com.quenta.a", server.url("/img/a.png")},
                             {"s1b", "com.quenta.a", server.url("/img/a.png")}}));
  CrossPromoApp app(dir.path(), setup());
  // Waiting for both sets would not succeed here, so the frames are counted out.
  app.frames(20);
  EXPECT_TRUE(app.manager().Main_IASReady);
  EXPECT_FALSE(app.manager().Backscreen_IASReady);
  EXPECT_EQ(app.manager().Backscreen_BannerTextures.size(), 1u) << "the image loaded before the gap stays";
}

TEST_F(Rotation, OnlyTheIncludedScreensLoadTheirImages) {
  auto s = setup();
  s.configure = [](IAS_Manager& m) {
    m.includedScreenIDs = {2};
    m.Backscreen_AdLimit = 0;  // the backscreen set loads no image here
  };
  CrossPromoApp app(dir.path(), s);
  ASSERT_TRUE(app.run_until_ready());
  auto& m = app.manager();
  ASSERT_EQ(m.Main_BannerTextures.size(), 3u);
  // Indexes 0 and 2 are screens 1 and 3, which are not included.
  for (std::size_t i : {0u, 2u}) {
    EXPECT_EQ(m.Main_BannerTextures[i]->width, 100) << i;
    EXPECT_EQ(m.Main_BannerTextures[i]->rgba[3], 0) << "blank placeholder";
  }
  EXPECT_EQ(m.Main_BannerTextures[1]->width, 4);
  // B and G are the banners screens 1 and 3 show from an empty store. No hits means their images
  // were skipped and not merely hidden.
  EXPECT_EQ(server.hits("/img/b.png") + server.hits("/img/g.png"), 0);
  EXPECT_EQ(server.hits("/img/e.png"), 1);
}

TEST_F(Rotation, ResetWhileFetchingDoesNothing) {
  CrossPromoApp app(dir.path(), setup());
  // One frame starts the fetch without finishing it, so the reset and the key press below both
  // arrive in the middle.
  app.frames(1);
  auto& m = app.manager();
  ASSERT_FALSE(m.Main_IASReady);
  m.ResetMainBanners();
  app.press_key(Key::G);
  ASSERT_TRUE(app.run_until_ready());
  EXPECT_EQ(m.Main_BannerURLs, links({"com.quenta.b", "com.quenta.e", "com.quenta.g"}));
  // A second fetch running beside the first could leave more than three entries.
  EXPECT_EQ(m.Main_BannerTextures.size(), 3u);
  // Once ready, the G key steps the rotation.
  app.press_key(Key::G);
  app.frames(3);
  EXPECT_EQ(m.Main_BannerURLs, links({"com.quenta.b", "com.quenta.e", "com.quenta.g"})) << "switches off: same slots";
  // The addresses do not change with the switches off, so the later time is what proves that the
  // main set was rebuilt and the backscreen set was not.
  EXPECT_GT(m.MainLastUpdated, m.BackscreenLastUpdated);
}

}  // namespace
}  // namespace bl::test
