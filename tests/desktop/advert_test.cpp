/*
 * Runs the desktop's adverts through real frames and mouse clicks: a full-screen one that covers
 * the game, a rewarded video that pays when it closes, and a banner that takes a strip of the
 * screen. The fixture's show() puts a click-counting game button under a loaded advert, so the
 * counters tell who received a click. Input is queued and takes effect when a frame runs, which is
 * why frames follow the clicks before anything is checked. The placement table needs no app and
 * calls banner_rect directly.
 */
#include "desktop/desktop_fixture.h"

#include "app/desktop/ad_overlay.h"
#include "ads/banner_safe_area.h"
#include "platform/ad_network.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace bl::test {
namespace {

class AdvertTest : public DesktopTest {
 protected:
  // Loads and shows a test advert of the network, over a game button that counts clicks.
  void show(AdKind kind) {
    start([this](Scene& s) {
      GameObject& o = s.create("Under");
      auto& b = o.add_component<Button>();
      // The button fills the whole 1280 x 720 reference screen, so a click that gets past the
      // advert at any point raises game_clicks_.
      b.rect = {0, 0, 1280, 720};
      b.listeners.push_back([this] { ++game_clicks_; });
    });
    AdNetwork& ads = app().ads();
    ads.set_delay(0.0);
    if (kind == AdKind::Interstitial) {
      interstitial_ = ads.create_interstitial(std::string(ad_test_ids::interstitial));
      interstitial_->load_ad(AdRequest());
      // Even with a delay of 0 the load is polled over frames; after 60 the loop gives up, so a
      // failed load ends in the assertion and not in a hang.
      for (int i = 0; i < 60 && !interstitial_->is_loaded(); ++i) frames(1);
      ASSERT_TRUE(interstitial_->is_loaded());
      interstitial_->show();
    } else {
      ads.rewarded_video().on_rewarded.add([this](const AdEventArgs&) { ++rewards_; });
      ads.rewarded_video().load_ad(AdRequest(), std::string(ad_test_ids::rewarded));
      for (int i = 0; i < 60 && !ads.rewarded_video().is_loaded(); ++i) frames(1);
      ASSERT_TRUE(ads.rewarded_video().is_loaded());
      ads.rewarded_video().show();
    }
    frames(1);
    ASSERT_TRUE(ads.current_shown());
  }
  // Held by the fixture so the advert lives on after show() returns, while the test clicks on it.
  std::shared_ptr<InterstitialAd> interstitial_;
  int game_clicks_ = 0;
  // Atomic, so the count holds even if the reward callback runs on another thread.
  std::atomic<int> rewards_{0};
};

TEST_F(AdvertTest, AShownAdvertCoversTheScreenUntilItsCloseButtonIsClicked) {
  show(AdKind::Interstitial);
  const Picture& p = frame();
  // The default tolerance of 6 accepts a red of 12 to 24 here, as 0x12 is 18.
  EXPECT_TRUE(near_rgb(p.rgb_at(100, 650), 0x121622)) << std::hex << p.rgb_at(100, 650);

  click(Vec2(640, 100));  // on the advert, not on a button of it
  frames(1);
  EXPECT_TRUE(app().ads().current_shown());
  EXPECT_EQ(game_clicks_, 0) << "the game's button under the advert gets nothing";

  // The point is derived from the overlay's own rectangle, so the test follows the button if it is
  // moved.
  click(Vec2(ad_close_rect.x + 40, ad_close_rect.y + 40));
  frames(1);
  EXPECT_FALSE(app().ads().current_shown());
  EXPECT_EQ(game_clicks_, 0);
  // The same point as the first click, so the only difference is that the advert is gone.
  click(Vec2(640, 100));
  frames(1);
  EXPECT_EQ(game_clicks_, 1) << "with the advert gone clicks reach the game again";
}

TEST_F(AdvertTest, ARewardedVideoPaysOnlyWhenClosedAfterItHasPlayed) {
  show(AdKind::Rewarded);
  // Escape closes it early, as the back key does on a phone: no reward.
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.keysym.sym = SDLK_ESCAPE;
  push(esc);
  frames(2);
  EXPECT_FALSE(app().ads().current_shown());
  EXPECT_FALSE(app().input().back_down()) << "the game does not see that back key";
  EXPECT_EQ(rewards_, 0);

  // Loaded on the network directly, because show() would build a new app and lose the state under
  // test.
  app().ads().rewarded_video().load_ad(AdRequest(), std::string(ad_test_ids::rewarded));
  for (int i = 0; i < 60 && !app().ads().rewarded_video().is_loaded(); ++i) frames(1);
  app().ads().rewarded_video().show();
  // 360 frames of 1/60 s move the app on by six seconds, however fast they are drawn.
  frames(6 * 60);  // longer than the video
  click(Vec2(ad_close_rect.x + 40, ad_close_rect.y + 40));
  frames(2);
  EXPECT_FALSE(app().ads().current_shown());
  EXPECT_EQ(rewards_, 1);
}

TEST(AdOverlay, BannersSitAtTheirPlacements) {
  struct Case {
    VisibleBanner banner;
    Rect expected;
  };
  // On the 1280 x 720 screen a centred 320 px banner starts at (1280 - 320) / 2 = 480, and at the
  // bottom its top is 720 - 50 = 670. In the last case the given point 10, 20 wins over the Bottom
  // that is named with it.
  const Case cases[] = {
      {{"u", AdSize::banner(), {AdPosition::Bottom}}, {480, 670, 320, 50}},
      {{"u", AdSize::banner(), {AdPosition::TopRight}}, {960, 0, 320, 50}},
      {{"u", AdSize::smart_banner(), {AdPosition::Top}}, {0, 0, 1280, 50}},
      {{"u", AdSize::medium_rectangle(), {AdPosition::Center}}, {490, 235, 300, 250}},
      {{"u", AdSize::banner(), {AdPosition::Bottom, true, 10, 20}}, {10, 20, 320, 50}},
  };
  for (const Case& c : cases) {
    Rect r = banner_rect(c.banner);
    EXPECT_EQ(std::make_tuple(r.x, r.y, r.w, r.h), std::make_tuple(c.expected.x, c.expected.y, c.expected.w, c.expected.h));
  }
}

// The banner at the bottom middle (480..800 x 670..720) sits over the game: a click on it
// reaches nothing beneath, and a group kept clear of it moves up while it shows.
TEST_F(DesktopTest, TheBannerTakesItsStripAndKeptGroupsMoveOutOfItsWay) {
  int kept = 0, neighbour = 0, beneath = 0;
  Button *kept_button = nullptr, *neighbour_button = nullptr;
  start([&](Scene& s) {
    GameObject& row = s.create("Row");
    row.add_component<BannerSafeArea>();
    auto button = [&s](GameObject* parent, const char* name, Rect rect, int& count) {
      auto& b = s.create(name, parent).add_component<Button>();
      b.rect = rect;
      b.listeners.push_back([&count] { ++count; });
      return &b;
    };
    // Kept reaches down to y = 700, 30 px into the banner's strip. Neighbour ends at x = 360,
    // clear of the banner, so it moves only because its group does.
    kept_button = button(&row, "Kept", {560, 640, 160, 60}, kept);
    neighbour_button = button(&row, "Neighbour", {200, 640, 160, 60}, neighbour);
    // Without a parent it belongs to no kept group and stays at y 690 to 710, wholly under the
    // banner.
    button(nullptr, "Beneath", {600, 690, 80, 20}, beneath);
  });
  AdNetwork& ads = app().ads();
  ads.set_delay(0.0);
  auto banner = ads.create_banner(std::string(ad_test_ids::banner), AdSize::banner(), AdPosition::Bottom);
  banner->load_ad(AdRequest());
  for (int i = 0; i < 60 && ads.visible_banners().empty(); ++i) frames(1);
  ASSERT_EQ(ads.visible_banners().size(), 1u);
  frames(1);
  // The bottom edge belongs at 670 - 8 = 662; less the height of 60 that puts the top at 602.
  EXPECT_FLOAT_EQ(kept_button->rect.y, 602.0f) << "its bottom 8 px above the banner's top";
  EXPECT_FLOAT_EQ(neighbour_button->rect.y, 602.0f) << "the whole group moves as one";

  click({640, 705});  // on the banner, over "Beneath"
  // y = 632 is the middle of the moved button and above its old top of 640, so it counts only if
  // the clickable area moved too.
  click({640, 632});  // "Kept", where it stands now
  click({280, 632});
  frames(1);
  EXPECT_EQ(beneath, 0) << "the banner took the click";
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(neighbour, 1);

  banner->hide();
  frames(2);
  EXPECT_FLOAT_EQ(kept_button->rect.y, 640.0f) << "back in place once the banner goes";
  click({640, 705});
  frames(1);
  EXPECT_EQ(beneath, 1);
}

}  // namespace
}  // namespace bl::test
