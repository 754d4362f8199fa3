#pragma once
// The engine's audio: clips by name, the master volume and the record of one-shot plays that
// tests and scripts read. The backend makes the sound (none when headless).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace bl {

class Clock;

// Makes no sound: headless runs, tests and machines without a sound device.
class SilentAudioBackend final : public AudioBackend {
 public:
  void play_one_shot(const AudioSource&, const AudioClip&, float) override {}
  void set_master_volume(float) override {}
  void update_source(const AudioSource&) override {}
  void remove_source(const AudioSource&) override {}
  void set_paused(bool) override {}
};

class AudioSystem final : public Audio {
 public:
  explicit AudioSystem(const Clock& clock);
  ClipRef clip(std::string_view name) override;
  float master_volume() const override { return master_; }
  void set_master_volume(float v) override;
  const std::vector<OneShotPlay>& plays() const override { return plays_; }
  void record_play(const AudioSource& source, const AudioClip& clip, float volume_scale) override;
  AudioBackend& backend() override { return *backend_; }
  void set_backend(std::unique_ptr<AudioBackend> backend);
  // The player's volume, on top of the game's own master volume (its sound switch).
  void set_player_volume(float v);
  float player_volume() const { return player_; }

 private:
  const Clock& clock_;
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  std::vector<OneShotPlay> plays_;
  std::unique_ptr<AudioBackend> backend_;
  float master_ = 1.0f;
  float player_ = 1.0f;
};

}  // namespace bl
