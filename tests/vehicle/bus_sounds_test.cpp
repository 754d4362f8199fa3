// The bus's own sounds, read from the headless record of plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "bus_rig.h"
#include "platform/audio.h"

namespace bl::test {
namespace {

// Counts one-shot plays of a clip in the headless audio record. That record covers the whole life
// of the app, so the tests compare totals before and after a change instead of expecting a fresh
// count. The tyre test reads the bus's own AudioSource instead, where playing state and volume
// matter and not a number of plays.
int plays_of(BusRig& r, const std::string& clip) {
  const auto& plays = r.app->audio().plays();
  return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](const OneShotPlay& p) { return p.clip == clip; }));
}

TEST(BusSounds, AirBrakesAtAStandTicksWhileIndicatingAndBeepsInReverse) {
  BusRig r;
  r.start_engine();
  r.speed_up_to(20.0f);
  EXPECT_EQ(plays_of(r, "air_brake"), 0);
  r.drive(0, 0, 1);
  r.seconds(6);
  EXPECT_EQ(plays_of(r, "air_brake"), 1) << "once, when the bus comes to a stand";

  r.v->indicators = IndicatorState::Left;
  r.seconds(2);
  // Two seconds at one tick every 0.4 s is 5; the margin of 1 covers where in the blink the window
  // starts and ends.
  EXPECT_NEAR(plays_of(r, "indicator_tick"), 5, 1) << "one tick every 0.4 s";
  r.v->indicators = IndicatorState::Off;
  r.seconds(1);
  // The count is taken a second after switching off, so only ticks that come later would fail the
  // next check.
  const int ticks = plays_of(r, "indicator_tick");
  r.seconds(1);
  EXPECT_EQ(plays_of(r, "indicator_tick"), ticks);

  EXPECT_EQ(plays_of(r, "reverse_beeper"), 0);
  r.drive(-1, 0, 0);
  r.seconds(4);
  EXPECT_GE(plays_of(r, "reverse_beeper"), 2);
}

TEST(BusSounds, TheTyresSquealOnlyWhileTheBusSlidesSideways) {
  BusRig r;
  r.start_engine();
  r.speed_up_to(40.0f);
  r.drive(1, 0, 0);
  AudioSource* tyres = r.bus->find_descendant("TyreSqueal")->get_component<AudioSource>();
  r.seconds(0.5f);
  EXPECT_FALSE(tyres->playing()) << "straight ahead";

  // Thrown sideways at speed, as in a corner taken too fast.
  r.rb->set_velocity(forward_of(r.bus->rotation()) * 11.0f + right_of(r.bus->rotation()) * 8.0f);
  r.app.frames(1);
  EXPECT_TRUE(tyres->playing());
  EXPECT_GT(tyres->volume(), 0.5f);
  r.drive(0, 0, 1);
  r.seconds(6);
  EXPECT_FALSE(tyres->playing()) << "once the slide is over";
}

}  // namespace
}  // namespace bl::test
