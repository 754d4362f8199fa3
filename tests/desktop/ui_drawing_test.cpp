/*
 * Draws widgets in a real window and checks them by reading pixels back and by watching the
 * desktop's frame counters. The tests set up a scene through start, let frames run until the
 * picture settles, change one thing and look again. The pixel tests cover colour, texture, fill,
 * text and scale; the counter tests cover when a frame may be skipped and when the HUD may be
 * reused. The last test restarts the app on one data folder to compare pictures made from stored
 * and rebuilt shader programs.
 */
#include "desktop/desktop_fixture.h"

#include <fstream>

#include "platform/camera.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace bl::test {
namespace {

class UiDrawingTest : public DesktopTest {
 protected:
  // Puts one widget W on a new object of its own and returns it for further setup. With a parent,
  // the widget hangs below that object, as under a Canvas that can be switched off.
  template <class W>
  W& widget(Scene& s, const char* name, Rect r, GameObject* parent = nullptr) {
    GameObject& o = s.create(name, parent);
    auto& w = o.add_component<W>();
    w.rect = r;
    return w;
  }
  // Counts the pixels whose green byte is above 200. White text passes, while the dark button's
  // green of 0.1, about 26, does not. The rectangle is in picture pixels, without its right and
  // bottom edges, so callers must scale it themselves for a smaller window.
  static int bright_pixels(const Picture& p, Rect r) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
      for (int x = int(r.x); x < int(r.x + r.w); ++x)
        if (((p.rgb_at(x, y) >> 8) & 0xFF) > 200) ++n;
    return n;
  }
};

TEST_F(UiDrawingTest, ImagesAndButtonsShowTheirColoursAtTheirRectangles) {
  Image* plain = nullptr;
  Image* half = nullptr;
  Button* button = nullptr;
  Canvas* canvas = nullptr;
  start([&](Scene& s) {
    plain = &widget<Image>(s, "Plain", {100, 100, 200, 100});
    plain->color = {0.2f, 0.4f, 0.8f, 1};
    half = &widget<Image>(s, "Half", {100, 300, 400, 50});
    half->color = {1, 1, 1, 1};
    // White times this tint is pure green. With the fill at 0.5 the 400 wide image shows from x
    // 100 to 300, so the test finds green at 150 and none at 450.
    half->set_tint({0, 1, 0, 1});
    half->filled = true;
    half->set_fill(0.5f);
    button = &widget<Button>(s, "Button", {700, 100, 300, 120});
    button->color = {0.9f, 0.1f, 0.1f, 1};
    GameObject& panel = s.create("Panel");
    canvas = &panel.add_component<Canvas>();
    widget<Image>(s, "Covered", {700, 400, 200, 200}, &panel).color = {1, 1, 0, 1};
  });
  const Picture& p = frame();
  // Colours are scaled by 255: 0.2, 0.4 and 0.8 become 51, 102 and 204, which is 0x3366CC.
  EXPECT_TRUE(near_rgb(p.rgb_at(200, 150), 0x3366CC)) << std::hex << p.rgb_at(200, 150);
  EXPECT_TRUE(near_rgb(p.rgb_at(150, 325), 0x00FF00)) << "tinted, inside the fill";
  EXPECT_FALSE(greenish(p.rgb_at(450, 325))) << "beyond the fill";
  EXPECT_TRUE(near_rgb(p.rgb_at(850, 160), 0xE61A1A)) << std::hex << p.rgb_at(850, 160);
  EXPECT_TRUE(near_rgb(p.rgb_at(800, 500), 0xFFFF00));

  button->interactable = false;
  canvas->set_enabled(false);
  const Picture& q = frame();
  EXPECT_FALSE(near_rgb(q.rgb_at(850, 160), 0xE61A1A, 30)) << "shown dimmed";
  EXPECT_FALSE(near_rgb(q.rgb_at(800, 500), 0xFFFF00, 30)) << "its canvas is off";
}

TEST_F(UiDrawingTest, ImagesShowTheirTextureTimesTheirColour) {
  auto tex = std::make_shared<Texture>();
  tex->width = 2;
  tex->height = 2;
  // Top row red, bottom row blue.
  tex->rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  Image* image = nullptr;
  start([&](Scene& s) {
    image = &widget<Image>(s, "Banner", {200, 200, 400, 200});
    image->texture = tex;
  });
  const Picture& p = frame();
  // The image spans y 200 to 400, so 220 lies in the texture's top row and 380 in its bottom row,
  // which also shows that the picture is not upside down.
  EXPECT_TRUE(reddish(p.rgb_at(400, 220))) << std::hex << p.rgb_at(400, 220);
  EXPECT_TRUE(blueish(p.rgb_at(400, 380))) << std::hex << p.rgb_at(400, 380);
  image->color = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_TRUE(near_rgb(frame().rgb_at(400, 220), 0x800000, 8)) << "the colour multiplies the texture";
}

