/*
 * Follows a click from window pixels to a button's listeners in three steps: fitting the 1280 x
 * 720 reference screen into a window, finding the button under a reference point, and sending real
 * mouse events. The first two call the layout and hit test functions directly. The last pushes SDL
 * events and runs a frame before it looks at the counters.
 */
#include "desktop/desktop_fixture.h"

#include "engine/scene_runtime.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace bl::test {
namespace {

TEST(UiLayout, TheReferenceScreenFitsTheWindowAndStaysCentred) {
  struct Case {
    int w, h;
    float scale;
    Vec2 origin;
    float ui_scale = 1.0f;  // the player's: below 1 shrinks toward the middle, never past the window
  };
  // The tighter side sets the scale and the spare room is halved: 1280 x 1024 gives scale 1 and
  // (1024 - 720) / 2 = 152 above. At 3840 x 2160 the fit of 3 times the player's 0.5 is 1.5,
  // leaving 960 and 540 at the edges. A 0 x 0 window comes out as 1 x 1 would, so the scale stays
  // above zero: (1 - 720 / 1280) / 2 = 0.21875.
  const Case cases[] = {
      {1280, 720, 1.0f, {0, 0}},    {640, 360, 0.5f, {0, 0}},   {1920, 1080, 1.5f, {0, 0}},
      {1280, 1024, 1.0f, {0, 152}}, {2560, 720, 1.0f, {640, 0}}, {0, 0, 1.0f / 1280, {0, 0.21875f}},
      {3840, 2160, 1.5f, {960, 540}, 0.5f}, {1280, 720, 1.0f, {0, 0}, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.ui_scale));
    UiViewport v = fit_reference_screen(c.w, c.h, c.ui_scale);
    EXPECT_FLOAT_EQ(v.scale, c.scale);
    EXPECT_NEAR(v.origin.x, c.origin.x, 1e-4);
    EXPECT_NEAR(v.origin.y, c.origin.y, 1e-4);
    // A point must survive the way to the window and back, for the tiny and shrunken cases too.
    Vec2 back = v.to_reference(v.to_window(Vec2(321, 123)));
    EXPECT_NEAR(back.x, 321, 1e-3);
    EXPECT_NEAR(back.y, 123, 1e-3);
  }
}

// Which button a click reaches, on a real (headless) scene.
TEST(UiHitTest, TheTopmostImageOrButtonCatchesTheClickAndTextsLetItThrough) {
  Button* play = nullptr;
  Button* child_parent = nullptr;
  Button* hidden = nullptr;
  TestApp app([&](Scene& s) {
    GameObject& p = s.create("Play");
    play = &p.add_component<Button>();
    play->rect = {100, 100, 200, 100};
    GameObject& label = s.create("Label", &p);
    label.add_component<Text>().rect = {100, 100, 200, 100};

    GameObject& card = s.create("Card");
    child_parent = &card.add_component<Button>();
    child_parent->rect = {400, 100, 200, 100};
    GameObject& icon = s.create("Icon", &card);
    icon.add_component<Image>().rect = {420, 120, 50, 50};

    GameObject& h = s.create("Hidden");
    hidden = &h.add_component<Button>();
    hidden->rect = {700, 100, 200, 100};
    h.hide();

    GameObject& under = s.create("Under");
    under.add_component<Button>().rect = {100, 400, 200, 100};
    GameObject& cover = s.create("Cover");
    // Created after Under and spanning 0 to 400 by 380 to 580, this image lies over the whole
    // button; having no button of its own or above it, it yields null at (150, 450).
    cover.add_component<Image>().rect = {0, 380, 400, 200};
  });
  std::vector<UiItem> items;
  collect_widgets(app->scene_runtime().ui_tree(), 0.0, items);
  struct Case {
    const char* what;
    Vec2 at;
    Button* expected;
  };
  const Case cases[] = {
      {"on the button, through its text", {150, 150}, play},
      {"an image child hands the click to its button", {430, 130}, child_parent},
      {"beside the image, on the button", {580, 180}, child_parent},
      {"a hidden button catches nothing", {800, 150}, nullptr},
      {"an image over a button blocks it", {150, 450}, nullptr},
      {"empty screen", {1000, 600}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(button_at(items, c.at), c.expected) << c.what;
}

TEST_F(DesktopTest, AClickPressesTheButtonUnderItWhenItComesUpOnTheSameButton) {
  int pressed = 0, other = 0;
  Button* button = nullptr;
  start([&](Scene& s) {
    GameObject& o = s.create("Start");
    button = &o.add_component<Button>();
    button->rect = {500, 300, 280, 120};
    button->listeners.push_back([&] { ++pressed; });
    GameObject& o2 = s.create("Other");
    auto& b2 = o2.add_component<Button>();
    b2.rect = {100, 100, 100, 100};
    b2.listeners.push_back([&] { ++other; });
  });
  frames(1);
  click({640, 360});
  frames(1);
  EXPECT_EQ(pressed, 1);

  // Down on one button, up on another: neither is pressed.
  Vec2 down = desktop().viewport().to_window(Vec2(640, 360));
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = int(down.x);
  e.button.y = int(down.y);
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  // Only type and position change; the left button stays set from the press. This point is within
  // Other's rectangle when the reference screen is shown at scale 1.
  e.button.x = 150;
  e.button.y = 150;
  push(e);
  frames(1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(other, 0);

  button->interactable = false;
  click({640, 360});
  frames(1);
  EXPECT_EQ(pressed, 1) << "a button that is not interactable ignores clicks";
}

}  // namespace
}  // namespace bl::test
