// Banner views on the manager's sets, and the bridge class to the package-list plugin.
#include <gtest/gtest.h>

#include "crosspromo/harness.h"
#include "crosspromo/jar_loader.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Puts banner views in a scene and checks what they show and which link they open while the
// manager's sets are loading, ready and rebuilt. A view takes its texture from the set a few
// frames after the set is ready, so the tests step frames between a change and its check. Each
// image carries its app's letter in the blue channel, which tells the banners apart. The tests
// after the fixture need no server: one has a view without a manager, the other runs JarLoader on
// a fake Java bridge.
class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"a", "b", "c", "d", "e"}) server.add_png(std::string("/img/") + n + ".png", n[0]);
    // Screen 1: A; screen 2: B then C; screen 3: D, E. Served highest screen first.
    server.set_feed(feed_json({{"s3b", "com.quenta.e", server.url("/img/e.png")},
                               {"s3a", "com.quenta.d", server.url("/img/d.png")},
                               {"s2b", "com.quenta.c", server.url("/img/c.png")},
                               {"s2a", "com.quenta.b", server.url("/img/b.png")},
                               {"s1a", "com.quenta.a", server.url("/img/a.png")}}));
  }
  CrossPromoApp::Setup setup() {
    CrossPromoApp::Setup s;
    s.feed_url = server.feed_url();
    // Screen 2 saves its position, so each rebuild moves on to its other app. Otherwise C would
    // show again and a reload could not be seen.
    s.configure = [](IAS_Manager& m) { m.isAd2 = true; };
    s.views = [](Scene& scene) {
      add_banner_view(scene, nullptr, "Main2", 2, false, {0, 0, 400, 120});
      add_banner_view(scene, nullptr, "Back3", 3, true, {0, 200, 400, 120});
      // The feed has three screens, so number 9 lies outside the set.
      add_banner_view(scene, nullptr, "Main9", 9, false, {0, 400, 400, 120});
    };
    return s;
  }
  // Nothing is checked for null on the way, so the name has to be one of the views added in
  // setup().
  static Image& image(CrossPromoApp& app, const char* name) {
    return *app.app().scenes().current().find(name)->get_component<Image>();
  }
  // Returns the blue byte of the first pixel, which is the app's letter, or '-' when the view has
  // no texture.
  static char shown(CrossPromoApp& app, const char* name) {
    auto& tex = image(app, name).texture;
    return tex ? static_cast<char>(tex->rgba[2]) : '-';
  }

  FeedServer server;
  TempDir dir;
};

TEST_F(Views, AViewShowsItsBannerAndFollowsRebuilds) {
  CrossPromoApp app(dir.path(), setup());
  EXPECT_EQ(image(app, "Main2").tint.a, 0.0f) << "transparent until its set is ready";
  ASSERT_TRUE(app.run_until_ready());
  // A view needs one frame to notice the new set and another to load from it.
  app.frames(2);
  auto& m = app.manager();
  EXPECT_EQ(shown(app, "Main2"), 'c');  // stored 0: the slot after it
  EXPECT_EQ(image(app, "Main2").tint.a, 1.0f);
  // View numbers start at 1, so number 3 is the texture at index 2.
  EXPECT_EQ(image(app, "Back3").texture, m.Backscreen_BannerTextures[2]);

  // The saved position is 1 (C). The next is 2, which wraps to 0 in a list of two, so B follows.
  m.ResetMainBanners();
  app.frames(1);  // the rebuild completes at the end of this frame
  ASSERT_TRUE(m.Main_IASReady);
  app.frames(1);  // the view marks itself for reload
  EXPECT_EQ(shown(app, "Main2"), 'c') << "the old image stays while the set is rebuilt";
  app.frames(1);
  EXPECT_EQ(shown(app, "Main2"), 'b');
  EXPECT_EQ(image(app, "Back3").texture, m.Backscreen_BannerTextures[2]) << "backscreen set not rebuilt";
}

