#pragma once
// Bullet's world with its two passes over every body each step narrowed to what moved: a
// kinematic body that stood still this step (BodyRec::moved_this_step, set by the sync before
// the step) keeps its bounds and its standing velocity, which the sync has set. In dense
// traffic most vehicles stand, or move only every few steps.
#include <btBulletDynamicsCommon.h>

namespace bl::physics {

// Bullet's two-tree broadphase with kinematic bodies kept in its tree of fixed objects. That
// tree is matched only against the other one (dynamic bodies and triggers), never against
// itself, and a kinematic body has nothing to solve or report against another kinematic body
// or static geometry: in dense traffic the pair search then looks only near what can react.
// StepWorld keeps sleeping dynamic bodies in the moving tree, so a car still meets a bus that
// sleeps at a stop.
class QuietBroadphase final : public btDbvtBroadphase {
 public:
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
               btDispatcher* dispatcher) override;
};

// Kinematic bodies are also kept off Bullet's list of moving bodies: its passes over that list
// (forces, motion, sleep, motion states) leave a kinematic body alone, and with thousands of
// cars they read each car's body several times a step for nothing. The bounds and kinematic
// passes walk only the objects that are not static scenery, in the world's own order, so a city
// of standing boxes costs them nothing.
class StepWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  using btDiscreteDynamicsWorld::addRigidBody;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void removeRigidBody(btRigidBody* body) override;
  void updateAabbs() override;
  void saveKinematicState(btScalar dt) override;

 private:
  // The world's objects less the static ones, remade after objects come or go (Bullet's
  // removal swaps the last object into the gap, so the order is taken from the world's list).
  const btAlignedObjectArray<btCollisionObject*>& non_static();
  btAlignedObjectArray<btCollisionObject*> non_static_;
  bool non_static_stale_ = true;
};

}  // namespace bl::physics
