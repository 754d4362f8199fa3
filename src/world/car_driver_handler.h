#pragma once
// The driver figure in the bus: its hands and feet pinned to target points through the
// animation's inverse kinematics, and the object carrying the hands turned with the steering up
// to a limit, easing back to rest when the steering is released.
#include "platform/animator.h"
#include "platform/object.h"

namespace bl {

class VehicleController;

class CarDriverHandler : public Component {
  BL_COMPONENT(CarDriverHandler)
 public:
  // The four limb targets, each possibly empty.
  struct IKPointsClass {
    ObjectRef RightHand;
    ObjectRef LeftHand;
    ObjectRef RightFoot;
    ObjectRef LeftFoot;
  };

  float Sensitivity = 5.0f;
  // How far `hands` may turn from rest, on the z component of its local rotation.
  float HandleTurnLimit = 0.2f;
  IKPointsClass IKPoints;
  bool IkActive = false;
  Animator* animator = nullptr;
  ObjectRef hands;
  Quat startHandsRot = identity_rotation();
  float rotateAmount = 0.0f;  // degrees turned in the latest steering frame

  void awake() override;
  void update() override;
  // The animation's IK pass of the frame.
  void late_update() override;
  void FncResetHandsRot();
  VehicleController* vehicle() const { return vehicle_; }

 private:
  VehicleController* vehicle_ = nullptr;
};

// Normalised linear blend from `from` toward `to` (the shorter way round), t in 0..1.
Quat nlerp(Quat from, Quat to, float t);

}  // namespace bl
