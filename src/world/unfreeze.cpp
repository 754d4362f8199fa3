/*
 * Keeps a physics prop frozen until something tagged "Player" hits it, and puts a prop that was
 * hit back at its spawn pose when it is next enabled. HasTriggered is the state the callbacks
 * branch on: while it is false, visibility switches the body's collisions and dynamics; once true,
 * visibility changes only interpolation. awake() has to come first, as it finds the components and
 * records the spawn pose. The manager keeps a list of props and passes hide and show calls on to
 * them.
 */
#include "world/unfreeze.h"

namespace bl {

BL_REFLECT(UnfreezeOnCollision) {
  b.field("SelfRigidbody", &UnfreezeOnCollision::SelfRigidbody)
      .field("SelfRenderer", &UnfreezeOnCollision::SelfRenderer)
      .field("SelfCollider", &UnfreezeOnCollision::SelfCollider)
      .field("HasTriggered", &UnfreezeOnCollision::HasTriggered)
      .op("ResetObj", &UnfreezeOnCollision::ResetObj)
      .op("Hide", &UnfreezeOnCollision::Hide)
      .op("Show", &UnfreezeOnCollision::Show);
}

BL_REFLECT(UnfreezeManager) {
  b.field("UnfreezeRigidbodies", &UnfreezeManager::UnfreezeRigidbodies)
      .op("PopulateList", &UnfreezeManager::PopulateList)
      .op("HideAllPhysicalObjects", &UnfreezeManager::HideAllPhysicalObjects)
      .op("ShowAllPhysicalObjects", &UnfreezeManager::ShowAllPhysicalObjects);
}

void UnfreezeOnCollision::awake() {
  SelfRigidbody = object().get_component<Rigidbody>();
  SelfRenderer = object().get_component<MeshRenderer>();
  SelfCollider = object().get_component<Collider>();
  SpawnPosition = object().position();
  SpawnRotation = object().rotation();
  // The prop has not been hit yet, so only a call with true gets past the early return and freezes
  // it.
  ResetObj(true);
}

// A prop that has been hit goes back to its spawn pose, frozen; an untouched one is left alone.
void UnfreezeOnCollision::on_enable() { ResetObj(false); }

// With InitCall true the prop is frozen where it stands and its solver counts are set; with false
// only a prop that was hit is treated, and it is also moved back to its spawn pose.
void UnfreezeOnCollision::ResetObj(bool InitCall) {
  if (!HasTriggered && !InitCall) return;
  HasTriggered = false;
  if (!SelfRigidbody) return;
  SelfRigidbody->use_gravity = false;
  SelfRigidbody->constraints = FreezeAll;
  if (InitCall) {
    SelfRigidbody->solver_iterations = 1;
    SelfRigidbody->solver_velocity_iterations = 1;
  } else {
    object().set_pose(SpawnPosition, SpawnRotation);
  }
  SelfRigidbody->sleep();
}

void UnfreezeOnCollision::on_collision_enter(const Collision& c) {
  // Only the first hit counts: later ones find HasTriggered set until ResetObj() clears it.
  if (HasTriggered || !c.other || !c.other->has_tag("Player") || !SelfRigidbody) return;
  SelfRigidbody->constraints = FreezeNone;
  SelfRigidbody->interpolation = Interpolation::Interpolate;
  SelfRigidbody->use_gravity = true;
  SelfRigidbody->wake_up();  // asleep since it was frozen: the hit sets it going
  HasTriggered = true;
}

void UnfreezeOnCollision::on_became_visible() {
  if (!SelfRigidbody) return;
  // A prop already hit keeps its collider and dynamics on or off screen, so it can go on moving
  // unseen; just the smoothing between physics steps is switched.
  if (HasTriggered) {
    SelfRigidbody->interpolation = Interpolation::Interpolate;
    return;
  }
  SelfRigidbody->detect_collisions = true;
  if (SelfCollider) SelfCollider->set_enabled(true);
  SelfRigidbody->is_kinematic = false;
}

// Off screen an untouched prop costs nothing: kinematic, no collider, no collision checks.
void UnfreezeOnCollision::on_became_invisible() {
  if (!SelfRigidbody) return;
  if (HasTriggered) {
    SelfRigidbody->interpolation = Interpolation::None;
    return;
  }
  SelfRigidbody->detect_collisions = false;
  if (SelfCollider) SelfCollider->set_enabled(false);
  SelfRigidbody->is_kinematic = true;
}

// Touches drawing only: the body and collider stay as they are.
void UnfreezeOnCollision::Hide() {
  if (SelfRenderer) SelfRenderer->set_enabled(false);
}

void UnfreezeOnCollision::Show() {
  if (SelfRenderer) SelfRenderer->set_enabled(true);
}

void UnfreezeManager::awake() { Instance = this; }

void UnfreezeManager::on_destroy() { Instance.release(this); }

void UnfreezeManager::PopulateList() {
  UnfreezeRigidbodies.clear();
  // The list is cleared first, so an inactive manager ends up with an empty one.
  if (object().active_self()) object().get_components_in_children(UnfreezeRigidbodies);
}

// Reaches the props found by the last PopulateList(); null entries are skipped.
void UnfreezeManager::HideAllPhysicalObjects() {
  for (UnfreezeOnCollision* p : UnfreezeRigidbodies)
    if (p) p->Hide();
}

void UnfreezeManager::ShowAllPhysicalObjects() {
  for (UnfreezeOnCollision* p : UnfreezeRigidbodies)
    if (p) p->Show();
}

}  // namespace bl
