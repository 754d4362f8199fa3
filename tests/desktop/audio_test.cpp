/*
 * Checks the desktop's sound against OpenAL itself: the tests drive AudioSource components, then
 * read gain, pitch, state and position back from the library's sources. Opening the device is
 * asynchronous, so each test plays something and calls finish_opening() before it relies on
 * device(). source_of() leads from a component to its OpenAL source and gives 0 when there is
 * none. Two tests install a backend with an opener of their own, one to hold the opening back and
 * one to offer no device.
 */
#include <AL/al.h>

#include <future>

#include "app/desktop/audio_on_first_sound.h"
#include "desktop/desktop_fixture.h"
#include "engine/audio_system.h"
#include "platform/ad_network.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/object.h"

namespace bl::test {
namespace {

// OpenAL Soft's silent output stands in for a sound card: the sources are real.
TEST_F(DesktopTest, SourcesPlayWithTheirVolumeAndPitchAndTheMasterVolumeIsTheListenersGain) {
  AudioSource* engine = nullptr;
  start([&](Scene& s) {
    GameObject& bus = s.create("Bus");
    engine = &bus.add_component<AudioSource>();
    // Looping keeps the source playing however many frames the advert further down takes to load;
    // a clip that ran out would spoil the paused and playing checks.
    engine->loop = true;
  });
  // The pointer form of dynamic_cast gives null for another backend type, so a wrong installation
  // ends in the assertion and not in an exception.
  auto* audio = dynamic_cast<AudioOnFirstSound*>(&app().audio_system().backend());
  ASSERT_NE(audio, nullptr) << "the desktop installs OpenAL";
  EXPECT_EQ(audio->device(), nullptr) << "no sound asked for yet, no device";

  engine->clip = app().audio().clip("engine_sound");
  engine->set_volume(0.5f);
  engine->set_pitch(1.5f);
  engine->play();
  // Waits for the opening that play() set off; without it device() could still be null on the next
  // line.
  audio->finish_opening();
  OpenAlBackend* backend = audio->device();
  ASSERT_NE(backend, nullptr);
  ALuint source = backend->source_of(*engine);
  ASSERT_NE(source, 0u);
  float gain = 0, pitch = 0;
  ALint state = 0, looping = 0;
  alGetSourcef(source, AL_GAIN, &gain);
  alGetSourcef(source, AL_PITCH, &pitch);
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  alGetSourcei(source, AL_LOOPING, &looping);
  EXPECT_FLOAT_EQ(gain, 0.5f);
  EXPECT_FLOAT_EQ(pitch, 1.5f);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_EQ(looping, AL_TRUE);

  // Changed while the sound plays: the new pitch has to reach the same source without another
  // play().
  engine->set_pitch(0.8f);
  alGetSourcef(source, AL_PITCH, &pitch);
  EXPECT_FLOAT_EQ(pitch, 0.8f);

  // OpenAL multiplies the listener's gain with each source's own, so the engine at 0.5 is now
  // heard at 0.5 * 0.25 = 0.125.
  app().audio().set_master_volume(0.25f);
  float listener = 0;
  alGetListenerf(AL_GAIN, &listener);
  EXPECT_FLOAT_EQ(listener, 0.25f);

  // A full-screen advert pauses the app and its sound; closing it resumes both.
  auto advert = app().ads().create_interstitial(std::string(ad_test_ids::interstitial));
  advert->load_ad(AdRequest());
  // The network's loading delay is left as it is here, so the loop allows 200 frames, about 3.3 s
  // of game time.
  for (int i = 0; i < 200 && !advert->is_loaded(); ++i) frames(1);
  ASSERT_TRUE(advert->is_loaded());
  advert->show();
  frames(1);
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PAUSED);
  app().ads().close_shown(false);
  frames(1);
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);

