#include "app/desktop/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>

#include "app/desktop/clip_synth.h"

namespace bl {
namespace {

constexpr int one_shot_voices = 16;

float safe_gain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 4.0f) : 0.0f; }
float safe_pitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.05f, 4.0f) : 1.0f; }

ALint state_of(ALuint s) {
  ALint state = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  // No effect sends: the game uses no reverb or other effect slots, and each of the context's
  // voices would carry mixing state for them (about 0.7 MiB in all).
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context));
}

OpenAlBackend::OpenAlBackend(ALCdevice* device, ALCcontext* context)
    : device_(device), context_(context) {
  voices_.resize(one_shot_voices);
  alGenSources(one_shot_voices, voices_.data());
  for (ALuint v : voices_) alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
  // Linear fall-off: a spatial source is silent from its maximum distance on, so fifty cars
  // across the city do not add up to a constant rumble.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
}

namespace {
// OpenAL's axes are right-handed: with our forward (+z) and up, its right is our left, so
// positions cross over mirrored in x.
void set_vec(ALuint source, ALenum what, Vec3 v) { alSource3f(source, what, -v.x, v.y, v.z); }

OpenAlBackend::Placement placement_of(const AudioSource& source) {
  if (!source.spatial) return {};
  return {true, source.min_distance, source.max_distance, source.object().position()};
}

// Where a source is heard from: at the listener, or at its object with a distance fall-off.
void place(ALuint voice, const OpenAlBackend::Placement& at) {
  if (!at.spatial) {
    alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice, AL_POSITION, 0, 0, 0);
    return;
  }
  alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(voice, AL_REFERENCE_DISTANCE, std::max(at.min_distance, 0.1f));
  alSourcef(voice, AL_MAX_DISTANCE, std::max(at.max_distance, at.min_distance + 0.1f));
  alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
  set_vec(voice, AL_POSITION, at.position);
}
}  // namespace

void OpenAlBackend::set_listener(Vec3 position, Quat rotation) {
  alListener3f(AL_POSITION, -position.x, position.y, position.z);
  const Vec3 f = forward_of(rotation), u = up_of(rotation);
  const ALfloat orientation[6] = {-f.x, f.y, f.z, -u.x, u.y, u.z};
  alListenerfv(AL_ORIENTATION, orientation);
  for (auto& [source, voice] : sources_)
    if (source->spatial) set_vec(voice.name, AL_POSITION, source->object().position());
}

OpenAlBackend::~OpenAlBackend() {
  for (auto& [src, voice] : sources_) alDeleteSources(1, &voice.name);
  alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

OpenAlBackend::OneShot OpenAlBackend::one_shot_of(const AudioSource& source, const AudioClip& clip, float volume) {
  return {&clip, volume, source.pitch(), placement_of(source)};
}

void OpenAlBackend::play_one_shot(const AudioSource& source, const AudioClip& clip, float volume) {
  play(one_shot_of(source, clip, volume));
}

void OpenAlBackend::play(const OneShot& shot) {
  ALuint voice = free_voice();
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer(shot.clip->name)));
  alSourcei(voice, AL_LOOPING, AL_FALSE);
  alSourcef(voice, AL_GAIN, safe_gain(shot.volume));
  alSourcef(voice, AL_PITCH, safe_pitch(shot.pitch));
  place(voice, shot.at);
  if (!paused_) alSourcePlay(voice);
}

void OpenAlBackend::set_master_volume(float volume) { alListenerf(AL_GAIN, safe_gain(volume)); }

void OpenAlBackend::update_source(const AudioSource& source) {
  auto it = sources_.find(&source);
  if (!source.playing() || !source.clip) {
    remove_source(source);
    return;
  }
  if (it == sources_.end()) {
    Voice v;
    alGenSources(1, &v.name);
    place(v.name, placement_of(source));
    it = sources_.emplace(&source, v).first;
  }
  Voice& v = it->second;
  ALuint wanted = buffer(source.clip->name);
  ALint current = 0;
  alGetSourcei(v.name, AL_BUFFER, &current);
  if (static_cast<ALuint>(current) != wanted) {
    alSourceStop(v.name);
    alSourcei(v.name, AL_BUFFER, static_cast<ALint>(wanted));
    v.started = false;
  }
  alSourcei(v.name, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  alSourcef(v.name, AL_GAIN, safe_gain(source.volume()));
  alSourcef(v.name, AL_PITCH, safe_pitch(source.pitch()));
  // A clip that is not looping plays once per start; a volume change later does not replay it.
  if (!v.started) {
    v.started = true;
    if (paused_) held_.push_back(v.name);
    else alSourcePlay(v.name);
  }
}

void OpenAlBackend::remove_source(const AudioSource& source) {
  auto it = sources_.find(&source);
  if (it == sources_.end()) return;
  alSourceStop(it->second.name);
  std::erase(held_, it->second.name);
  alDeleteSources(1, &it->second.name);
  sources_.erase(it);
}

void OpenAlBackend::set_paused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!paused) {
    for (ALuint s : held_) alSourcePlay(s);
    held_.clear();
    return;
  }
  auto hold = [&](ALuint s) {
    if (state_of(s) != AL_PLAYING) return;
    alSourcePause(s);
    held_.push_back(s);
  };
  for (ALuint v : voices_) hold(v);
  for (auto& [src, voice] : sources_) hold(voice.name);
}

unsigned OpenAlBackend::source_of(const AudioSource& source) const {
  auto it = sources_.find(&source);
  return it == sources_.end() ? 0 : it->second.name;
}

ALuint OpenAlBackend::free_voice() {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    std::size_t k = (next_ + i) % voices_.size();
    ALint state = state_of(voices_[k]);
    if (state != AL_PLAYING && state != AL_PAUSED) {
      next_ = (k + 1) % voices_.size();
      return voices_[k];
    }
  }
  // Every voice is busy: take the one started longest ago.
  ALuint v = voices_[next_];
  next_ = (next_ + 1) % voices_.size();
  return v;
}

ALuint OpenAlBackend::buffer(const std::string& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end()) return it->second;
  std::vector<std::int16_t> samples = synthesize_clip(clip_kind(clip));
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip_sample_rate);
  buffers_.emplace(clip, b);
  return b;
}

}  // namespace bl
