// The runtime's kept list of the objects with widgets, which the UI gathers from each frame:
// draw order, canvases and pulses as a walk of the object trees gives them, kept up to date as
// the trees change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_runtime.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

using Names = std::vector<std::string>;

std::vector<UiItem> items(TestApp& app, double time = 0.0) {
  std::vector<UiItem> out;
  collect_widgets(app->scene_runtime().ui_tree(), time, out);
  return out;
}

Names drawn(TestApp& app) {
  Names out;
  for (const UiItem& item : items(app)) out.push_back(item.widget->object().name());
  return out;
}

GameObject& image_object(Scene& scene, const std::string& name, GameObject* parent = nullptr,
                         Rect rect = {0, 0, 10, 10}) {
  GameObject& o = scene.create(name, parent);
  o.add_component<Image>().rect = rect;
  return o;
}

TEST(UiTree, FollowsTheTreesAsTheyChange) {
  TestApp app;
  Scene& scene = app.scene();
  GameObject& kept = image_object(scene, "Kept");
  app->scenes().keep_across_scenes(kept);
  GameObject& panel = scene.create("Panel");  // no widget of its own
  Canvas& canvas = panel.add_component<Canvas>();
  GameObject& a = image_object(scene, "A", &panel);
  GameObject& b = image_object(scene, "B");
  GameObject& a1 = image_object(scene, "A1", &a);  // made after B, drawn before it
  image_object(scene, "Off", &b).set_active(false);
  EXPECT_EQ(drawn(app), (Names{"A", "A1", "B", "Kept"}));

  canvas.set_enabled(false);
  EXPECT_EQ(drawn(app), (Names{"B", "Kept"})) << "a canvas switched off hides all below it";
  a1.set_parent(&b);
  EXPECT_EQ(drawn(app), (Names{"B", "A1", "Kept"}));
  canvas.set_enabled(true);
  a.get_component<Image>()->set_enabled(false);
  b.add_component<Text>();
  EXPECT_EQ(drawn(app), (Names{"B", "B", "A1", "Kept"})) << "a disabled widget is skipped, a new one drawn";

  // Destroyed in the frame: gone from the list at once, before the frame ends.
  scene.destroy(b);
  EXPECT_EQ(drawn(app), (Names{"Kept"}));
  app.frames(1);
  a.get_component<Image>()->set_enabled(true);
  image_object(scene, "Late", &a);
  EXPECT_EQ(drawn(app), (Names{"A", "Late", "Kept"}));
}

TEST(UiTree, PulsesScaleTheirWidgetAndEverythingBelowAboutTheirCentre) {
  TestApp app;
  Scene& scene = app.scene();
  GameObject& outer = image_object(scene, "Outer", nullptr, {100, 100, 200, 100});
  Animation& outer_pulse = outer.add_component<Animation>();
  GameObject& between = scene.create("Between", &outer);  // no widget: its pulse does nothing
  between.add_component<Animation>().speed = 7.0f;
  GameObject& inner = image_object(scene, "Inner", &between, {150, 120, 20, 20});
  inner.add_component<Animation>().speed = 1.0f;

  const double t = 0.3;
  const float so = pulse_scale(outer_pulse.speed, t), si = pulse_scale(1.0f, t);
  const std::vector<UiItem> got = items(app, t);
  ASSERT_EQ(got.size(), 2u);
  // The outer image about its own centre (200, 150).
  EXPECT_NEAR(got[0].rect.x, 200 + (100 - 200) * so, 1e-3);
  EXPECT_NEAR(got[0].rect.w, 200 * so, 1e-3);
  // The inner one about its centre (160, 130), then about the outer centre.
  const float ix = 160 + (150 - 160) * si, iy = 130 + (120 - 130) * si;
  EXPECT_NEAR(got[1].rect.x, 200 + (ix - 200) * so, 1e-3);
  EXPECT_NEAR(got[1].rect.y, 150 + (iy - 150) * so, 1e-3);
  EXPECT_NEAR(got[1].rect.w, 20 * si * so, 1e-3);

  outer_pulse.set_enabled(false);
  EXPECT_NEAR(items(app, t)[0].rect.x, 100, 1e-4) << "a pulse switched off leaves its widget still";
}

}  // namespace
}  // namespace bl::test
