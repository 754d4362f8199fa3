// A background load builds its scene ahead, a slice a frame, unseen and asleep; the frame that
// lets it in only swaps scenes and wakes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/recorder.h"
#include "engine/scene_runtime.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/texture.h"
#include "progress/keys.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

constexpr int step_count = 12;

// Work a step does: about 0.4 ms of the frame thread's time, so a frame's slice holds a few.
void busy_for_a_while() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(400);
  while (std::chrono::steady_clock::now() < until) {
  }
}

struct Built {
  std::vector<std::string> calls;   // the Recorders' calls, in order
  int frame = 0;                    // counted by the test
  std::vector<int> step_frames;     // the frame each step ran in
  int step_runs = 0;
  int traffic_given = 0;            // the build's action outside the scene
  bool saw_own_scene = true;        // a step's find() saw the objects of the steps before it
};

// Scene 1 in steps: object "Part<i>" with a Recorder named after the level it read.
PreparedScene steps_for(Built& built) {
  PreparedScene prepared;
  for (int i = 0; i < step_count; ++i)
    prepared.steps.emplace_back([&built, i](Scene& scene) {
      busy_for_a_while();
      ++built.step_runs;
      built.step_frames.push_back(built.frame);
      if (i > 0 && !scene.find("Part" + std::to_string(i - 1))) built.saw_own_scene = false;
      const std::string level = std::to_string(keys::levels.get(scene.engine().store()));
      scene.create("Part" + std::to_string(i)).add_component<Recorder>(built.calls, "L" + level + "p" + std::to_string(i));
      scene.engine().log().line("built part " + std::to_string(i));
      if (i == 0) scene.when_current([&built] { ++built.traffic_given; });
    });
  prepared.settings_read = [](SettingsStore& store) { return std::to_string(keys::levels.get(store)); };
  return prepared;
}

void register_steps(TestApp& app, Built& built) {
  app->scenes().register_prepared_scene(1, "GamePlay", [&built](SceneSources&) { return steps_for(built); });
}

// Menu frames until the worker has handed over and the build is finished (each frame only
// starts steps while its slice lasts, so a dozen steps take several frames).
void menu_frames_until_built(TestApp& app, Built& built) {
  while (built.step_runs < step_count) {
    ++built.frame;
    app.frames(1);
  }
}

TEST(SceneAhead, IsBuiltOverSeveralFramesUnseenAndAsleepThenLetInAndWokenInOrder) {
  Built built;  // outlives the app, whose end its Recorders note
  TestApp app;
  register_steps(app, built);
  AsyncLoad& load = app->scenes().load_async(1);
  menu_frames_until_built(app, built);
  app.frames(5);
  ASSERT_EQ(built.step_runs, step_count);
  EXPECT_GT(built.step_frames.back(), built.step_frames.front()) << "no frame built it all";
  EXPECT_TRUE(built.saw_own_scene);
  EXPECT_TRUE(built.calls.empty()) << "nothing built ahead wakes before it is let in";
  EXPECT_EQ(built.traffic_given, 0);
  EXPECT_EQ(app.scene().find("Part0"), nullptr) << "the menu does not see the scene built ahead";
  app->log().line("menu line");

  load.allow_scene_activation = true;
  app.frames(1);
  ASSERT_EQ(app->scenes().current_index(), 1);
  EXPECT_EQ(built.step_runs, step_count) << "letting it in built nothing again";
  EXPECT_EQ(built.traffic_given, 1);
  ASSERT_EQ(app.scene().objects().size(), static_cast<std::size_t>(step_count));
  EXPECT_EQ(app.scene().objects().front()->name(), "Part0");
  const std::vector<std::string> first_calls(built.calls.begin(), built.calls.begin() + 4);
  EXPECT_EQ(first_calls, (std::vector<std::string>{"L0p0.awake", "L0p0.enable", "L0p1.awake", "L0p1.enable"}));
  const auto lines = app->log().lines();
  const auto menu = std::find(lines.begin(), lines.end(), "menu line");
  ASSERT_NE(menu, lines.end());
  EXPECT_EQ(*(menu + 1), "built part 0") << "the steps' lines come when the scene is let in";
}

