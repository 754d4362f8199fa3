/*
 * Animates the driver in two steps of a frame: update() turns the hands object with the steering
 * or eases it back, and late_update() then pins the limbs to their targets, so they follow the
 * turned hands. awake() has to run first, as it records the rest rotation that the limit, the
 * easing and the reset all refer to.
 */
#include "world/car_driver_handler.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/vehicle.h"

namespace bl {

BL_REFLECT(CarDriverHandler) {
  b.field("Sensitivity", &CarDriverHandler::Sensitivity)
      .field("HandleTurnLimit", &CarDriverHandler::HandleTurnLimit)
      .field("IkActive", &CarDriverHandler::IkActive)
      .field("animator", &CarDriverHandler::animator)
      .field("hands", &CarDriverHandler::hands)
      .field("rotateAmount", &CarDriverHandler::rotateAmount)
      .op("FncResetHandsRot", &CarDriverHandler::FncResetHandsRot);
}

namespace {
constexpr float released = 0.2f;  // steering within this counts as let go
}

Quat nlerp(Quat from, Quat to, float t) {
  t = clamp01(t);
  // q and -q are the same rotation; flipping the sign makes the blend take the shorter way.
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(from * (1.0f - t) + to * t);
}

void CarDriverHandler::awake() {
  animator = object().get_component<Animator>();
  if (hands) startHandsRot = hands->local_rotation();
  vehicle_ = object().root().get_component<VehicleController>();
}

void CarDriverHandler::update() {
  if (!vehicle_ || !hands) return;
  const float s = vehicle_->steer_input();
  const float dt = engine().clock().delta_time();
  if (s > released || s < -released) {
    // The test comes before the turn, so the last turn may carry the hands a little past it.
    if (std::fabs(hands->local_rotation().z - startHandsRot.z) < HandleTurnLimit) {
      // Scaled by frame time and capped for frames of 0.1 s or longer. Full steering at
      // sensitivity 5 and 60 frames a second gives -10 * 0.167, about -1.7 degrees.
      rotateAmount = (-2.0f * s * Sensitivity) * std::min(1.0f, 10.0f * dt);
      hands->rotate_local({0, 0, 1}, rotateAmount);
    }
  } else {
    // Covers a share of the remaining way, so the return slows near rest. The cap prevents
    // overshooting on long frames.
    hands->set_local_rotation(nlerp(hands->local_rotation(), startHandsRot, std::min(1.0f, 5.0f * dt)));
  }
}

void CarDriverHandler::late_update() {
  if (!animator || !animator->enabled()) return;
  constexpr AvatarIKGoal order[] = {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot,
                                    AvatarIKGoal::LeftFoot};
  // The weights are written even when IK is off, because zero is what releases the limbs.
  const float weight = IkActive ? 1.0f : 0.0f;
  for (AvatarIKGoal g : order) {
    animator->set_ik_position_weight(g, weight);
    animator->set_ik_rotation_weight(g, weight);
  }
  if (!IkActive) return;
  // Must stay in the same sequence as `order`, since both are read with one index.
  GameObject* targets[] = {IKPoints.RightHand, IKPoints.LeftHand, IKPoints.RightFoot, IKPoints.LeftFoot};
  for (int i = 0; i < 4; ++i) {
    if (!targets[i]) continue;
    animator->set_ik_position(order[i], targets[i]->position());
    animator->set_ik_rotation(order[i], targets[i]->rotation());
  }
}

void CarDriverHandler::FncResetHandsRot() {
  if (hands) hands->set_local_rotation(startHandsRot);
}

}  // namespace bl
