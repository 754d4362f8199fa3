#include "driving/bus_stops.h"

#include "driving/bus_control.h"
#include "driving/game_manager.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace bl {

BL_REFLECT(BusStops) {
  b.op("Win", &BusStops::Win).op("Fails", &BusStops::Fails).op("Demages", &BusStops::Demages).op("OffPark", &BusStops::OffPark);
}

namespace {
constexpr float finish_roll_kmh = 10.0f;

void show_child(GameObject* o, std::size_t i, bool visible) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->set_active(visible);
}
}  // namespace

void BusStops::awake() {
  vehicle_ = object().get_component<VehicleController>();
  if (!vehicle_) return;
  vehicle_->on_zone_enter.push_back([this](Collider& z) { zone_entered(z); });
  vehicle_->on_zone_exit.push_back([this](Collider& z) { zone_left(z); });
  vehicle_->on_zone_stay.push_back([this](Collider& z) { zone_stayed(z); });
  vehicle_->on_crash.push_back([this](const Collision& c) { crashed(c); });
}

void BusStops::zone_entered(Collider& zone) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !zone.object().has_tag("park")) return;
  show(gm->park_here);
  invoke("OffPark", 3.0);
}

void BusStops::zone_left(Collider& zone) {
  GameManager* gm = GameManager::instance.get();
  if (gm && zone.object().has_tag("park")) hide(gm->park_here);
}

void BusStops::zone_stayed(Collider& zone) {
  const float kmh = vehicle_ ? vehicle_->speed_kmh() : 0.0f;
  // A stop and the finish count only when the whole bus stands, not when its speed along the
  // heading happens to read 0 (sliding sideways, rocking on its springs, turning on the spot).
  const bool stands = !vehicle_ || vehicle_->standing();
  if (zone.object().has_tag("park")) {
    GameManager* gm = GameManager::instance.get();
    if (gm && stands && !gm->pickup) stop_at(object());
  } else if (zone.object().has_tag("finish")) {
    finish_at(object(), kmh, stands);
  }
}

// The bus stands at a stop: the HUD goes, the camera holds and the passengers walk to the bus
// (the boarding zone on child 2 ends the stop when they reach it).
void BusStops::stop_at(GameObject& bus) {
  GameManager& gm = *GameManager::instance.get();
  hide(gm.game_play);
  hide(gm.park_here);
  bus_kill_engine(&bus);
  bus_play(&bus, "door_open");
  show_child(&bus, 2, true);
  hold_follow_camera(gm.main_camera, true);
  show_child(gm.current_mission, 0, true);
  show_child(gm.current_mission, 5, false);
  show_child(gm.current_mission, 1, false);
  show_child(gm.current_mission, 2, false);
}

// Below 10 km/h the finish cuts the engine so the bus rolls to a halt in it; standing, the
// passengers get off and the level is won 3 s later, once per drive.
void BusStops::finish_at(GameObject& bus, float kmh, bool stands) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (!stands && kmh < finish_roll_kmh) bus_kill_engine(&bus);
  if (stands && !gm->final_reached) {
    const int index = gm->current_parking - 1;
    GameObject* door = bus.child(3);
    if (index >= 0 && index < static_cast<int>(gm->finish_walk.size()) && gm->finish_walk[static_cast<std::size_t>(index)] && door)
      gm->walking_people = &bus.scene().instantiate(*gm->finish_walk[static_cast<std::size_t>(index)], door->position(),
                                                    door->rotation());
    hide(gm->game_play);
    gm->HideMiniMap();
    invoke("Win", 3.0);
    gm->final_reached = true;
  }
}

void BusStops::crashed(const Collision& c) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !c.other || !c.other->has_tag("hits")) return;
  show(gm->demage_bar);
  Image* bar = gm->demage_bar_image;
  if (bar) {
    bar->set_fill(bar->fill() + damage_per_hit);
    if (bar->fill() == 1.0f) {
      bus_kill_engine(&object());
      bus_set_drag(&object(), 10.0f);
      gm->HideMiniMap();
      hide(gm->game_play);
      gm->stopTimer();
      gm->fail_reason = "The bus is wrecked.";
      invoke("Fails", 2.0);
    }
  }
  invoke("Demages", 3.0);
}

void BusStops::Win() {
  if (GameManager* gm = GameManager::instance.get()) {
    gm->OnLevelCompleteParkings();
    gm->CallComplete();
  }
}

void BusStops::Fails() {
  if (GameManager* gm = GameManager::instance.get()) gm->CallFail();
}

void BusStops::Demages() {
  if (GameManager* gm = GameManager::instance.get()) hide(gm->demage_bar);
}

void BusStops::OffPark() {
  if (GameManager* gm = GameManager::instance.get()) hide(gm->park_here);
}

}  // namespace bl
