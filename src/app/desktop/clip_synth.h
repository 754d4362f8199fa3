#pragma once
// The game's sounds, made in code: a clip's name picks its kind by the words in it ("click",
// "button", "horn", "beep", "start", "engine", "crash", "hit", "indicator", "tick", "door", "board",
// "air_brake", "squeal", "reverse", "low_time"); any other
// name gets a soft blip. Mono 16-bit samples at `clip_sample_rate`.
#include <cstdint>
#include <string_view>
#include <vector>

namespace bl {

inline constexpr int clip_sample_rate = 22050;

enum class ClipKind {
  Click, Horn, Beep, EngineStart, EngineLoop, Crash, Tick, DoorOpen, DoorClose, Boarding, AirBrake, Squeal,
  ReverseBeep, LowTime, Blip
};

ClipKind clip_kind(std::string_view name);
// The samples of a clip of that kind. Engine loops hold whole periods so they loop seamlessly.
std::vector<std::int16_t> synthesize_clip(ClipKind kind);

}  // namespace bl
