// A prepared scene: a background load reads its data on a worker thread while the menu plays
// on, and the frame that lets it in only builds; a plain load does both on the frame thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/wiring.h"
#include "engine/scene_runtime.h"
#include "frontend/main_menu.h"
#include "platform/log.h"
#include "platform/object.h"
#include "progress/keys.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

struct Threads {
  std::thread::id prepared_on, built_on;
};

ScenePreparer recording_preparer(Threads& seen) {
  return [&seen](SceneSources& sources) -> SceneBuilder {
    seen.prepared_on = std::this_thread::get_id();
    sources.log.line("read ahead");
    return [&seen](Scene& scene) {
      seen.built_on = std::this_thread::get_id();
      scene.create("Drive");
      scene.engine().log().line("built");
    };
  };
}

std::vector<std::string> lines_from(const Log& log, const std::string& first) {
  auto lines = log.lines();
  auto it = std::find(lines.begin(), lines.end(), first);
  return {it, lines.end()};
}

TEST(ScenePreparation, ABackgroundLoadReadsOnAWorkerAndItsLinesComeWhenTheSceneIsBuilt) {
  Threads seen;
  TestApp app;
  app->scenes().register_prepared_scene(1, "GamePlay", recording_preparer(seen));
  AsyncLoad& load = app->scenes().load_async(1);
  app.frames(10);
  app->log().line("menu line");
  EXPECT_EQ(app->scenes().current_index(), 0);
  load.allow_scene_activation = true;
  app.frames(1);
  ASSERT_EQ(app->scenes().current_index(), 1);
  EXPECT_NE(app.scene().find("Drive"), nullptr);
  EXPECT_NE(seen.prepared_on, std::this_thread::get_id());
  EXPECT_EQ(seen.built_on, std::this_thread::get_id());
  EXPECT_EQ(lines_from(app->log(), "menu line"), (std::vector<std::string>{"menu line", "read ahead", "built"}))
      << "the worker's lines wait for the build, so the log reads the same however fast it was";
}

TEST(ScenePreparation, APlainLoadPreparesAndBuildsOnTheFrameThread) {
  Threads seen;
  TestApp app;
  app->scenes().register_prepared_scene(1, "GamePlay", recording_preparer(seen));
  app->scenes().load(1);
  app.frames(1);
  ASSERT_EQ(app->scenes().current_index(), 1);
  EXPECT_EQ(seen.prepared_on, std::this_thread::get_id());
  EXPECT_EQ(lines_from(app->log(), "read ahead"), (std::vector<std::string>{"read ahead", "built"}));
}

TEST(ScenePreparation, AnAppEndingWhileTheWorkerReadsWaitsForIt) {
  Threads seen;
  {
    TestApp app;
    app->scenes().register_prepared_scene(1, "GamePlay", [&seen](SceneSources& sources) -> SceneBuilder {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      seen.prepared_on = std::this_thread::get_id();
      sources.log.line("read ahead");
      return {};
    });
    app->scenes().load_async(1);
  }
  EXPECT_NE(seen.prepared_on, std::thread::id());
}

// The driving scene of a mission level, entered from the menu after its background load, has
// every object a plain load builds, in the same order: whether the level was chosen while the
// menu ran (built ahead as a mission) or only as play was pressed (built again then).
enum class Entry { Plain, ChosenEarly, ChosenAtPlay };

std::vector<std::string> driving_scene_objects(Entry entry) {
  TempDir dir;
  AppConfig config;
  config.data_dir = dir.path();
  config.log_to_stderr = false;
  config.log_to_file = false;
  auto app = make_app(config);
  app->start(0);
  auto choose_mission = [&] {
    keys::level_mode.set(app->store(), 1);
    keys::levels.set(app->store(), 3);
  };
  app->run_frame(1.0f / 60.0f);  // the menu starts in free drive
  if (entry != Entry::ChosenAtPlay) choose_mission();
  const std::size_t menu_components = app->scene_runtime().components().size();
  for (int i = 0; i < 30; ++i) app->run_frame(1.0f / 60.0f);
  // Chosen early, the drive is built ahead before play is pressed: its components exist, asleep.
  if (entry == Entry::ChosenEarly)
    while (app->scene_runtime().components().size() < menu_components + 500) app->run_frame(1.0f / 60.0f);
  if (entry == Entry::Plain) {
    app->scenes().load(1);
  } else {
    if (entry == Entry::ChosenAtPlay) choose_mission();
    MainMenu::Instance->gameplay_active();
  }
  app->run_frame(1.0f / 60.0f);
  std::vector<std::string> names;
  for (GameObject* o : app->scenes().current().objects()) names.push_back(o->name());
  app->shutdown();
  return names;
}

TEST(ScenePreparation, TheDrivingSceneFromItsBackgroundLoadIsTheSceneAPlainLoadBuilds) {
  const auto plain = driving_scene_objects(Entry::Plain);
  EXPECT_TRUE(std::find(plain.begin(), plain.end(), "GameManager") != plain.end());
  EXPECT_GT(plain.size(), 500u) << "the city, the level and the HUD";
  EXPECT_TRUE(std::find(plain.begin(), plain.end(), "Mission3") != plain.end()) << "the mission's environment";
  EXPECT_EQ(driving_scene_objects(Entry::ChosenEarly), plain);
  EXPECT_EQ(driving_scene_objects(Entry::ChosenAtPlay), plain);
}

}  // namespace
}  // namespace bl::test
