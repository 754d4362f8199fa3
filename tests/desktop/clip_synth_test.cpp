/*
 * Checks the synthesized sound effects: clip_kind chooses a kind from a clip's name and
 * synthesize_clip turns a kind into samples. Both are called directly, without an app or a sound
 * device.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/desktop/clip_synth.h"

namespace bl {
namespace {

TEST(ClipSynth, NamesPickTheirKind) {
  // Several names contain more than one telling word and so pin down which wins: low_time_beep is
  // LowTime and not Beep, and engine_start is not the engine's loop. The empty name still gets a
  // kind, Blip.
  const std::pair<const char*, ClipKind> cases[] = {
      {"button_sound", ClipKind::Click}, {"Click", ClipKind::Click},    {"horn", ClipKind::Horn},
      {"beep", ClipKind::Beep},          {"engine_start", ClipKind::EngineStart},
      {"engineSound", ClipKind::EngineLoop}, {"crash", ClipKind::Crash}, {"hit_sound", ClipKind::Crash},
      {"indicator", ClipKind::Tick},     {"coin", ClipKind::Blip},      {"", ClipKind::Blip},
      {"door_open", ClipKind::DoorOpen}, {"door_close", ClipKind::DoorClose}, {"boarding", ClipKind::Boarding},
      {"air_brake", ClipKind::AirBrake}, {"tyre_squeal", ClipKind::Squeal}, {"reverse_beeper", ClipKind::ReverseBeep},
      {"indicator_tick", ClipKind::Tick}, {"low_time", ClipKind::LowTime}, {"low_time_beep", ClipKind::LowTime},
  };
  for (auto& [name, kind] : cases) EXPECT_EQ(clip_kind(name), kind) << name;
}

TEST(ClipSynth, EveryKindIsAudible) {
  for (ClipKind k : {ClipKind::Click, ClipKind::Horn, ClipKind::Beep, ClipKind::EngineStart,
                     ClipKind::EngineLoop, ClipKind::Crash, ClipKind::Tick, ClipKind::DoorOpen,
                     ClipKind::DoorClose, ClipKind::Boarding, ClipKind::AirBrake, ClipKind::Squeal,
                     ClipKind::ReverseBeep, ClipKind::LowTime, ClipKind::Blip}) {
    auto s = synthesize_clip(k);
    ASSERT_GT(s.size(), 100u);
    int peak = 0;
    for (auto v : s) peak = std::max(peak, std::abs(int(v)));
    // Only the loudest sample of either sign counts, so a clip may have quiet stretches.
    EXPECT_GT(peak, 3000) << int(k);
  }
}

}  // namespace
}  // namespace bl
