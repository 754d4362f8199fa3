// The order of one frame and the life cycle of objects and components.
#include <gtest/gtest.h>

#include "recorder.h"
#include "platform/camera.h"
#include "platform/instance.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Drives a test app frame by frame and compares what recording components wrote to a shared list
// with the exact order expected. The tests cover the steps within a frame, pausing, showing and
// hiding, destruction, templates, scene changes, fixed steps and visibility events. Most changes
// are requested first and take effect in a later call to frames, so the checks before and after
// that call differ on purpose. A call to frames without a time advances by a sixtieth of a second
// per frame.
TEST(Frame, StepsRunInTheWrittenOrder) {
  // Declared before the app so that it outlives the components that write into it.
  std::vector<std::string> log;
  TestApp app;
  GameObject& o = app.scene().create("Thing");
  auto& rec = o.add_component<Recorder>(log);
  rec.record_updates = true;
  // Gets the first-frame events out of the way; the list is cleared before the frame under test.
  app.frames(1);
  rec.invoke("Ping", 0.0);
  // The captures live in the lambda, not in the coroutine it starts, so the lambda has to stay
  // alive until the routine has finished. A temporary lambda would leave the routine with dangling
  // references.
  auto routine = [&]() -> Routine {
    co_await next_frame();
    rec.note("routine");
    co_await end_of_frame();
    rec.note("end_of_frame");
  };
  rec.start_routine(routine());
  log.clear();
  app.frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r.update", "r.ping", "r.routine", "r.late", "r.end_of_frame"}));
}

TEST(Frame, APausedAppRunsNoGameFrameAndResumesWithAnOrdinaryFrameTime) {
  std::vector<std::string> log;
  TestApp app;
  auto& rec = app.scene().create("Thing").add_component<Recorder>(log);
  rec.record_updates = true;
  app.frames(1);
  rec.invoke("Ping", 0.5);
  app->set_minimised(true);
  log.clear();
  const double time = app->clock().time(), unscaled = app->clock().unscaled_time();
  app.frames(120);
  EXPECT_TRUE(app->paused());
  EXPECT_TRUE(log.empty()) << "no update, no delayed call";
  EXPECT_EQ(app->clock().time(), time);
  EXPECT_EQ(app->clock().unscaled_time(), unscaled);
  // Real time runs on through the pause: 120 frames of 1/60 s are 2 s, while both game clocks
  // stand still.
  EXPECT_NEAR(app->real_time(), unscaled + 2.0, 1e-3);
  app->set_minimised(false);
  app.frames(1, 3.0f);  // a frame that measured the whole pause
  EXPECT_FALSE(app->paused());
  EXPECT_NEAR(app->clock().delta_time(), 1.0f / 60.0f, 1e-6) << "no catch-up of the paused time";
  EXPECT_EQ(log, (std::vector<std::string>{"r.update", "r.late"})) << "the delayed call is still 0.5 s away";
}

// The component is added under a hidden parent, so waking waits for the first show. Awake and
// start come once, however often the object is shown again; enable and disable come with each real
// change of visibility.
TEST(Objects, LifeCycleFollowsShowingThroughParents) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& parent = app.scene().create("Parent");
  GameObject& child = app.scene().create("Child", &parent);
  parent.hide();
  child.add_component<Recorder>(log);
  EXPECT_TRUE(log.empty()) << "no awake before the object first shows";
  EXPECT_FALSE(child.showing());
  parent.show();
  EXPECT_TRUE(child.showing());
  app.frames(2);
  parent.hide();
  parent.show();
  child.hide();
  parent.hide();  // already hidden below: no second disable
  EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.disable", "r.enable", "r.disable"}));
}

TEST(Objects, DestroyEndsCallsAtOnceAndTheObjectAtTheEndOfTheFrame) {
  std::vector<std::string> log;
  TestApp app;
  GameObject& o = app.scene().create("Doomed");
  auto& rec = o.add_component<Recorder>(log);
  // The first call is due after 0.1 s and one frame takes about 0.017 s, so none has run when the
  // object is destroyed. The 60 frames after that would have room for about ten.
  rec.invoke_repeating("Ping", 0.1, 0.1);
  app.frames(1);
  app.scene().destroy(o);
  EXPECT_EQ(app.scene().find("Doomed"), nullptr);
  app.frames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.disable", "r.destroy"}));
}

TEST(Objects, TemplateTreeIsWholeBeforeAnyPartWakes) {
  std::vector<std::string> log;
  TestApp app;
  struct Finder : Recorder {
    using Recorder::Recorder;
    GameObject* found = nullptr;
    // Replaces the recorder's own awake, which is why the expected list starts with r.enable and
    // has no r.awake. Finding the wheel here proves that the children exist before the root wakes.
    void awake() override { found = object().find_descendant("Wheel"); }
  };
  Template bus{"Bus", [&](GameObject& root) {
                 root.add_component<Finder>(log);
                 GameObject& wheel = root.scene().create("Wheel", &root);
                 wheel.add_component<Recorder>(log, "wheel");
               }};
  GameObject& made = app.scene().instantiate(bus, Vec3(5, 0, 2), identity_rotation());
  EXPECT_EQ(made.get_component<Finder>()->found, made.child(0));
  // The wheel sets no position of its own, so it sits exactly where the root was placed.
  EXPECT_EQ(made.child(0)->position(), Vec3(5, 0, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"r.enable", "wheel.awake", "wheel.enable"}));
}

