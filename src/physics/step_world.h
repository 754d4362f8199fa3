#pragma once
// Bullet's world with its two passes over every body each step narrowed to what moved: a
// kinematic body that stood still this step (BodyRec::moved_this_step, set by the sync before
// the step) keeps its bounds and its standing velocity, which the sync has set. In dense
// traffic most vehicles stand, or move only every few steps.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace bl::physics {

struct KeptBounds;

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
  // setAabb for a proxy its caller knows to be a kinematic body's.
  void set_kinematic_aabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max);
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

  struct NodePair {
    const btDbvtNode* a;
    const btDbvtNode* b;
  };

 private:
  // Takes a proxy of the moving tree into the fixed one, with these bounds.
  void move_to_fixed(btDbvtProxy* proxy, const btDbvtVolume& volume);
  // Adds the pairs of touching leaves, one in each tree, to the pair cache.
  void match_moving_with_fixed();

  std::vector<NodePair> pass_stack_;
};

class StepWorld;

// Bullet's island passes walk every object of the world each step to number the dynamic ones
// and to mark the others as outside every island. Static and kinematic objects never join an
// island, and an object's kind is fixed while it is in the world (a body is rebuilt to change
// it), so their marks are set once when the world's objects change, and the passes walk only
// the dynamic bodies, numbered in the world's order as Bullet numbers them.
class IslandPasses final : public btSimulationIslandManager {
 public:
  explicit IslandPasses(StepWorld& world) : world_(world) {}
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* world) override;

 private:
  StepWorld& world_;
};

// Kinematic bodies are also kept off Bullet's list of moving bodies: its passes over that list
// (forces, motion, sleep, motion states) leave a kinematic body alone, and with thousands of
// cars they read each car's body several times a step for nothing. The bounds and kinematic
// passes walk only the objects that are not static scenery, in the world's own order, so a city
// of standing boxes costs them nothing.
//
// The sync marks the kinematic bodies that stand this step by their place in that list, so the
// passes skip them without reading their objects: with thousands of cars spread over memory,
// those reads are most of what the passes cost.
class StepWorld final : public btDiscreteDynamicsWorld {
 public:
  StepWorld(btDispatcher* dispatcher, QuietBroadphase* broadphase, btConstraintSolver* solver,
            btCollisionConfiguration* config);
  using btDiscreteDynamicsWorld::addRigidBody;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void removeRigidBody(btRigidBody* body) override;
  void updateAabbs() override;
  void saveKinematicState(btScalar dt) override;

  // Changes whenever an object is added or removed, and with it the objects' places.
  std::uint32_t layout() const { return layout_; }
  // The dynamic bodies in the world's order: the only objects an island holds.
  const btAlignedObjectArray<btCollisionObject*>& dynamic_objects() {
    non_static();
    return dynamic_;
  }
  // A non-static object's place in the passes' list, -1 for one the list does not hold.
  int place_of(const btCollisionObject& object);
  // Starts this step's marks: none stands until marked.
  void begin_standing();
  void mark_standing(int place) {
    if (place >= 0 && marks_hold())
      standing_[static_cast<std::size_t>(place) / 64] |= std::uint64_t{1} << (static_cast<unsigned>(place) % 64);
  }

 private:
  // The world's objects less the static ones, remade after objects come or go (Bullet's
  // removal swaps the last object into the gap, so the order is taken from the world's list).
  // The dynamic ones among them are listed too, and the others are marked outside every island.
  const btAlignedObjectArray<btCollisionObject*>& non_static();
  // Bullet's bounds for a moved kinematic body, worked out in line for a compound shape.
  void update_kinematic_aabb(btCollisionObject& object, KeptBounds& kept);
  // Whether the marks still match the objects' places (nothing was added or removed since).
  bool marks_hold() const { return marks_layout_ == layout_; }
  // Calls visit(object) for the non-static objects not marked standing, in the list's order; a
  // word of standing ones costs one test.
  template <class Visit>
  void for_each_unmarked(Visit visit);

  QuietBroadphase& broadphase_;
  btAlignedObjectArray<btCollisionObject*> non_static_, dynamic_;
  std::vector<int> place_;  // by index in m_collisionObjects: the place in non_static_, or -1
  bool non_static_stale_ = true;
  std::uint32_t layout_ = 0, marks_layout_ = ~0u;
  std::vector<std::uint64_t> standing_;  // a bit by place in non_static_
};

}  // namespace bl::physics
