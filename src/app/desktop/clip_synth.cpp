/*
 * Makes the game's sounds by calculation instead of from recordings. A clip's name is first
 * matched by keyword to a kind, and the kind then selects a formula that is sampled into 16-bit
 * values. Most formulas depend on time alone; the noise-based ones also carry a state from sample
 * to sample, which starts afresh on each call, so a kind gives the same samples every time.
 */
#include "app/desktop/clip_synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace bl {
namespace {

constexpr double two_pi = 6.283185307179586;

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fills `seconds` of sound from `wave(t)` (t in seconds, result in -1..1) at `gain`.
template <class Wave>
std::vector<std::int16_t> render(double seconds, float gain, Wave wave) {
  // The wave is called once per sample in rising time order, and the noise formulas depend on
  // that.
  std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * clip_sample_rate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / clip_sample_rate;
    // Clamped before scaling, so a formula that overshoots is cut flat instead of overflowing 16
    // bits.
    double v = std::clamp(wave(t) * gain, -1.0, 1.0);
    out[i] = static_cast<std::int16_t>(v * 32767.0);
  }
  return out;
}

// The phase counts whole periods, not radians, and must not be negative, since fmod keeps the
// sign.
double square(double phase) { return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0; }
double saw(double phase) { return 2.0 * std::fmod(phase, 1.0) - 1.0; }

// A fixed noise sequence (the same crash every run).
double noise(std::size_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  // Uses 16 bits from the upper part of the state, as the low bits of such a generator repeat
  // quickly. The range 0 to 65535 becomes -1 to 1.
  return static_cast<double>((state >> 33) & 0xFFFF) / 32767.5 - 1.0;
}

}  // namespace

ClipKind clip_kind(std::string_view name) {
  std::string n = lower(name);
  auto has = [&](const char* word) { return n.find(word) != std::string::npos; };
  // The first match wins, so the order is a rule: "engine_start" must meet "start" before
  // "engine", and "reverse_beep" must meet "reverse" before "beep". A name without a known word
  // becomes a Blip.
  if (has("click") || has("button")) return ClipKind::Click;
  if (has("door")) return has("close") ? ClipKind::DoorClose : ClipKind::DoorOpen;
  if (has("board")) return ClipKind::Boarding;
  if (has("air_brake")) return ClipKind::AirBrake;
  if (has("squeal")) return ClipKind::Squeal;
  if (has("reverse")) return ClipKind::ReverseBeep;
  if (has("low_time")) return ClipKind::LowTime;
  if (has("horn")) return ClipKind::Horn;
  if (has("beep")) return ClipKind::Beep;
  if (has("start")) return ClipKind::EngineStart;
  if (has("engine") || has("loop")) return ClipKind::EngineLoop;
  if (has("crash") || has("hit")) return ClipKind::Crash;
  if (has("indicator") || has("tick")) return ClipKind::Tick;
  return ClipKind::Blip;
}