  engine->stop();
  // Stopping parts the component from its OpenAL source, so the number kept in source no longer
  // stands for this engine.
  EXPECT_EQ(backend->source_of(*engine), 0u);
  engine->play_one_shot(app().audio().clip("horn"), 0.7f);  // a pool voice, no error
  // OpenAL keeps an error until it is asked for, so this can also catch one left by earlier calls
  // and not just by the one-shot.
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A traffic car's engine is heard from where the car is, through OpenAL's distance fall-off;
// the bus's own sounds stay at the listener.
TEST_F(DesktopTest, SpatialSourcesFollowTheirObjectsWithADistanceFallOff) {
  AudioSource* car_engine = nullptr;
  AudioSource* own = nullptr;
  start([&](Scene& s) {
    s.create("Main Camera").add_component<Camera>();
    GameObject& car = s.create("Car");
    car.set_position({10, 0, 20});
    car_engine = &car.add_component<AudioSource>();
    car_engine->spatial = true;
    car_engine->min_distance = 6.0f;
    car_engine->max_distance = 90.0f;
    car_engine->loop = true;
    own = &s.create("Bus").add_component<AudioSource>();
    own->loop = true;
  });
  auto* audio = dynamic_cast<AudioOnFirstSound*>(&app().audio_system().backend());
  ASSERT_NE(audio, nullptr);
  // Both sources get the same clip and the same calls, so what differs below comes from their
  // settings and objects.
  for (AudioSource* a : {car_engine, own}) {
    a->clip = app().audio().clip("traffic_engine");
    a->play();
  }
  audio->finish_opening();
  OpenAlBackend* backend = audio->device();
  ASSERT_NE(backend, nullptr);
  // Positions reach OpenAL as frames run, so one frame has to pass before they are read, here and
  // after the move below.
  frames(1);
  // From here on car and bus are OpenAL source numbers, not the scene's objects.
  const ALuint car = backend->source_of(*car_engine), bus = backend->source_of(*own);
  ASSERT_TRUE(car && bus);
  // -1 is neither AL_TRUE nor AL_FALSE, so a query that wrote nothing would fail the check.
  ALint relative = -1;
  float ref = 0, max = 0;
  ALint model = 0;
  alGetSourcei(car, AL_SOURCE_RELATIVE, &relative);
  alGetSourcef(car, AL_REFERENCE_DISTANCE, &ref);
  alGetSourcef(car, AL_MAX_DISTANCE, &max);
  alGetIntegerv(AL_DISTANCE_MODEL, &model);
  EXPECT_EQ(relative, AL_FALSE);
  EXPECT_FLOAT_EQ(ref, 6.0f);
  EXPECT_FLOAT_EQ(max, 90.0f);
  // With a rolloff factor of 1 this model lowers the gain in a straight line: full up to 6, half
  // at 48 and nothing from 90 on.
  EXPECT_EQ(model, AL_LINEAR_DISTANCE_CLAMPED) << "silent from the maximum distance on";
  auto position = [](ALuint source) {
    float x, y, z;
    alGetSource3f(source, AL_POSITION, &x, &y, &z);
    return Vec3(-x, y, z);  // back from OpenAL's mirrored x
  };
  EXPECT_NEAR(glm::distance(position(car), Vec3(10, 0, 20)), 0.0f, 1e-4f);
  car_engine->object().set_position({-5, 0, -30});
  frames(1);
  EXPECT_NEAR(glm::distance(position(car), Vec3(-5, 0, -30)), 0.0f, 1e-4f) << "it moves with the car";

  alGetSourcei(bus, AL_SOURCE_RELATIVE, &relative);
  EXPECT_EQ(relative, AL_TRUE);
  // For a relative source zero means at the listener. Negating x may give -0, which still compares
  // equal to 0.
  EXPECT_EQ(position(bus), Vec3(0));
}

// The device opens on a worker at the first sound; what the game asks for meanwhile is heard
// once it is open: the volume, a looping source (held through a pause) and a one-shot from
// where its source was when it was asked for. A source stopped meanwhile is not heard.
TEST_F(DesktopTest, WhatIsAskedForWhileTheDeviceOpensIsHandedOverToIt) {
  AudioSource *engine = nullptr, *horn = nullptr, *stopped = nullptr;
  start([&](Scene& s) {
    engine = &s.create("Bus").add_component<AudioSource>();
    engine->loop = true;
    GameObject& car = s.create("Car");
    car.set_position({4, 0, 9});
    horn = &car.add_component<AudioSource>();
    horn->spatial = true;
    stopped = &s.create("Other").add_component<AudioSource>();
  });
  // The opener blocks on this gate, which keeps the device unopened for as long as the test needs.
  // A shared_future can be copied into the lambda, a plain future cannot.
  std::promise<void> gate;
  std::shared_future<void> open_now = gate.get_future().share();
  auto gated = std::make_unique<AudioOnFirstSound>(app().log(), [open_now] {
    open_now.wait();
    return OpenAlBackend::open();
  });
  // Taken before the move below, which hands the backend to the audio system and leaves gated
  // empty.
  AudioOnFirstSound* audio = gated.get();
  app().audio_system().set_backend(std::move(gated));

  app().audio().set_master_volume(0.3f);
  engine->clip = stopped->clip = app().audio().clip("engine_sound");
  engine->play();
  stopped->play();
  stopped->stop();
  horn->play_one_shot(app().audio().clip("horn"), 0.6f);
  // The car moves after the one-shot was asked for, so a voice placed at the car's present
  // position would show up as (-20, 0, 0) and not (4, 0, 9).
  horn->object().set_position({-20, 0, 0});
  audio->set_paused(true);
  frames(2);
  EXPECT_EQ(audio->device(), nullptr) << "still opening";

  // Has to come before finish_opening(): the opener is still waiting for this value, so waiting
  // for the opener first would never end.
  gate.set_value();
  audio->finish_opening();
  OpenAlBackend* device = audio->device();
  ASSERT_NE(device, nullptr);
  float gain = 0;
  alGetListenerf(AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.3f);
  EXPECT_EQ(device->source_of(*stopped), 0u);
  const ALuint looping = device->source_of(*engine);
  ASSERT_NE(looping, 0u);
  ALint state = 0;
  alGetSourcei(looping, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PAUSED) << "held by the pause";
  audio->set_paused(false);
  alGetSourcei(looping, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);

  // The one-shot's voice: the device's one playing source that does not loop.
  int one_shots = 0;
  // The test has no handle on a one-shot's voice, so it tries the numbers 1 to 63 and lets
  // alIsSource drop those that name no source.
  for (ALuint s = 1; s < 64; ++s) {
    ALint loops = AL_TRUE;
    if (!alIsSource(s) || s == looping) continue;
    alGetSourcei(s, AL_LOOPING, &loops);
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    // Idle voices are valid sources too, so the state has to be checked as well as the looping
    // flag.
    if (loops || state != AL_PLAYING) continue;
    ++one_shots;
    float x, y, z;
    alGetSource3f(s, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(Vec3(-x, y, z), Vec3(4, 0, 9)) << "where the car was when it hooted";
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.6f);
  }
  EXPECT_EQ(one_shots, 1);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// No sound device: one log line when the first sound asks for it, and the game runs silent.
TEST_F(DesktopTest, WithoutASoundDeviceTheGameRunsSilentWithOneLogLine) {
  AudioSource* engine = nullptr;
  start([&](Scene& s) { engine = &s.create("Bus").add_component<AudioSource>(); });
  // An empty pointer is how an opener reports that there is no device.
  auto none = std::make_unique<AudioOnFirstSound>(app().log(), [] { return std::unique_ptr<OpenAlBackend>(); });
  AudioOnFirstSound* audio = none.get();
  app().audio_system().set_backend(std::move(none));
  engine->clip = app().audio().clip("engine_sound");
  engine->loop = true;
  engine->play();
  audio->finish_opening();
  EXPECT_EQ(audio->device(), nullptr);
  // Counted only after finish_opening(), when the message is already in the log; the one-shot and
  // the stop below must add nothing to it.
  const std::size_t lines = app().log().line_count();
  EXPECT_EQ(app().log().lines().back(), "Audio: no sound device, the game runs silent");
  engine->play_one_shot(app().audio().clip("horn"));
  engine->stop();
  frames(2);
  EXPECT_EQ(app().log().line_count(), lines) << "said once";
}

}  // namespace
}  // namespace bl::test
