#include "physics/step_world.h"

#include <bit>
#include <cstring>
#include <new>

#include "physics/records.h"

namespace bl::physics {

namespace {
constexpr btScalar kinematic_lookahead = 6;  // moves

BodyRec* body_of(const btCollisionObject* o) {
  const auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
  return info ? info->body : nullptr;
}

BodyRec* kinematic_body(const btCollisionObject* o) {
  BodyRec* b = body_of(o);
  return b && b->kinematic ? b : nullptr;
}

bool same_basis(const btMatrix3x3& a, const btMatrix3x3& b) {
  for (int r = 0; r < 3; ++r)
    if (std::memcmp(&a[r], &b[r], 3 * sizeof(btScalar)) != 0) return false;
  return true;
}

bool holds(const float kept[9], const btMatrix3x3& basis) {
  for (int r = 0; r < 3; ++r)
    if (std::memcmp(&basis[r], &kept[3 * r], 3 * sizeof(btScalar)) != 0) return false;
  return true;
}

void keep_basis(float kept[9], const btMatrix3x3& basis) {
  for (int r = 0; r < 3; ++r) std::memcpy(&kept[3 * r], &basis[r], 3 * sizeof(btScalar));
}

// The bounds Bullet's world gives a body with a compound shape: the shape's local bounds at the
// body's pose, widened by the contact threshold, in the same steps as Bullet takes (so the same
// bits), without its virtual calls and its checks for continuous collision, which kinematic
// bodies never take part in. What depends on the basis alone is kept for the next move.
void compound_bounds(const BodyShape& shape, const btTransform& t, KeptBounds& kept, btVector3& lo, btVector3& hi) {
  const btMatrix3x3& basis = t.getBasis();
  if (!kept.valid || !holds(kept.basis, basis)) {
    btVector3 half = btScalar(0.5) * (shape.local_max() - shape.local_min());
    btVector3 centre = btScalar(0.5) * (shape.local_max() + shape.local_min());
    if (shape.getNumChildShapes() == 0) {
      half.setValue(0, 0, 0);
      centre.setValue(0, 0, 0);
    }
    const btScalar margin = shape.getMargin();
    half += btVector3(margin, margin, margin);
    const btMatrix3x3 abs_basis = basis.absolute();
    kept.extent = half.dot3(abs_basis[0], abs_basis[1], abs_basis[2]);
    // The turned half of btTransform's point transform.
    kept.turned_centre = centre.dot3(basis[0], basis[1], basis[2]);
    keep_basis(kept.basis, basis);
    kept.valid = true;
  }
  const btVector3 at = kept.turned_centre + t.getOrigin();
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo = at - kept.extent;
  hi = at + kept.extent;
  lo -= threshold;
  hi += threshold;
}

// Bullet's kinematic save: the velocities of the move from the step's start pose to the new one,
// and the new pose kept for the next step. When the basis stood and the last rate worked out was
// for that same basis and step, that rate is taken again (its bits are the same), sparing the
// rotation difference: a matrix to a quaternion, a normalisation and an arc cosine.
void save_kinematic(btRigidBody& body, KeptTurn& kept, btScalar dt) {
  const btTransform& from = body.getInterpolationWorldTransform();
  const btTransform& to = body.getWorldTransform();
  const bool still = same_basis(from.getBasis(), to.getBasis());
  if (still && kept.valid && kept.dt == dt && holds(kept.basis, to.getBasis())) {
    const btVector3 linear = (to.getOrigin() - from.getOrigin()) / dt;
    const btVector3 angular(kept.angular[0], kept.angular[1], kept.angular[2]);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.setInterpolationLinearVelocity(linear);
    body.setInterpolationAngularVelocity(angular);
    body.setInterpolationWorldTransform(to);
    return;
  }
  body.saveKinematicState(dt);
  kept.valid = still;
  if (!still) return;
  keep_basis(kept.basis, to.getBasis());
  std::memcpy(kept.angular, &body.getAngularVelocity(), 3 * sizeof(btScalar));
  kept.dt = dt;
}

// Bullet's own stage lists: each proxy is on the list of the step it last moved in, or on the
// fixed tree's.
void list_append(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void list_remove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}
}  // namespace

void QuietBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& aabb_min, const btVector3& aabb_max,
                              btDispatcher* dispatcher) {
  if (kinematic_body(static_cast<const btCollisionObject*>(handle->m_clientObject)))
    set_kinematic_aabb(handle, aabb_min, aabb_max);
  else
    btDbvtBroadphase::setAabb(handle, aabb_min, aabb_max, dispatcher);
}

void QuietBroadphase::set_kinematic_aabb(btBroadphaseProxy* handle, const btVector3& aabb_min,
                                         const btVector3& aabb_max) {
  auto* proxy = static_cast<btDbvtProxy*>(handle);
  btDbvtVolume volume = btDbvtVolume::FromMM(aabb_min, aabb_max);
  if (proxy->stage != STAGECOUNT) {
    move_to_fixed(proxy, volume);
  } else {
    // A car moves on a little at a time: its leaf reaches that move's length a few times over
    // ahead of it, so the tree changes once every few moves rather than at every one.
    // Most moves stay inside the leaf, which the tree's update would only find out.
    if (!proxy->leaf->volume.Contain(volume)) {
      const btVector3 move = (aabb_min + aabb_max - proxy->m_aabbMin - proxy->m_aabbMax) * btScalar(0.5);
      m_sets[1].update(proxy->leaf, volume, move * kinematic_lookahead, gDbvtMargin);
    }
  }
  proxy->m_aabbMin = aabb_min;
  proxy->m_aabbMax = aabb_max;
  m_needcleanup = true;
}

