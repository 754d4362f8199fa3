/*
 * Holds each wheel's inputs in arrays that outlive any one Bullet vehicle, hands them over in one
 * pass, and reads wheel contact and suspension back from it.
 */
#include "physics/raycast_vehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "physics/raycast.h"

namespace bl::physics {

// The inputs are sized from the member `wheels_`, since the parameter has been moved from; this
// relies on `wheels_` being declared before them.
VehicleLink::VehicleLink(Rigidbody& body, std::vector<WheelMount> wheels, VehicleTuning tuning)
    : body_(&body), wheels_(std::move(wheels)), tuning_(tuning),
      engine_(wheels_.size(), 0.0f), brake_(wheels_.size(), 0.0f), steer_(wheels_.size(), 0.0f) {}

VehicleLink::~VehicleLink() = default;

// Needs `vehicle_` built, with its wheels added in `wheels_` order.
void VehicleLink::apply_inputs() {
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    int w = static_cast<int>(i);
    vehicle_->applyEngineForce(engine_[i], w);
    vehicle_->setBrake(brake_[i], w);
    vehicle_->setSteeringValue(steer_[i], w);
  }
}

bool VehicleLink::wheel_on_ground(std::size_t wheel) const {
  return vehicle_ && vehicle_->getWheelInfo(static_cast<int>(wheel)).m_raycastInfo.m_isInContact;
}

float VehicleLink::suspension_force(std::size_t wheel) const {
  return vehicle_ ? vehicle_->getWheelInfo(static_cast<int>(wheel)).m_wheelsSuspensionForce : 0.0f;
}

// Zero also stands for no vehicle yet; built() tells the two apart.
float VehicleLink::suspension_length(std::size_t wheel) const {
  return vehicle_ ? vehicle_->getWheelInfo(static_cast<int>(wheel)).m_raycastInfo.m_suspensionLength : 0.0f;
}

}  // namespace bl::physics
