#pragma once
// The game's own reactions on the bus's vehicle controller: standing still at a stop ("park")
// lets the passengers board, standing still at the finish ("finish") lets them off and wins the
// level, and hitting obstacles ("hits") fills the damage bar until the bus is wrecked.
#include "platform/object.h"

namespace bl {

class Collider;
struct Collision;
class VehicleController;

class BusStops : public Component {
  BL_COMPONENT(BusStops)
 public:
  // What one damaging hit adds to the damage bar: the 120th hit from empty wrecks the bus.
  static constexpr float damage_per_hit = 0.0084f;

  void awake() override;
  void Win();
  void Fails();
  void Demages();
  void OffPark();

  void zone_entered(Collider& zone);
  void zone_left(Collider& zone);
  void zone_stayed(Collider& zone);
  void crashed(const Collision& c);

 private:
  void stop_at(GameObject& bus);
  void finish_at(GameObject& bus, float kmh, bool stands);
  VehicleController* vehicle_ = nullptr;
};

// Adds the mission parts to a bus template's root (after its indexed children and controller):
// the stop reactions, the boarding zone on child 2 and the driver figure.
void add_bus_mission_parts(GameObject& bus);

}  // namespace bl