void QuietBroadphase::move_to_fixed(btDbvtProxy* proxy, const btDbvtVolume& volume) {
  m_sets[0].remove(proxy->leaf);
  list_remove(proxy, m_stageRoots[proxy->stage]);
  proxy->leaf = m_sets[1].insert(volume, proxy);
  proxy->stage = STAGECOUNT;
  list_append(proxy, m_stageRoots[STAGECOUNT]);
}

void IslandPasses::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
  const auto& objects = world_.dynamic_objects();
  for (int i = 0; i < objects.size(); ++i) {
    objects[i]->setIslandTag(i);
    objects[i]->setCompanionId(-1);
    objects[i]->setHitFraction(1);
  }
  initUnionFind(objects.size());
  findUnions(dispatcher, world);
}

void IslandPasses::storeIslandActivationState(btCollisionWorld*) {
  const auto& objects = world_.dynamic_objects();
  btUnionFind& islands = getUnionFind();
  for (int i = 0; i < objects.size(); ++i) {
    objects[i]->setIslandTag(islands.find(i));
    islands.getElement(i).m_sz = objects[i]->getWorldArrayIndex();
    objects[i]->setCompanionId(-1);
  }
}

StepWorld::StepWorld(btDispatcher* dispatcher, QuietBroadphase* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), broadphase_(*broadphase) {
  // The world owns its island manager and frees it through its virtual destructor.
  m_islandManager->~btSimulationIslandManager();
  btAlignedFree(m_islandManager);
  m_islandManager = new (btAlignedAlloc(sizeof(IslandPasses), 16)) IslandPasses(*this);
}

void StepWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  if (body->isKinematicObject() && m_nonStaticRigidBodies.size() > 0 &&
      m_nonStaticRigidBodies[m_nonStaticRigidBodies.size() - 1] == body)
    m_nonStaticRigidBodies.pop_back();
}

void StepWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  non_static_stale_ = true;
  ++layout_;
}

void StepWorld::removeCollisionObject(btCollisionObject* object) {
  btDiscreteDynamicsWorld::removeCollisionObject(object);
  non_static_stale_ = true;
  ++layout_;
}

void StepWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  non_static_stale_ = true;
  ++layout_;
}

const btAlignedObjectArray<btCollisionObject*>& StepWorld::non_static() {
  if (non_static_stale_) {
    non_static_.resize(0);
    dynamic_.resize(0);
    place_.assign(static_cast<std::size_t>(m_collisionObjects.size()), -1);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (!o->isStaticObject()) {
        place_[static_cast<std::size_t>(i)] = non_static_.size();
        non_static_.push_back(o);
      }
      if (!o->isStaticOrKinematicObject()) {
        dynamic_.push_back(o);
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
    non_static_stale_ = false;
  }
  return non_static_;
}

int StepWorld::place_of(const btCollisionObject& object) {
  non_static();
  const int i = object.getWorldArrayIndex();
  return i >= 0 && i < static_cast<int>(place_.size()) ? place_[static_cast<std::size_t>(i)] : -1;
}

void StepWorld::begin_standing() {
  standing_.assign((static_cast<std::size_t>(non_static().size()) + 63) / 64, 0);
  marks_layout_ = layout_;
}

template <class Visit>
void StepWorld::for_each_unmarked(Visit visit) {
  const auto& objects = non_static();
  const auto count = static_cast<std::size_t>(objects.size());
  const bool marked = marks_hold();
  for (std::size_t first = 0; first < count; first += 64) {
    std::uint64_t left = marked ? ~standing_[first / 64] : ~std::uint64_t{0};
    if (count - first < 64) left &= (std::uint64_t{1} << (count - first)) - 1;
    for (; left != 0; left &= left - 1)
      visit(objects[static_cast<int>(first + static_cast<std::size_t>(std::countr_zero(left)))]);
  }
}

// Static scenery sleeps from the start and keeps its bounds (a moved one is updated by hand).
void StepWorld::updateAabbs() {
  for_each_unmarked([this](btCollisionObject* o) {
    BodyRec* b = body_of(o);
    if (b && b->kinematic) {
      if (b->moved_this_step && o->isActive()) update_kinematic_aabb(*o, b->kept_bounds);
      return;  // a standing one's bounds stand
    }
    if (o->isActive()) {
      updateSingleAabb(o);
    } else if (b && !b->kinematic) {
      // A sleeping body's bounds stand too; touching them keeps it in the moving tree, where
      // the kinematic bodies in the fixed one are matched against it.
      if (btBroadphaseProxy* proxy = o->getBroadphaseHandle())
        getBroadphase()->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, m_dispatcher1);
    }
  });
}

void StepWorld::update_kinematic_aabb(btCollisionObject& o, KeptBounds& kept) {
  const btCollisionShape* shape = o.getCollisionShape();
  btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || !proxy) {
    updateSingleAabb(&o);
    return;
  }
  btVector3 lo, hi;
  compound_bounds(*static_cast<const BodyShape*>(shape), o.getWorldTransform(), kept, lo, hi);
  // Bounds this large take the body out of the simulation, with Bullet's warning.
  if ((hi - lo).length2() >= btScalar(1e12)) {
    updateSingleAabb(&o);
    return;
  }
  broadphase_.set_kinematic_aabb(proxy, lo, hi);
}

void StepWorld::saveKinematicState(btScalar dt) {
  for_each_unmarked([dt](btCollisionObject* o) {
    btRigidBody* body = btRigidBody::upcast(o);
    if (!body || !body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) return;
    BodyRec* b = kinematic_body(o);
    if (!b) {
      body->saveKinematicState(dt);
    } else if (b->moved_this_step) {
      save_kinematic(*body, b->kept_turn, dt);
    }
  });
}

}  // namespace bl::physics
