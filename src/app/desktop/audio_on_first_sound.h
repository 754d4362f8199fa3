#pragma once
// The desktop's sound device, opened at the game's first sound: OpenAL Soft makes 256 voices
// (about 8 MiB) with its context whatever the game asks for, and a player who sits at the menu
// hears nothing. The device opens on a worker, so the frame that asks does not wait for it;
// what the game asks for meanwhile (volume, pause, listener, looping sources, one-shot plays)
// is held and handed over as soon as the device is open. No device: the game runs silent.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/openal_backend.h"

namespace bl {

class Log;

class AudioOnFirstSound final : public AudioBackend {
 public:
  using Opener = std::function<std::unique_ptr<OpenAlBackend>()>;
  explicit AudioOnFirstSound(Log& log, Opener open = &OpenAlBackend::open);
  ~AudioOnFirstSound() override;

  void play_one_shot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void set_master_volume(float volume) override;
  void update_source(const AudioSource& source) override;
  void remove_source(const AudioSource& source) override;
  void set_paused(bool paused) override;
  void set_listener(Vec3 position, Quat rotation) override;

  // The open device; null before the first sound, while it opens and when there is none.
  OpenAlBackend* device() { return poll(); }
  // Waits until the device asked for has opened or failed to (tests and shutdown).
  void finish_opening();

 private:
  OpenAlBackend* poll();
  void start_opening();
  void hand_over();

  Log& log_;
  Opener open_;
  enum class State { closed, opening, open, silent } state_ = State::closed;
  std::future<std::unique_ptr<OpenAlBackend>> opening_;
  std::unique_ptr<OpenAlBackend> device_;
  // Held until the device is open.
  float volume_ = 1.0f;
  bool paused_ = false;
  std::optional<std::pair<Vec3, Quat>> listener_;
  std::vector<const AudioSource*> sources_;  // playing at their last update
  std::vector<OpenAlBackend::OneShot> one_shots_;
};

// The desktop's audio: OpenAL opened at the first sound (one log line when there is no device).
std::unique_ptr<AudioBackend> make_desktop_audio_backend(Log& log);

}  // namespace bl
