#include <AL/al.h>

#include "app/desktop/openal_backend.h"
#include "desktop/desktop_fixture.h"
#include "engine/audio_system.h"
#include "platform/ad_network.h"
#include "platform/audio.h"
#include "platform/object.h"

namespace bl::test {
namespace {

// OpenAL Soft's silent output stands in for a sound card: the sources are real.
TEST_F(DesktopTest, SourcesPlayWithTheirVolumeAndPitchAndTheMasterVolumeIsTheListenersGain) {
  AudioSource* engine = nullptr;
  start([&](Scene& s) {
    GameObject& bus = s.create("Bus");
    engine = &bus.add_component<AudioSource>();
    engine->loop = true;
  });
  auto* backend = dynamic_cast<OpenAlBackend*>(&app().audio().backend());
  ASSERT_NE(backend, nullptr) << "the desktop installs OpenAL";

  engine->clip = app().audio().clip("engine_sound");
  engine->set_volume(0.5f);
  engine->set_pitch(1.5f);
  engine->play();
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

  engine->set_pitch(0.8f);
  alGetSourcef(source, AL_PITCH, &pitch);
  EXPECT_FLOAT_EQ(pitch, 0.8f);

  app().audio().set_master_volume(0.25f);
  float listener = 0;
  alGetListenerf(AL_GAIN, &listener);
  EXPECT_FLOAT_EQ(listener, 0.25f);

  // A full-screen advert pauses the app and its sound; closing it resumes both.
  auto advert = app().ads().create_interstitial(std::string(ad_test_ids::interstitial));
  advert->load_ad(AdRequest());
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
  EXPECT_EQ(backend->source_of(*engine), 0u);
  engine->play_one_shot(app().audio().clip("horn"), 0.7f);  // a pool voice, no error
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

}  // namespace
}  // namespace bl::test
