#pragma once
// The city bus's build: about 12 m long and 12 t, its origin on the ground under the middle of
// the body, so a bus put at a ground-level point stands on its wheels at rest.
#include <vector>

#include "physics/raycast_vehicle.h"

namespace bl::vehicle {

inline constexpr float bus_mass = 12000.0f;
inline const Vec3 bus_body_size{2.5f, 2.7f, 12.0f};
inline const Vec3 bus_body_center{0.0f, 1.95f, 0.5f};
inline const Vec3 bus_center_of_mass{0.0f, 1.0f, 0.3f};

std::vector<physics::WheelSpec> bus_wheels();
physics::VehicleTuning bus_tuning();

}  // namespace bl::vehicle