TEST_F(UiDrawingTest, TextsAndLabelsDrawInsideTheirRectanglesAndScaleWithTheWindow) {
  start([&](Scene& s) {
    Text& t = widget<Text>(s, "Title", {100, 500, 400, 80});
    t.text = "BUS LINE";
    t.font_size = 48;
    t.color = {1, 1, 1, 1};
    Button& b = widget<Button>(s, "Play", {700, 500, 300, 100});
    b.color = {0.1f, 0.1f, 0.4f, 1};
    b.label = "PLAY";
  });
  const Picture& p = frame();
  EXPECT_GT(bright_pixels(p, {100, 500, 400, 80}), 200);
  // The strip just above the title must stay empty, so text that spills out of its rectangle
  // upward is noticed.
  EXPECT_EQ(bright_pixels(p, {100, 420, 400, 70}), 0);
  EXPECT_GT(bright_pixels(p, {700, 500, 300, 100}), 100) << "a white label on a dark button";

  // Half the window: the reference screen is drawn at half the size.
  SDL_SetWindowSize(desktop().window(), 640, 360);
  frames(3);
  const Picture& small = frame();
  ASSERT_EQ(small.width, 640);
  // This is the title's rectangle with each number halved. The limit is lower too, since half the
  // size leaves about a quarter of the pixels.
  EXPECT_GT(bright_pixels(small, {50, 250, 200, 40}), 50);
  EXPECT_FLOAT_EQ(desktop().viewport().scale, 0.5f);
}

TEST_F(UiDrawingTest, AStillFrameIsNotDrawnAgainButAnyChangeIsDrawn) {
  Image* image = nullptr;
  start([&](Scene& s) {
    image = &widget<Image>(s, "Panel", {100, 100, 200, 100});
    image->color = {0.2f, 0.4f, 0.8f, 1};
  });
  frames(5);
  // The first frames may still be drawn while things settle, so the count is taken after them and
  // only differences are compared.
  const auto settled = desktop().frames_drawn();
  frames(5);
  EXPECT_EQ(desktop().frames_drawn(), settled);

  image->set_fill(0.5f);  // not filled: looks the same
  frames(1);
  EXPECT_EQ(desktop().frames_drawn(), settled);
  image->color = {1, 0, 0, 1};
  frames(1);
  EXPECT_EQ(desktop().frames_drawn(), settled + 1);
  EXPECT_TRUE(near_rgb(frame().rgb_at(200, 150), 0xFF0000)) << "the window shows the change";

  image->object().add_component<Animation>();
  const auto before = desktop().frames_drawn();
  frames(3);
  EXPECT_EQ(desktop().frames_drawn(), before + 3) << "a pulse changes every frame";
}