// The player's settings the steps read change: while the menu runs, and in the very frame
// that lets the scene in. Either way the scene let in is the one the new settings make.
TEST(SceneAhead, ChangedSettingsMakeTheBuildStartOver) {
  for (const bool in_activation_frame : {false, true}) {
    SCOPED_TRACE(in_activation_frame ? "changed as it is let in" : "changed in the menu");
    Built built;  // outlives the app, whose end its Recorders note
    TestApp app;
    register_steps(app, built);
    AsyncLoad& load = app->scenes().load_async(1);
    menu_frames_until_built(app, built);
    keys::levels.set(app->store(), 4);
    if (!in_activation_frame) {
      built.step_runs = 0;
      menu_frames_until_built(app, built);
      EXPECT_EQ(built.step_runs, step_count) << "built again ahead";
    }
    load.allow_scene_activation = true;
    app.frames(1);
    ASSERT_EQ(app->scenes().current_index(), 1);
    ASSERT_FALSE(built.calls.empty());
    EXPECT_EQ(built.calls.front(), "L4p0.awake");
    EXPECT_EQ(app.scene().objects().size(), static_cast<std::size_t>(step_count)) << "the first build left nothing";
    EXPECT_EQ(built.traffic_given, 1);
    const auto lines = app->log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "built part 0"), 1) << "a build thrown away logs nothing";
  }
}

TEST(SceneAhead, ALoadReplacedMidwayLeavesNothingBehind) {
  Built built;  // outlives the app, whose end its Recorders note
  TestApp app;
  register_steps(app, built);
  app->scenes().register_scene(2, "Other", [](Scene& s) { s.create("Other"); });
  const std::size_t menu_components = app->scene_runtime().components().size();
  app->scenes().load_async(1);
  while (built.step_runs == 0) app.frames(1);
  ASSERT_GT(built.step_runs, 0);
  ASSERT_LT(built.step_runs, step_count) << "replaced while only part built";
  AsyncLoad& other = app->scenes().load_async(2);
  const int runs = built.step_runs;
  app.frames(10);
  EXPECT_EQ(app->scene_runtime().components().size(), menu_components);
  EXPECT_EQ(built.step_runs, runs) << "the replaced build goes no further";
  other.allow_scene_activation = true;
  app.frames(1);
  EXPECT_NE(app.scene().find("Other"), nullptr);
  EXPECT_EQ(app.scene().find("Part0"), nullptr);
  EXPECT_TRUE(built.calls.empty()) << "what was dropped never woke, nor was it ended";
}

TEST(SceneAhead, APlainLoadBuildsEveryStepInItsFrame) {
  Built built;  // outlives the app, whose end its Recorders note
  TestApp app;
  register_steps(app, built);
  app->scenes().load(1);
  app.frames(1);
  ASSERT_EQ(app->scenes().current_index(), 1);
  EXPECT_EQ(built.step_runs, step_count);
  EXPECT_EQ(built.traffic_given, 1);
  EXPECT_EQ(built.calls.front(), "L0p0.awake");
}

// A picture the preparation reads ahead waits as its size (and file) while the menu plays, and
// has its pixels, the same as a picture decoded at once, by the scene's first frame: let in
// from a background load or built in one go. A caller that wants pixels now gets them now.
TEST(SceneAhead, PicturesReadAheadHaveTheirPixelsByTheScenesFirstFrame) {
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "let in" : "built at once");
    const char* name = background ? "horn" : "reset";
    TestApp app;
    TexturePtr held;  // written on the preparation's worker, read once the scene is in
    std::size_t pixels_while_held = 1;
    bool built = false;  // the scene's step ran (ahead, on the frame thread)
    app->scenes().register_prepared_scene(1, "GamePlay", [&, name](SceneSources&) {
      held = ui_image_ahead(name);
      pixels_while_held = held ? held->rgba.size() : 1;
      PreparedScene prepared;
      prepared.steps.emplace_back([name, &built](Scene& scene) {
        built = true;
        scene.create("Icon");
        EXPECT_EQ(ui_image(name)->rgba.size(), 256u * 256 * 4) << "decoded at once for who wants it now";
      });
      return prepared;
    });
    if (background) {
      AsyncLoad& load = app->scenes().load_async(1);
      for (int i = 0; i < 1'000'000 && !built; ++i) app.frames(1);
      load.allow_scene_activation = true;
      app.frames(1);
      EXPECT_EQ(app->scenes().current_index(), 0) << "the menu plays one more frame while they are decoded";
      app.frames(1);
    } else {
      app->scenes().load(1);
      app.frames(1);
    }
    ASSERT_EQ(app->scenes().current_index(), 1);
    ASSERT_TRUE(held);
    EXPECT_EQ(pixels_while_held, 0u) << "the size only, while it waits";
    EXPECT_EQ(held->width, 256);
    EXPECT_EQ(held->rgba, ui_image(name)->rgba);
  }
}

}  // namespace
}  // namespace bl::test
