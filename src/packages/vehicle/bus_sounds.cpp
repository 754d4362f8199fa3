/*
 * Turns the state of the bus into sounds on every update: an air brake hiss on stopping, indicator
 * ticks, a reversing beep and a tyre squeal. The short sounds share one source as one-shots, while
 * the looping squeal has its own child object, so its volume and stopping leave the others alone.
 */
#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/vehicle.h"

namespace bl {

BL_REFLECT(BusSounds) {
  b.field("tick_period", &BusSounds::tick_period)
      .field("beep_period", &BusSounds::beep_period)
      .field("squeal_slip", &BusSounds::squeal_slip);
}

void BusSounds::awake() {
  Audio& audio = engine().audio();
  if (!air_brake) air_brake = audio.clip("air_brake");
  if (!tick) tick = audio.clip("indicator_tick");
  if (!reverse_beep) reverse_beep = audio.clip("reverse_beeper");
  if (!squeal) squeal = audio.clip("tyre_squeal");
  one_shots_ = object().get_component<AudioSource>();
  if (!one_shots_) one_shots_ = &object().add_component<AudioSource>();
  GameObject& tyres = object().scene().create("TyreSqueal", &object());
  squeal_source_ = &tyres.add_component<AudioSource>();
  squeal_source_->clip = squeal;
  squeal_source_->loop = true;
}

// Plays `clip` at once when `on` becomes true and every `period` seconds while it stays true.
void BusSounds::repeat_while(bool on, float& due_in, float period, float dt, ClipRef clip, float volume) {
  if (!on) {
    // Zero makes the next switch-on sound in its first frame.
    due_in = 0.0f;
    return;
  }
  due_in -= dt;
  if (due_in <= 0.0f) {
    one_shots_->play_one_shot(clip, volume);
    // Adding the period, not setting it, keeps the rhythm when a frame runs late. With a period of
    // 0.4, a timer at -0.02 becomes 0.38. One call plays at most one sound.
    due_in += period;
  }
}

void BusSounds::update() {
  VehicleController* v = vehicle_.of(&object());
  if (!v || !one_shots_) return;
  const float dt = engine().clock().delta_time();
  const float kmh = v->speed_kmh();

  // The brakes let their air out once the bus comes to a stand.
  if (kmh > 8.0f) rolling_ = true;
  // The two limits keep a bus creeping around standstill from hissing again: it must first pass 8
  // km/h.
  if (rolling_ && kmh < 0.5f) {
    rolling_ = false;
    one_shots_->play_one_shot(air_brake, 0.8f);
  }

  repeat_while(v->indicators != IndicatorState::Off, tick_in_, tick_period, dt, tick, 0.6f);
  repeat_while(v->forward_speed_kmh() < -0.5f, beep_in_, beep_period, dt, reverse_beep, 0.5f);

  // The tyres squeal when the bus slides sideways faster than `squeal_slip`.
  float slip = 0.0f;
  if (auto* rb = object().get_component<Rigidbody>(); rb && kmh > 15.0f)
    slip = std::abs(glm::dot(rb->velocity(), right_of(object().rotation())));
  if (squeal_source_) {
    // Silent up to squeal_slip and at full volume 3 m/s above it, so 1.5 m/s above gives 0.5.
    const float loud = std::clamp((slip - squeal_slip) / 3.0f, 0.0f, 1.0f);
    if (loud > 0.0f) {
      if (std::abs(squeal_source_->volume() - loud) > 0.05f) squeal_source_->set_volume(loud);
      if (!squeal_source_->playing()) squeal_source_->play();
    } else if (squeal_source_->playing()) {
      squeal_source_->stop();
    }
  }
}

}  // namespace bl
