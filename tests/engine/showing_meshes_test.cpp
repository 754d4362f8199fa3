// The runtime's list of the meshes that show, which the 3D view gathers from each frame: the
// same set and order as a walk of the object trees, kept up to date as the trees change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_runtime.h"
#include "platform/camera.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

std::vector<std::string> showing(TestApp& app) {
  std::vector<std::string> out;
  for (const MeshRenderer* m : app->scene_runtime().showing_meshes()) out.push_back(m->object().name());
  return out;
}

GameObject& mesh_object(Scene& scene, const std::string& name, GameObject* parent = nullptr) {
  GameObject& o = scene.create(name, parent);
  o.add_component<MeshRenderer>();
  return o;
}

using Names = std::vector<std::string>;

TEST(ShowingMeshes, FollowTheTreesAsTheyChange) {
  TestApp app;
  Scene& scene = app.scene();
  GameObject& kept = mesh_object(scene, "Kept");
  app->scenes().keep_across_scenes(kept);
  GameObject& a = mesh_object(scene, "A");
  GameObject& b = mesh_object(scene, "B");
  GameObject& a1 = mesh_object(scene, "A1", &a);  // made after B, drawn before it
  GameObject& hidden = scene.create("Hidden");
  hidden.set_active(false);
  mesh_object(scene, "UnderHidden", &hidden);
  mesh_object(scene, "Off", &b).set_active(false);
  // The survivors come after the scene's own roots.
  EXPECT_EQ(showing(app), (Names{"A", "A1", "B", "Kept"}));

  a1.set_parent(&b);
  EXPECT_EQ(showing(app), (Names{"A", "B", "A1", "Kept"}));
  hidden.set_active(true);
  a.set_active(false);
  EXPECT_EQ(showing(app), (Names{"B", "A1", "UnderHidden", "Kept"}));

  // Destroyed in the frame: gone from the list at once, before the frame ends.
  scene.destroy(b);
  EXPECT_EQ(showing(app), (Names{"UnderHidden", "Kept"}));
  app.frames(1);
  mesh_object(scene, "Late", &hidden);
  EXPECT_EQ(showing(app), (Names{"UnderHidden", "Late", "Kept"}));
}

// A HUD panel popping up (objects without meshes shown, hidden, given a widget) leaves the
// kept list as it was, while the UI sees the change; a hidden parent of meshes does not.
TEST(ShowingMeshes, StayKeptWhileOnlyObjectsWithoutMeshesChange) {
  TestApp app;
  Scene& scene = app.scene();
  mesh_object(scene, "Road");
  GameObject& panel = scene.create("Panel");
  panel.add_component<Canvas>();
  GameObject& label = scene.create("Label", &panel);
  label.add_component<Image>().rect = {0, 0, 10, 10};
  GameObject& carrier = scene.create("Carrier");
  mesh_object(scene, "Car", &carrier);
  SceneRuntime& runtime = app->scene_runtime();
  EXPECT_EQ(showing(app), (Names{"Road", "Car"}));
  const std::uint64_t kept = runtime.showing_meshes_version();
  auto widgets = [&] {
    std::vector<UiItem> items;
    collect_widgets(runtime.ui_tree(), 0.0, items);
    return items.size();
  };
  EXPECT_EQ(widgets(), 1u);

  panel.set_active(false);
  EXPECT_EQ(showing(app), (Names{"Road", "Car"}));
  EXPECT_EQ(widgets(), 0u);
  panel.set_active(true);
  label.add_component<Text>();
  EXPECT_EQ(showing(app), (Names{"Road", "Car"}));
  EXPECT_EQ(widgets(), 2u);
  EXPECT_EQ(runtime.showing_meshes_version(), kept);

  carrier.set_active(false);
  EXPECT_EQ(showing(app), (Names{"Road"}));
  EXPECT_NE(runtime.showing_meshes_version(), kept);
}

TEST(ShowingMeshes, ASceneBuiltAheadShowsOnlyOnceLetIn) {
  TestApp app;
  app->scenes().register_scene(1, "Drive", [](Scene& s) { mesh_object(s, "Road"); });
  mesh_object(app.scene(), "Menu");
  AsyncLoad& load = app->scenes().load_async(1);
  app.frames(5);
  EXPECT_EQ(showing(app), (Names{"Menu"})) << "the scene held in the background is not drawn";
  load.allow_scene_activation = true;
  app.frames(1);
  ASSERT_EQ(app->scenes().current_index(), 1);
  EXPECT_EQ(showing(app), (Names{"Road"}));
}

}  // namespace
}  // namespace bl::test