// The 3D view and the 2D layer change apart: a moving view keeps the HUD's last ImGui frame,
// and every change of either is drawn.
TEST_F(UiDrawingTest, AMovingViewKeepsAStillHudAndEachChangeOfEitherIsDrawn) {
  GameObject* box = nullptr;
  Image* panel = nullptr;
  Button* button = nullptr;
  start([&](Scene& s) {
    s.create("Main Camera").add_component<Camera>();
    box = &s.create("Box");
    box->set_position(Vec3(0, 0, 10));
    box->add_component<MeshRenderer>().color = {1, 0, 0, 1};
    panel = &widget<Image>(s, "Panel", {100, 100, 200, 100});
    panel->color = {0.2f, 0.4f, 0.8f, 1};
    button = &widget<Button>(s, "Button", {700, 500, 300, 120});
  });
  frames(3);
  // The two counters tell the layers apart: frames_drawn rises with any new picture,
  // hud_frames_built only when the 2D layer is built anew.
  const auto drawn = desktop().frames_drawn(), built = desktop().hud_frames_built();
  for (int i = 1; i <= 3; ++i) {
    box->set_position(Vec3(0.5f * i, 0, 10));
    frames(1);
  }
  EXPECT_EQ(desktop().frames_drawn(), drawn + 3) << "each move of the box is drawn";
  EXPECT_EQ(desktop().hud_frames_built(), built) << "the HUD did not change";
  const Picture& moved = frame();
  EXPECT_TRUE(near_rgb(moved.rgb_at(200, 150), 0x3366CC)) << "the kept HUD still shows";
  // The box now stands at x 1.5 and depth 10. One unit there covers about 62 pixels, so it shows
  // 93 to the right of the middle, and later, at x -1, 62 to the left.
  EXPECT_TRUE(reddish(moved.rgb_at(640 + 93, 360))) << std::hex << moved.rgb_at(640 + 93, 360);

  // Once the view stands, at most one more frame is drawn before the window rests.
  frames(2);
  const auto resting = desktop().frames_drawn();
  frames(3);
  EXPECT_EQ(desktop().frames_drawn(), resting);

  panel->color = {1, 0, 0, 1};
  box->set_position(Vec3(-1, 0, 10));
  const Picture& both = frame();
  EXPECT_TRUE(near_rgb(both.rgb_at(200, 150), 0xFF0000)) << "a HUD change under a moving view";
  EXPECT_TRUE(reddish(both.rgb_at(640 - 62, 360)));
  frames(2);
  const auto before_fade = desktop().frames_drawn();
  button->opacity = 0.5f;
  frames(1);
  EXPECT_EQ(desktop().frames_drawn(), before_fade + 1) << "a fading button is drawn";

  // The player's UI scale moves the HUD though no widget changed.
  PlayerOptions smaller = app().options();
  smaller.ui_scale = 0.5f;
  app().set_options(smaller);
  box->set_position(Vec3(1, 0, 10));
  const Picture& scaled = frame();
  // At half scale the reference screen starts at (320, 180), so the panel covers 370 to 470 by 230
  // to 280. The point (120, 110), inside it before, is now outside, and (420, 255) is its middle.
  EXPECT_FALSE(near_rgb(scaled.rgb_at(120, 110), 0xFF0000, 30)) << "the panel moved toward the middle";
  EXPECT_TRUE(near_rgb(scaled.rgb_at(420, 255), 0xFF0000)) << std::hex << scaled.rgb_at(420, 255);
  // Back to full scale, or the panel would not be at (200, 150) for the checks below.
  smaller.ui_scale = 1.0f;
  app().set_options(smaller);
  frames(1);

  // Under ImGui's help window the HUD is drawn within ImGui's frame, and alone again after it.
  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.sym = SDLK_F1;
  // Each press toggles the help window, so the first shows it and the second hides it.
  for (bool shown : {true, false}) {
    push(f1);
    frames(1);
    ASSERT_EQ(desktop().help_shown(), shown);
    EXPECT_TRUE(near_rgb(frame().rgb_at(200, 150), 0xFF0000)) << "help shown: " << shown;
  }
}

// Linked programs are kept in the data folder: a later start loads them instead of compiling,
// and one that finds them damaged compiles again, both drawing the very same picture.
TEST_F(UiDrawingTest, KeptShaderProgramsDrawTheSamePictureAndDamagedOnesAreBuiltAgain) {
  // One scene serves all three starts, because the pictures are compared byte for byte. The half
  // transparent panel brings blending into the comparison.
  auto scene = [&](Scene& s) {
    Text& t = widget<Text>(s, "Title", {100, 100, 500, 80});
    t.text = "BUS LINE";
    t.font_size = 48;
    t.color = {1, 1, 1, 1};
    widget<Image>(s, "Panel", {100, 300, 300, 100}).color = {0.2f, 0.4f, 0.8f, 0.5f};
  };
  const auto kept = [&] {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir() / "shaders")) files.push_back(e.path());
    return files;
  };
  start(scene);
  // Held as a copy, to outlast the restarts below.
  const std::vector<std::uint8_t> cold = frame().rgba;
  ASSERT_FALSE(kept().empty());

  start(scene);
  EXPECT_EQ(frame().rgba, cold) << "loaded from the kept binaries";

  // Each file is cut down to these 13 bytes, so a size above 64 after the next start proves that
  // it was written again.
  for (const auto& file : kept()) std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a program";
  start(scene);
  EXPECT_EQ(frame().rgba, cold) << "compiled again";
  for (const auto& file : kept()) EXPECT_GT(std::filesystem::file_size(file), 64u) << "and kept again";
}

}  // namespace
}  // namespace bl::test
