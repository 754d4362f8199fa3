/*
 * Passes the game's sound calls on to the installed backend, which is silent until another is set.
 * Sources hold their own volume, pitch and playing state and tell the backend when these change;
 * one-shots go through the system, which records each before handing it on.
 */
#include "engine/audio_system.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/engine.h"

namespace bl {

AudioSystem::AudioSystem(const Clock& clock)
    : clock_(clock), backend_(std::make_unique<SilentAudioBackend>()) {}

// An unknown name makes a new clip instead of failing. Each clip has its own allocation, so the
// returned reference stays good as the map grows.
ClipRef AudioSystem::clip(std::string_view name) {
  auto it = clips_.find(name);
  if (it == clips_.end())
    it = clips_.emplace(std::string(name), std::make_unique<AudioClip>(AudioClip{std::string(name)})).first;
  return it->second.get();
}

void AudioSystem::set_master_volume(float v) {
  master_ = std::clamp(v, 0.0f, 1.0f);
  // The backend knows one master volume, the product: 0.5 from the game and 0.5 from the player
  // arrive as 0.25.
  backend_->set_master_volume(master_ * player_);
}

void AudioSystem::set_player_volume(float v) {
  player_ = std::clamp(v, 0.0f, 1.0f);
  backend_->set_master_volume(master_ * player_);
}

void AudioSystem::record_play(const AudioSource& source, const AudioClip& c, float volume_scale) {
  plays_.push_back(OneShotPlay{c.name, volume_scale, clock_.unscaled_time()});
  backend_->play_one_shot(source, c, source.volume() * volume_scale);
}

void AudioSystem::set_backend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  // A new backend has not heard the volumes set earlier.
  backend_->set_master_volume(master_ * player_);
}

// ---- AudioSource ----

AudioSource::~AudioSource() {
  if (playing_) engine().audio().backend().remove_source(*this);
}

void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (playing_) engine().audio().backend().update_source(*this);
}

void AudioSource::set_pitch(float p) {
  pitch_ = p;
  if (playing_) engine().audio().backend().update_source(*this);
}

void AudioSource::play() {
  if (!clip || !active_and_enabled()) return;
  playing_ = true;
  engine().audio().backend().update_source(*this);
}

void AudioSource::stop() {
  if (!playing_) return;
  // Cleared before the call, so the backend sees a source that no longer plays.
  playing_ = false;
  engine().audio().backend().update_source(*this);
}

void AudioSource::play_one_shot(ClipRef c, float volume_scale) {
  // A source on a hidden object is silent, as a disabled player would be.
  if (!c || !active_and_enabled()) return;
  engine().audio().record_play(*this, *c, volume_scale);
}

void AudioSource::awake() {
  if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }

BL_REFLECT(AudioSource) {
  b.property("volume", &AudioSource::volume).field("loop", &AudioSource::loop).property("playing", &AudioSource::playing);
}

}  // namespace bl