std::vector<std::int16_t> synthesize_clip(ClipKind kind) {
  switch (kind) {
    case ClipKind::Click:
      return render(0.04, 0.6f, [](double t) { return std::sin(two_pi * 1800 * t) * std::exp(-t * 120); });
    case ClipKind::Horn:
      return render(0.6, 0.35f, [](double t) {
        // Fades in over 25 ms and out over the last 33 ms, as a tone cut at full level would
        // click.
        double env = std::min(1.0, t * 40) * std::min(1.0, (0.6 - t) * 30);
        return env * (square(311 * t) + square(392 * t)) * 0.5;
      });
    case ClipKind::Beep:
      return render(0.15, 0.4f, [](double t) { return std::sin(two_pi * 880 * t) * std::min(1.0, (0.15 - t) * 60); });
    case ClipKind::EngineStart:
      return render(0.9, 0.45f, [](double t) {
        // The phase is f times t, so the pitch heard climbs twice as fast as f: wobble aside, it
        // is 30 + 80t, about 102 Hz at the end.
        double f = 30 + 40 * t + 8 * std::sin(two_pi * 7 * t);
        return saw(f * t) * std::min(1.0, t * 8) * (1.0 - 0.4 * t);
      });
    case ClipKind::EngineLoop: {
      // 0.5 s of a 40 Hz rumble with a 120 Hz overtone: 20 and 60 whole periods.
      return render(0.5, 0.4f, [](double t) { return 0.7 * saw(40 * t) + 0.3 * std::sin(two_pi * 120 * t); });
    }
    case ClipKind::Crash: {
      std::size_t state = 7;
      return render(0.5, 0.7f, [&](double t) { return noise(state) * std::exp(-t * 9); });
    }
    case ClipKind::Tick:
      return render(0.03, 0.5f, [](double t) { return square(2400 * t) * std::exp(-t * 150); });
    case ClipKind::DoorOpen:
    case ClipKind::DoorClose: {
      // A pneumatic hiss, falling as the door swings, and a soft thud as it comes to rest.
      const double thud_at = kind == ClipKind::DoorOpen ? 0.55 : 0.45;
      std::size_t state = kind == ClipKind::DoorOpen ? 11 : 13;
      double low = 0.0;
      return render(0.7, 0.5f, [&, thud_at](double t) {
        // Moves 35% of the way to each new noise value, which dulls the hiss. Both low and state
        // live outside the lambda, so they last from sample to sample.
        low += (noise(state) - low) * 0.35;  // softened noise
        double hiss = low * std::exp(-t * 4) * std::min(1.0, t * 60);
        double dt = t - thud_at;
        double thud = dt > 0 ? std::sin(two_pi * 70 * dt) * std::exp(-dt * 30) : 0.0;
        return 0.7 * hiss + 0.8 * thud;
      });
    }
    case ClipKind::Boarding:
      // A two-note chime.
      return render(0.6, 0.35f, [](double t) {
        double f = t < 0.25 ? 660 : 880;
        // Restarts the fade for the second note. The sine still runs on t: at 0.25 s both pitches
        // have completed whole periods (165 and 220), so the change falls on a zero crossing.
        double local = t < 0.25 ? t : t - 0.25;
        return std::sin(two_pi * f * t) * std::exp(-local * 6) * std::min(1.0, local * 200);
      });
    case ClipKind::AirBrake: {
      // The brakes' air let out: a sharp burst of noise that dies away.
      std::size_t state = 17;
      double prev = 0.0;
      return render(0.8, 0.55f, [&](double t) {
        double n = noise(state);
        // The difference can reach 2 in size, but 0.6 and the gain of 0.55 bring that down to
        // 0.66, below clipping.
        double high = n - prev;  // leaning to the high, hissing end
        prev = n;
        return 0.6 * high * std::exp(-t * 3.5) * std::min(1.0, t * 80);
      });
    }
    case ClipKind::Squeal:
      // 0.5 s loop: 1,100 Hz with an 8 Hz waver (550 and 4 whole periods).
      return render(0.5, 0.3f, [](double t) {
        // The inner sine swings the pitch by 3 x 8 = 24 Hz either way, from 1,076 to 1,124.
        return std::sin(two_pi * 1100 * t + 3.0 * std::sin(two_pi * 8 * t)) * 0.8 + 0.2 * square(2200 * t);
      });
    case ClipKind::ReverseBeep:
      return render(0.35, 0.4f, [](double t) { return square(1000 * t) * 0.6 * std::min(1.0, (0.35 - t) * 80); });
    case ClipKind::LowTime:
      // The clock running out: two short high pips, sharper than a gate's beep.
      return render(0.3, 0.45f, [](double t) {
        const double local = t < 0.15 ? t : t - 0.15;
        // Each pip lasts 70 ms, with a 2.5 ms rise and a 5 ms fall; the rest of its 150 ms slot is
        // silent.
        const double on = local < 0.07 ? std::min(1.0, (0.07 - local) * 200) * std::min(1.0, local * 400) : 0.0;
        return on * (0.7 * std::sin(two_pi * 1320 * t) + 0.3 * square(1320 * t));
      });
    case ClipKind::Blip:
      break;
  }
  // Sits after the switch, so a kind value outside the listed cases also gets this sound.
  return render(0.1, 0.3f, [](double t) { return std::sin(two_pi * 660 * t) * std::exp(-t * 30); });
}

}  // namespace bl
