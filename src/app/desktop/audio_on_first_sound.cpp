/*
 * Stands in for the sound device until one is needed, then opens it on a worker thread. Calls
 * first poll for the device: with one open they go straight to it, otherwise what matters later is
 * held. The state goes from closed to opening and ends as open or silent; the handover runs on the
 * thread that polls, while the worker only runs the opener.
 */
#include "app/desktop/audio_on_first_sound.h"

#include <algorithm>
#include <chrono>

#include "platform/log.h"

namespace bl {
namespace {
// One-shots held while the device opens (a few milliseconds): more than the device's pool of
// voices could not be heard at once anyway, so the oldest give way.
constexpr std::size_t held_one_shots = 16;
}  // namespace

AudioOnFirstSound::AudioOnFirstSound(Log& log, Opener open) : log_(log), open_(std::move(open)) {}

// A device still opening is waited for and given the held sounds, so held source pointers must
// still be valid here.
AudioOnFirstSound::~AudioOnFirstSound() { finish_opening(); }

void AudioOnFirstSound::finish_opening() {
  if (state_ != State::opening) return;
  opening_.wait();
  hand_over();
}

OpenAlBackend* AudioOnFirstSound::poll() {
  // A wait of zero seconds only asks whether the worker is done, so polling does not stall a
  // frame.
  if (state_ == State::opening && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    hand_over();
  return device_.get();
}

void AudioOnFirstSound::start_opening() {
  // Makes for a single attempt: after a failure the state is silent, and later sounds do not try
  // again.
  if (state_ != State::closed) return;
  state_ = State::opening;
  opening_ = std::async(std::launch::async, open_);
}

void AudioOnFirstSound::hand_over() {
  device_ = opening_.get();
  state_ = device_ ? State::open : State::silent;
  if (!device_) {
    log_.line("Audio: no sound device, the game runs silent");
  } else {
    // Volume and listener go first, so the held sounds start with both already set.
    device_->set_master_volume(volume_);
    if (listener_) device_->set_listener(listener_->first, listener_->second);
    for (const AudioSource* source : sources_) device_->update_source(*source);
    for (const OpenAlBackend::OneShot& shot : one_shots_) device_->play(shot);
    // Paused last: what was asked for before a pause is held by it and heard on the resume.
    device_->set_paused(paused_);
  }
  listener_.reset();
  sources_ = {};
  one_shots_ = {};
}

void AudioOnFirstSound::play_one_shot(const AudioSource& source, const AudioClip& clip, float volume) {
  if (OpenAlBackend* device = poll()) return device->play_one_shot(source, clip, volume);
  if (state_ == State::silent) return;
  // Makes room before adding: a 17th held shot pushes out the first.
  if (one_shots_.size() == held_one_shots) one_shots_.erase(one_shots_.begin());
  one_shots_.push_back(OpenAlBackend::one_shot_of(source, clip, volume));
  start_opening();
}

void AudioOnFirstSound::set_master_volume(float volume) {
  volume_ = volume;
  if (OpenAlBackend* device = poll()) device->set_master_volume(volume);
}

void AudioOnFirstSound::update_source(const AudioSource& source) {
  if (OpenAlBackend* device = poll()) return device->update_source(source);
  if (state_ == State::silent) return;
  // Removing first keeps a source in the list at most once, and also drops one that has stopped or
  // lost its clip.
  std::erase(sources_, &source);
  if (!source.playing() || !source.clip) return;
  sources_.push_back(&source);
  start_opening();
}

void AudioOnFirstSound::remove_source(const AudioSource& source) {
  if (OpenAlBackend* device = poll()) return device->remove_source(source);
  // The list holds plain pointers that the handover dereferences, so a source must be removed
  // before it is destroyed.
  std::erase(sources_, &source);
}

void AudioOnFirstSound::set_paused(bool paused) {
  // Stored before polling, since the poll may itself run the handover, which reads this value.
  paused_ = paused;
  if (OpenAlBackend* device = poll()) device->set_paused(paused);
}

void AudioOnFirstSound::set_listener(Vec3 position, Quat rotation) {
  if (OpenAlBackend* device = poll()) return device->set_listener(position, rotation);
  if (state_ != State::silent) listener_.emplace(position, rotation);
}

std::unique_ptr<AudioBackend> make_desktop_audio_backend(Log& log) {
  return std::make_unique<AudioOnFirstSound>(log);
}

}  // namespace bl
