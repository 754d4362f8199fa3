#pragma once
// Bullet's world with its two passes over every body each step narrowed to what moved: a
// kinematic body that stood still this step (BodyRec::moved_this_step, set by the sync before
// the step) keeps its bounds and its standing velocity, which the sync has set. In dense
// traffic most vehicles stand, or move only every few steps.
#include <btBulletDynamicsCommon.h>

namespace bl::physics {

class StepWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  void saveKinematicState(btScalar dt) override;
};

}  // namespace bl::physics