TEST(Objects, TransformsComposeThroughParents) {
  TestApp app;
  GameObject& parent = app.scene().create("P");
  parent.set_pose(Vec3(10, 0, 0), euler_deg(0, 90, 0));
  GameObject& child = app.scene().create("C", &parent);
  // The parent's 90 degree turn takes local +z to world +x, so (0, 0, 2) lands at x = 10 + 2 = 12.
  child.set_local_position(Vec3(0, 0, 2));  // two ahead of a parent facing +x
  EXPECT_NEAR(child.position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(child.position().z, 0.0f, 1e-4f);
  child.set_parent(nullptr);  // keeps its world pose
  EXPECT_NEAR(child.position().x, 12.0f, 1e-4f);
}

struct Counter : Component {
  BL_COMPONENT(Counter)
 public:
  // Shared by every app in the process, so a value left by one test would reach the next unless a
  // new app clears it.
  static inline ClassInstance<Counter> instance;
  void awake() override { instance = this; }
};
BL_REFLECT(Counter) { (void)b; }

TEST(Scenes, LoadsSwapAtTheEndOfTheFrameAndSurvivorsCarryOver) {
  TestApp app([](Scene& s) { s.create("Menu").add_component<Counter>(); });
  app->scenes().register_scene(1, "GamePlay", [](Scene& s) { s.create("Drive"); });
  GameObject& keeper = app.scene().create("Keeper");
  app->scenes().keep_across_scenes(keeper);
  app->scenes().load("GamePlay");
  // The load is only a request until the frame ends.
  EXPECT_EQ(app->scenes().current_index(), 0);
  app.frames(1);
  EXPECT_EQ(app->scenes().current_index(), 1);
  EXPECT_NE(app.scene().find("Drive"), nullptr);
  EXPECT_EQ(app.scene().find("Menu"), nullptr);
  EXPECT_EQ(app.scene().find("Keeper"), &keeper);
  // The Counter sat on Menu, which is gone by now, so this compares the reference with null and
  // does not read through it.
  EXPECT_NE(Counter::instance.get(), nullptr) << "a scene change keeps class-wide references";
  TestApp fresh;
  EXPECT_EQ(Counter::instance.get(), nullptr) << "a new app resets them";
}

TEST(Scenes, BackgroundLoadWaitsForActivation) {
  TestApp app;
  app->scenes().register_scene(1, "GamePlay", [](Scene& s) { s.create("Drive"); });
  AsyncLoad& load = app->scenes().load_async(1);
  // Half a second of frames shows that the load holds back until it is allowed to activate, not
  // just for a frame or two.
  app.frames(30);
  EXPECT_EQ(app->scenes().current_index(), 0);
  EXPECT_FALSE(load.is_done());
  load.allow_scene_activation = true;
  app.frames(1);
  EXPECT_EQ(app->scenes().current_index(), 1);
  EXPECT_TRUE(load.is_done());
}

TEST(Physics, FixedStepsFollowScaledTime) {
  std::vector<std::string> log;
  TestApp app;
  struct Stepper : Component {
    int steps = 0;
    void fixed_update() override { ++steps; }
  };
  auto& s = app.scene().create("S").add_component<Stepper>();
  app.frames(60);  // one second: fifty steps of 0.02 s
  // Fifty steps over sixty frames means at least ten frames run no fixed step, so code there can't
  // count on one per frame.
  EXPECT_EQ(s.steps, 50);
  app->clock().set_time_scale(0);
  app.frames(60);
  EXPECT_EQ(s.steps, 50);
}

}  // namespace
}  // namespace bl::test

namespace bl::test {
namespace {

struct Watcher : Component {
  std::vector<std::string> seen;
  void on_became_visible() override { seen.push_back("visible"); }
  void on_became_invisible() override { seen.push_back("invisible"); }
};

// Events mark changes, not states: the move from behind the camera to beyond the far clip goes
// from unseen to unseen and adds no second "invisible".
TEST(Visibility, EventsFollowTheMainCameraForListeningObjects) {
  TestApp app;
  GameObject& cam = app.scene().create("Camera");
  cam.add_component<Camera>();  // at the origin, looking along +z
  GameObject& thing = app.scene().create("Thing");
  thing.add_component<MeshRenderer>();
  auto& watcher = thing.add_component<Watcher>();
  thing.set_position(Vec3(0, 0, 10));
  app.frames(1);
  thing.set_position(Vec3(0, 0, -10));  // behind the camera
  app.frames(1);
  thing.set_position(Vec3(0, 0, 2000));  // past the far clip
  app.frames(1);
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"visible", "invisible"}));
}

}  // namespace
}  // namespace bl::test
