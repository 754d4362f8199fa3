// Guidance as the window shows it on level 3: the arrow is drawn turned as the guide points it,
// and the minimap draws the bus, the stop and the route where the map's camera sees them.
#include "desktop/desktop_fixture.h"

#include <cmath>

#include "driving/game_manager.h"
#include "driving/route_guide.h"
#include "platform/minimap.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace bl::test {
namespace {

int ch(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
bool yellowish(std::uint32_t c) { return ch(c, 16) > 150 && ch(c, 8) > 120 && ch(c, 0) < ch(c, 8) / 2; }
// The bus's marker and the route: blue well above red.
bool sky_blue(std::uint32_t c) { return ch(c, 0) > 180 && ch(c, 0) > 2 * ch(c, 16); }

class GuidancePixelsTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    start_game({}, {{"ad-fill", "none"}, {"traffic", "0"}});
    frames(2);  // the menu has started (it resets the mode), then the level is chosen
    for (auto [key, value] : {std::pair{"tuto", 1}, {"level_mode", 1}, {"levels", 3}}) app().store().set_int(key, value);
    app().scenes().load(1);
    frames(210);  // past the loading cover and the clock's start
    guide = app().scenes().current().find("RouteGuide")->get_component<RouteGuide>();
  }
  // The window pixel of `local` (-1..1, y down, as the image is drawn) in `image` turned by its
  // rotation, clockwise.
  std::uint32_t at(const Picture& p, const Image& image, Vec2 local) {
    const Rect r = desktop().viewport().to_window(image.rect);
    const float a = glm::radians(image.rotation);
    const Vec2 turned{local.x * std::cos(a) - local.y * std::sin(a), local.x * std::sin(a) + local.y * std::cos(a)};
    return p.rgb_at(static_cast<int>(r.x + r.w * 0.5f + turned.x * r.w * 0.5f),
                    static_cast<int>(r.y + r.h * 0.5f + turned.y * r.h * 0.5f));
  }
  Vec2 on_map(Vec3 world, bool pinned) {
    Vec2 s = guide->map_view->to_screen(world).value_or(Vec2(-1e4f));
    return desktop().viewport().to_window(pinned ? guide->map_view->pinned(s) : s);
  }
  RouteGuide* guide = nullptr;
};

TEST_F(GuidancePixelsTest, TheArrowIsDrawnTurnedAlongTheRoute) {
  ASSERT_TRUE(guide && guide->route());
  ASSERT_TRUE(guide->guide_panel->showing());
  // Two headings: as the level starts, and with the bus turned 70 degrees so the arrow swings.
  for (float turn : {0.0f, 70.0f}) {
    SCOPED_TRACE(turn);
    GameObject& bus = *GameManager::instance.get()->player;
    bus.set_rotation(bus.rotation() * euler_deg(0, turn, 0));
    frames(30);
    const Picture& p = frame();
    const Image& arrow = *guide->arrow;
    // Inside the head's two wings and the tip; empty beside the shaft.
    for (Vec2 inside : {Vec2(0.5f, -0.05f), Vec2(-0.5f, -0.05f), Vec2(0, -0.55f), Vec2(0, 0.5f)})
      EXPECT_TRUE(greenish(at(p, arrow, inside))) << std::hex << at(p, arrow, inside) << " at " << inside.x << "," << inside.y;
    for (Vec2 outside : {Vec2(0.6f, 0.55f), Vec2(-0.6f, 0.55f)})
      EXPECT_FALSE(greenish(at(p, arrow, outside))) << outside.x << "," << outside.y;
  }
}

TEST_F(GuidancePixelsTest, TheMinimapDrawsTheBusTheStopAndTheRoute) {
  ASSERT_TRUE(guide && guide->map_view && guide->target());
  const Picture& p = frame();
  const Vec2 bus = on_map(GameManager::instance.get()->player->position(), false);
  EXPECT_TRUE(sky_blue(p.rgb_at(int(bus.x), int(bus.y)))) << std::hex << p.rgb_at(int(bus.x), int(bus.y));
  const Vec2 stop = on_map(guide->target()->position(), true);
  EXPECT_TRUE(yellowish(p.rgb_at(int(stop.x), int(stop.y)))) << std::hex << p.rgb_at(int(stop.x), int(stop.y));

  // The route's blue line: a point on its way out of the bus's marker.
  const auto& route = guide->map_view->route;
  ASSERT_GE(route.size(), 2u);
  const Vec3 a = route[0], b = route[1];
  const float len = glm::length(b - a);
  ASSERT_GT(len, 1.0f);
  const Vec2 line = on_map(a + (b - a) * std::min(1.0f, 25.0f / len), false);
  int blue = 0;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) blue += sky_blue(p.rgb_at(int(line.x) + dx, int(line.y) + dy));
  EXPECT_GT(blue, 3) << "no route line near " << line.x << "," << line.y;

  // Guidance off: the route goes, the icons stay.
  RouteGuide::guidance_enabled = false;
  frames(2);
  const Picture& off = frame();
  RouteGuide::guidance_enabled = true;
  EXPECT_TRUE(guide->map_view->route.empty());
  EXPECT_TRUE(yellowish(off.rgb_at(int(stop.x), int(stop.y))));
}

}  // namespace
}  // namespace bl::test
