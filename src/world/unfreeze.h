#pragma once
// Physics props that stay frozen, asleep and cheap until the bus hits them, and a manager that
// can hide or show them all.
#include <vector>

#include "platform/camera.h"
#include "platform/instance.h"
#include "platform/physics.h"

namespace bl {

class UnfreezeOnCollision : public Component {
  BL_COMPONENT(UnfreezeOnCollision)
 public:
  Rigidbody* SelfRigidbody = nullptr;
  MeshRenderer* SelfRenderer = nullptr;
  Collider* SelfCollider = nullptr;
  Vec3 SpawnPosition{0, 0, 0};
  Quat SpawnRotation = identity_rotation();
  bool HasTriggered = false;

  void awake() override;
  void on_enable() override;
  void on_collision_enter(const Collision& c) override;
  void on_became_visible() override;
  void on_became_invisible() override;
  void ResetObj(bool InitCall);
  void Hide();
  void Show();
};

class UnfreezeManager : public Component {
  BL_COMPONENT(UnfreezeManager)
 public:
  // The manager created last.
  static inline ClassInstance<UnfreezeManager> Instance;
  std::vector<UnfreezeOnCollision*> UnfreezeRigidbodies;

  void awake() override;
  void on_destroy() override;
  // Fills the list with the active props at and below the manager, in hierarchy order; the level
  // builder runs it once, as the scene editor's command would.
  void PopulateList();
  void HideAllPhysicalObjects();
  void ShowAllPhysicalObjects();
};

}  // namespace bl
