/*
 * Covers a scene change with a black screen. When an object tagged "move" enters the trigger, the
 * screen goes dark and the minimap is hidden; 1.8 seconds later, two delayed operations switch the
 * mission's children, release the bus and bring the display back. The operations fetch the game
 * manager again, as it may be gone by then.
 */
#include "world/colliders.h"

#include "driving/bus_control.h"
#include "driving/game_manager.h"
#include "platform/physics.h"

namespace bl {

// invoke() names these operations by string, so the names must match.
BL_REFLECT(Colliders) { b.op("On_Objects", &Colliders::On_Objects).op("off", &Colliders::off); }

namespace {
void set_child(GameObject* o, std::size_t i, bool visible) {
  if (GameObject* c = o ? o->child(i) : nullptr) c->set_active(visible);
}
}  // namespace

// No guard: every entry starts its own blackout.
void Colliders::on_trigger_enter(Collider& other) {
  if (!other.object().has_tag("move")) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (gm->black_screen) gm->black_screen->show();
  gm->HideMiniMap();
  bus_play(gm->player, "boarding", 0.8f);
  gm->pickup = false;
  invoke("On_Objects", 1.8);
  invoke("off", 1.8);
}

void Colliders::On_Objects() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  set_child(gm->player, 2, false);
  bus_play(gm->player, "door_close");
  // With the tank run dry meanwhile, the refuel panel's button hands the bus back instead.
  gm->release_bus();
  gm->messages = true;
  for (std::size_t i : {1u, 0u, 2u, 3u}) set_child(gm->current_mission, i, false);
  set_child(gm->current_mission, 4, true);
}

void Colliders::off() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // The driving display stays hidden while something still holds the bus.
  if (gm->game_play && !gm->bus_held()) gm->game_play->show();
  if (gm->black_screen) gm->black_screen->hide();
  gm->ShowMiniMap();
}

}  // namespace bl