TEST_F(Views, AViewOutsideItsSetOrBeforeItIsReadyShowsAndOpensNothing) {
  CrossPromoApp app(dir.path(), setup());
  // Calls the button directly, so a click needs no frame and can be tried before the first one has
  // run.
  auto press = [&](const char* name) { app.app().scenes().current().find(name)->get_component<Button>()->press(); };
  press("Main2");
  EXPECT_TRUE(app.logged("Main2: I am clicked."));
  EXPECT_EQ(app.app().last_opened_url(), "");
  ASSERT_TRUE(app.run_until_ready());
  app.frames(3);
  // Main9 is pressed before Main2 because the last opened address stays set; the other way round
  // it would no longer be empty.
  press("Main9");
  EXPECT_EQ(app.app().last_opened_url(), "");
  EXPECT_FALSE(image(app, "Main9").texture);
  EXPECT_EQ(image(app, "Main9").tint.a, 0.0f);
  press("Main2");
  EXPECT_EQ(app.app().last_opened_url(), store_link("com.quenta.c"));
}

// The press has to cope with a missing manager as well as the drawing.
TEST(ViewsWithoutManager, StayTransparent) {
  TestApp app([](Scene& scene) { add_banner_view(scene, nullptr, "Lonely", 1, false, {0, 0, 10, 10}); });
  app.frames(3);
  auto* view = app.scene().find("Lonely");
  view->get_component<Button>()->press();
  EXPECT_FALSE(view->get_component<Image>()->texture);
  EXPECT_EQ(app->last_opened_url(), "");
}

// A bridge whose Java side cannot be reached until told otherwise.
class FlakyBridge final : public AndroidBridge {
 public:
  bool reachable = false;
  bool attach() override { return reachable; }
  // Answers even while unreachable, so an empty list in the test comes from the failed attach and
  // not from here.
  std::string package_list(std::string_view) override { return "com.quenta.x,"; }
  int density() override { return 320; }
  void display_toast(std::string_view, int) override {}
  void end_toast() override {}
};

TEST(JarLoaderBridge, NothingCountsAsInstalledUntilThePluginIsReached) {
  TestApp app;
  auto bridge = std::make_unique<FlakyBridge>();
  // The plain pointer is taken before ownership moves to the app. It stays usable as long as the
  // app keeps the bridge.
  auto* flaky = bridge.get();
  app->set_android(std::move(bridge));
  JarLoader::LoggingEnabled = true;
  EXPECT_EQ(JarLoader::GetPackageList(*app, "com.quenta."), "");
  // The failed call still creates the loader object, and the later calls reuse it: the scene holds
  // a single one to the end.
  EXPECT_EQ(app.scene().find_all("JarLoaderObj").size(), 1u);
  flaky->reachable = true;
  EXPECT_EQ(JarLoader::GetPackageList(*app, "com.quenta."), "com.quenta.x,") << "the next call tries again";
  EXPECT_EQ(JarLoader::GetDensity(*app), 320);
  // Taken after the calls, so both the failure messages and the later success are in it.
  auto lines = app->log().lines();
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("Failed to attach current thread to Java (Dalvik) VM"));
  EXPECT_TRUE(has("The Java class or ActivityContext wasn't ready when getting package list!"));
  EXPECT_TRUE(has("Output: com.quenta.x,"));
  // A second loader removes itself.
  app.scene().create("Another").add_component<JarLoader>();
  // The second loader needs a frame to go, and its whole object goes with it, while the first one
  // stays.
  app.frames(1);
  EXPECT_EQ(app.scene().find("Another"), nullptr);
  EXPECT_EQ(app.scene().find_all("JarLoaderObj").size(), 1u);
  // The switch is static and would otherwise stay on for later tests in the same process.
  JarLoader::LoggingEnabled = false;
}

}  // namespace
}  // namespace bl::test
