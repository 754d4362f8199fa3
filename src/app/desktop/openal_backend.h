#pragma once
// Sound through OpenAL Soft: one-shot plays from a small pool of sources, one source for each
// looping game source, the master volume as the listener's gain. The desktop opens it at the
// game's first sound (see audio_on_first_sound.h).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace bl {

class OpenAlBackend final : public AudioBackend {
 public:
  // Where a sound is heard from, copied from its source when the sound was asked for.
  struct Placement {
    bool spatial = false;
    float min_distance = 0.0f;
    float max_distance = 0.0f;
    Vec3 position{0.0f};
  };
  // A one-shot play, whole without its source: it can be played after the source is gone.
  struct OneShot {
    const AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;
    Placement at;
  };
  static OneShot one_shot_of(const AudioSource& source, const AudioClip& clip, float volume);

  // Opens the default device; null when there is none.
  static std::unique_ptr<OpenAlBackend> open();
  ~OpenAlBackend() override;

  void play_one_shot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void play(const OneShot& shot);
  void set_master_volume(float volume) override;
  void update_source(const AudioSource& source) override;
  void remove_source(const AudioSource& source) override;
  void set_paused(bool paused) override;
  void set_listener(Vec3 position, Quat rotation) override;

  // The OpenAL source that plays a game source, 0 if none (for tests and debugging).
  unsigned source_of(const AudioSource& source) const;

 private:
  struct Voice {
    unsigned name = 0;
    bool started = false;  // play was called since the game source started
  };
  OpenAlBackend(ALCdevice_struct* device, ALCcontext_struct* context);
  unsigned free_voice();
  unsigned buffer(const std::string& clip);

  ALCdevice_struct* device_;
  ALCcontext_struct* context_;
  std::vector<unsigned> voices_;
  std::size_t next_ = 0;
  std::map<const AudioSource*, Voice> sources_;
  std::map<std::string, unsigned> buffers_;
  std::vector<unsigned> held_;
  bool paused_ = false;
};

}  // namespace bl
