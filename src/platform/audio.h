#pragma once
// Sound: clips by name, sources with volume and pitch, one-shot plays at a volume scale and the
// master volume. Headless, the backend records the plays.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace bl {

struct AudioClip {
  std::string name;
};
using ClipRef = const AudioClip*;

class AudioSource;

struct OneShotPlay {
  std::string clip;
  float volume_scale = 1.0f;
  double time = 0.0;  // unscaled app time of the play
};

// What actually makes sound; the headless one does nothing.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play_one_shot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
  virtual void set_master_volume(float volume) = 0;
  // A looping source started, stopped or changed volume or pitch.
  virtual void update_source(const AudioSource& source) = 0;
  virtual void remove_source(const AudioSource& source) = 0;
  virtual void set_paused(bool paused) = 0;
  // Where the sound is heard from (the main camera), once a frame; spatial sources follow
  // their objects from here. A backend without positions ignores it.
  virtual void set_listener(Vec3 position, Quat rotation) {}
};

class Audio {
 public:
  virtual ~Audio() = default;
  virtual ClipRef clip(std::string_view name) = 0;  // the clip of that name (made on first use)
  virtual float master_volume() const = 0;
  virtual void set_master_volume(float v) = 0;
  virtual const std::vector<OneShotPlay>& plays() const = 0;

 private:
  // Sources play through the backend; the game plays sounds through its sources.
  friend class AudioSource;
  virtual void record_play(const AudioSource& source, const AudioClip& clip, float volume_scale) = 0;
  virtual AudioBackend& backend() = 0;
};

class AudioSource : public Component {
  BL_COMPONENT(AudioSource)
 public:
  ~AudioSource() override;
  float volume() const { return volume_; }
  void set_volume(float v);
  float pitch() const { return pitch_; }
  void set_pitch(float p);
  ClipRef clip = nullptr;
  bool loop = false;
  bool play_on_awake = false;
  // Heard from where its object is, fainter with distance: full up to `min_distance`, fading
  // to silence at `max_distance`. Otherwise it plays at the listener.
  bool spatial = false;
  float min_distance = 8.0f;
  float max_distance = 150.0f;
  bool playing() const { return playing_; }
  void play();
  void stop();
  void play_one_shot(ClipRef c, float volume_scale = 1.0f);

  void awake() override;
  void on_disable() override;

 private:
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool playing_ = false;
};

}  // namespace bl
