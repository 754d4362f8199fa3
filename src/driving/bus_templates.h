#pragma once
// The seven buses of the garage, as templates indexed by "PlayerNo". Each bus carries its
// vehicle controller and rigid body; its children are, in this order: 0 and 1 the points the
// boarding passengers walk to, 2 an object shown while passengers board, 3 where the passengers
// of the finish appear, then the vehicle package's "Player_collider" (tagged so). The root is
// tagged "Player" and carries the body collider.
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace bl {

inline constexpr int bus_count = 7;

// What every view of a bus shares, the garage's and the drive's: its model, its paint and the
// box its model fills (width with the mirrors, height, length), in metres.
struct BusAppearance {
  std::string model;
  Color color;
  Vec3 size;
};
// Bus `bus` (0..bus_count-1; others are clamped into that range).
BusAppearance bus_appearance(int bus);

// The templates, built once and kept for the program's life.
const std::vector<Template>& bus_templates();

// Passengers leaving the bus at the finish (one template serves every level).
const Template& finish_walk_template();

}  // namespace bl
