// Delayed and repeating calls and routines on the headless app's fixed frame time.
#include <gtest/gtest.h>

#include "recorder.h"
#include "platform/log.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// The log is declared before the app, so it is destroyed after it: the Recorder keeps a reference
// to the log and may still note calls while the app shuts down.
struct Fixture {
  std::vector<std::string> log;
  TestApp app;
  GameObject* object = nullptr;
  Recorder* rec = nullptr;
  Fixture() {
    object = &app.scene().create("Thing");
    rec = &object->add_component<Recorder>(log);
    // The Recorder's awake, enable and start notes are written by the end of this frame and
    // cleared below, so a test's log holds only what the test itself causes.
    app.frames(1);  // past start
    log.clear();
  }
};

struct DelayCase {
  const char* name;
  float time_scale;
  double delay;
  double period;  // < 0: a single call
  float dt;
  int frames;
  int expected;
};

class Delays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(Delays, RunOnScaledTime) {
  const auto& c = GetParam();
  Fixture f;
  f.app->clock().set_time_scale(c.time_scale);
  if (c.period < 0)
    f.rec->invoke("Ping", c.delay);
  else
    f.rec->invoke_repeating("Ping", c.delay, c.period);
  f.app.frames(c.frames, c.dt);
  EXPECT_EQ(f.rec->pings, c.expected);
}

// At 1/60 s a frame, 120 frames make 2 s, so a 0.5 s period runs at 0.5, 1, 1.5 and 2: four calls.
// One frame of 1 s owes the calls at 0.25, 0.5, 0.75 and 1 and runs all four. At half speed 119
// frames are only about 0.99 s. At scale zero a call with no delay is due at once, but its repeat
// never comes due.
INSTANTIATE_TEST_SUITE_P(
    Table, Delays,
    ::testing::Values(DelayCase{"OneSecondNotYet", 1, 1.0, -1, 1 / 60.f, 59, 0},
                      DelayCase{"OneSecondOnTime", 1, 1.0, -1, 1 / 60.f, 60, 1},
                      DelayCase{"StandsStillAtScaleZero", 0, 0.5, -1, 1 / 60.f, 600, 0},
                      DelayCase{"HalfSpeedTakesTwice", 0.5f, 1.0, -1, 1 / 60.f, 119, 0},
                      DelayCase{"RepeatsEveryPeriod", 1, 0.5, 0.5, 1 / 60.f, 120, 4},
                      DelayCase{"RepeatCatchesUpAfterLongFrame", 1, 0.25, 0.25, 1.0f, 1, 4},
                      DelayCase{"RepeatStandsStillAtScaleZero", 0, 0.0, 1.0, 1 / 60.f, 300, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scheduler, CancelByNameEndsOnlyThatCall) {
  Fixture f;
  f.rec->invoke("Ping", 0.1);
  f.rec->invoke("Pong", 0.1);
  f.rec->invoke_repeating("Ping", 0.2, 0.2);
  EXPECT_TRUE(f.rec->is_invoking("Ping"));
  // Drops both the single and the repeating "Ping"; the "Pong" with the same delay as the first
  // must survive.
  f.rec->cancel_invoke("Ping");
  EXPECT_FALSE(f.rec->is_invoking("Ping"));
  f.app.frames(60);
  EXPECT_EQ(f.log, (std::vector<std::string>{"r.pong"}));
}

TEST(Scheduler, DueCallsRunInDueOrderThenRegistrationOrder) {
  Fixture f;
  f.rec->invoke("Pong", 0.5);
  f.rec->invoke("Ping", 0.25);
  f.rec->invoke("Pong", 0.25);
  // The "Ping" and the second "Pong" tie at 0.25 and keep the order they were registered in; the
  // "Pong" registered first is due at 0.5 and so comes last.
  f.app.frames(1, 1.0f);  // all due within the same frame
  EXPECT_EQ(f.log, (std::vector<std::string>{"r.ping", "r.pong", "r.pong"}));
}

TEST(Scheduler, DelayedCallsRunWhileHiddenRoutinesStop) {
  Fixture f;
  int steps = 0;
  // The captures live in the lambda object, not in the coroutine, so the lambda must be a named
  // local that lasts as long as the routine may resume.
  auto routine = [&]() -> Routine {
    for (;;) {
      ++steps;
      co_await next_frame();
    }
  };
  f.rec->start_routine(routine());
  f.rec->invoke("Ping", 0.5);
  f.app.frames(3);
  const int before = steps;
  f.object->hide();
  f.app.frames(60);
  EXPECT_EQ(steps, before);
  EXPECT_EQ(f.rec->pings, 1);
}

TEST(Scheduler, RoutineThatHidesItsOwnObjectEndsSafely) {
  Fixture f;
  bool after = false;
  auto routine = [&]() -> Routine {
    co_await wait_seconds(0.1);
    // The object is hidden from inside its own running routine, so the routine can only be ended
    // once it suspends at the next co_await. Showing the object again must not revive it.
    f.object->hide();
    co_await next_frame();
    after = true;
  };
  f.rec->start_routine(routine());
  f.app.frames(30);
  EXPECT_FALSE(after);
  f.object->show();
  f.app.frames(30);
  EXPECT_FALSE(after);
}

TEST(Scheduler, RoutineWaitsCountScaledTimeAndConditions) {
  Fixture f;
  std::vector<double> stamps;
  bool ready = false;
  auto routine = [&]() -> Routine {
    co_await wait_seconds(2);
    stamps.push_back(f.app->clock().time());
    co_await until([&] { return ready; });
    stamps.push_back(f.app->clock().time());
  };
  const double t0 = f.app->clock().time();
  f.rec->start_routine(routine());
  f.app->clock().set_time_scale(0);
  f.app.frames(300);
  EXPECT_TRUE(stamps.empty());
  f.app->clock().set_time_scale(1);
  // One frame more than the 120 that make 2 s. The tolerance below is far smaller than a frame, so
  // the stamp must still come from the frame in which the wait ended.
  f.app.frames(121);
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_NEAR(stamps[0] - t0, 2.0, 1e-5);
  f.app.frames(10);
  ready = true;
  f.app.frames(1);
  EXPECT_EQ(stamps.size(), 2u);
}

TEST(Scheduler, SelfReschedulingRunawayStopsWithALogLine) {
  Fixture f;
  // With a period this short, one frame owes millions of calls; the scheduler has to give up and
  // log instead of running them all.
  f.rec->invoke_repeating("Ping", 0.0, 1e-9);
  f.app.frames(1);
  auto lines = f.app->log().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Scheduler overflow: a call keeps rescheduling itself within one frame"),
            lines.end());
}

}  // namespace
}  // namespace bl::test
