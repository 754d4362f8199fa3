// The minimap and text animation stand-ins, on a running headless app.
#include <gtest/gtest.h>

#include "platform/minimap.h"
#include "platform/text_animation.h"
#include "support/test_app.h"

namespace bl {
namespace {

// Both tests build their components in a headless app, step it with app.frames and read the
// resulting state back. The minimap test moves a target and checks the camera's pose and the
// view's visibility; the animation test counts frames against the revealed text. Each has its own
// app, so neither depends on the other.
TEST(Minimap, FollowsItsTargetFromAboveAndItsCanvasSwitches) {
  test::TestApp app;
  GameObject& bus = app.scene().create("Bus");
  GameObject& root = app.scene().create("MiniMap");
  Minimap& map = build_minimap(root, Rect{1040, 20, 220, 220});
  ASSERT_NE(map.map_camera(), nullptr);
  EXPECT_FALSE(map.map_camera()->is_main);
  ASSERT_EQ(root.child(1)->get_component<Canvas>(), map.canvas());
  auto* view = root.child(1)->get_component_in_children<MinimapView>();
  ASSERT_NE(view, nullptr);

  // One frame must bring the camera all the way to the target, so easing it in would fail here. At
  // yaw 90 the bus faces +x, hence the camera's up has x = 1.
  map.target = &bus;
  bus.set_pose(Vec3(120, 0, -40), euler_deg(0, 90, 0));
  app.frames(1);
  GameObject& cam = map.map_camera()->object();
  EXPECT_NEAR(glm::distance(cam.position(), Vec3(120, map.height, -40)), 0.0f, 1e-3f);
  EXPECT_NEAR(forward_of(cam.rotation()).y, -1.0f, 1e-4f);     // looking straight down
  EXPECT_NEAR(up_of(cam.rotation()).x, 1.0f, 1e-4f);           // the bus's heading is up
  EXPECT_TRUE(widget_visible(*view));

  // Visibility has to change within the call, as no frame runs before the check.
  map.set_canvas_enabled(false);
  EXPECT_FALSE(map.canvas_enabled());
  EXPECT_FALSE(widget_visible(*view));
  bus.set_position(Vec3(0, 0, 300));
  app.frames(1);
  EXPECT_NEAR(cam.position().z, 300.0f, 1e-3f) << "the camera follows while the map is hidden";
  map.set_canvas_enabled(true);
  EXPECT_TRUE(widget_visible(*view));
}

// Two frames reveal one character: play shows 1, 2 frames make 2, 20 more make 12, and the last 8
// reach all 16.
TEST(TextAnimation, RevealsFromTheFirstCharacterAtOnce) {
  test::TestApp app;
  GameObject& o = app.scene().create("MissionDesText");
  auto& text = o.add_component<Text>();
  auto& anim = o.add_component<TextAnimation>();
  anim.characters_per_second = 30.0f;  // one character every two frames at 60 fps

  // Setting the text shows it whole without starting the reveal; play then cuts it back to the
  // first character.
  anim.set_text("Stop at Café Row");
  EXPECT_EQ(text.text, "Stop at Café Row");
  EXPECT_FALSE(anim.playing());
  anim.play();
  EXPECT_EQ(text.text, "S") << "no delay before the first step";
  app.frames(2);
  EXPECT_EQ(text.text, "St");
  app.frames(20);  // 12 characters: through the two-byte é without cutting it
  EXPECT_EQ(text.text, "Stop at Café");
  app->clock().set_time_scale(0.0f);
  app.frames(8);
  EXPECT_EQ(text.text, "Stop at Café Row") << "runs on real time, also while paused";
  EXPECT_FALSE(anim.playing());

  // Empty text has nothing to reveal, so play must end at once, without a frame.
  anim.play();  // a second play starts over
  EXPECT_EQ(text.text, "S");
  anim.set_text("");
  anim.play();
  EXPECT_EQ(text.text, "");
  EXPECT_FALSE(anim.playing());
}

}  // namespace
}  // namespace bl
