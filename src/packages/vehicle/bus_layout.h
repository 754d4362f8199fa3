#pragma once
// The city bus's build: about 12 m long and 12 t, its origin on the ground under the middle of
// the body, so a bus put at a ground-level point stands on its wheels at rest.
#include <vector>

#include "platform/physics.h"

namespace bl::vehicle {

inline constexpr float bus_width = 2.5f;
inline constexpr float bus_body_height = 2.7f;
inline constexpr float bus_floor = 0.6f;  // the body's underside above the ground
inline const Vec3 bus_center_of_mass{0.0f, 1.0f, 0.0f};

// Axles 2.4 m behind the front and 3.0 m ahead of the back: 6.6 m apart on a 12 m bus, a
// turning circle of about 20 m.
std::vector<WheelMount> bus_wheels(float length);
VehicleTuning bus_tuning();

}  // namespace bl::vehicle
