/*
 * Sets up a car's looping engine sound and carries out the rarer steps that the inline hear()
 * hands over, a pitch change or a honk. awake() has to come first, as hear() does nothing until
 * source_ is set.
 */
#include "packages/traffic/car_sounds.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace bl::traffic {

BL_REFLECT(CarSounds) { b.field("horn_after", &CarSounds::horn_after).field("horn_reach", &CarSounds::horn_reach); }

void CarSounds::awake() {
  Audio& audio = engine().audio();
  horn_ = audio.clip("car_horn");
  source_ = &object().add_component<AudioSource>();
  source_->spatial = true;
  source_->min_distance = 6.0f;
  source_->max_distance = 90.0f;
  source_->clip = audio.clip("traffic_engine");
  source_->loop = true;
  source_->set_volume(0.45f);
  source_->play();
  pitch_ = source_->pitch();
}

void CarSounds::set_pitch(float pitch) {
  pitch_ = pitch;
  source_->set_pitch(pitch);
}

void CarSounds::honk_if_near() {
  VehicleController* bus = this->bus();
  if (!bus || glm::length(bus->object().position() - object().position()) > horn_reach) return;
  source_->play_one_shot(horn_, 0.8f);
  // Reached only after a honk: with the bus out of reach both timers are left alone, so a car
  // still standing tries again on the next hear().
  quiet_ = horn_pause;
  standing_ = 0.0f;
}

VehicleController* CarSounds::bus() {
  if (VehicleController* kept = bus_.get(); kept && kept->active_and_enabled()) return kept;
  VehicleController* found = VehicleController::find(object().scene());
  bus_ = found;
  return found;
}

}  // namespace bl::traffic
