#include "physics/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "physics/raycast.h"
#include "physics/step_world.h"
#include "physics/world_detail.h"

namespace bl::physics {

// Which pairs Bullet looks at: the events and responses the game needs, and the layers.
class PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const BulletWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = static_cast<const ObjectInfo*>(o0->getUserPointer());
    auto* b = static_cast<const ObjectInfo*>(o1->getUserPointer());
    if (!a || !b || !a->collides || !b->collides) return false;
    if (!a->moving && !b->moving) return false;  // static or trigger against static or trigger
    if (a->trigger || b->trigger) {
      const ObjectInfo& t = a->trigger ? *a : *b;
      const ObjectInfo& o = a->trigger ? *b : *a;
      if (t.owner && t.owner == o.body) return false;  // a body's own trigger
    } else if (!a->dynamic && !b->dynamic) {
      return false;  // kinematic against kinematic or static: nothing to solve or report
    }
    return world_.layers_collide(a->layer, b->layer);
  }

 private:
  const BulletWorld& world_;
};

BulletWorld::BulletWorld(const Clock* clock) : clock_(clock) {
  // Bullet's pools of contact manifolds and pair algorithms are touched in full when made (4,096
  // of each, 4 MiB of resident memory); a drive needs far fewer (kinematic traffic has none), and
  // a pool that runs out takes more from the heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<QuietBroadphase>();
  // Moved bounds are matched against the others in one pass per step, not one search per move.
  broadphase_->m_deferedcollide = true;
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(to_bt(gravity_));
  // Only moving objects need new bounds each step; moved static ones are updated by hand.
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>(*this);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  std::fill(std::begin(layer_mask_), std::end(layer_mask_), ~0u);
}

BulletWorld::~BulletWorld() {
  for (auto& v : vehicles_)
    if (v->vehicle_) world_->removeAction(v->vehicle_.get());
  vehicles_.clear();
  for (auto* c : colliders_) {
    remove_standalone(*c);
    watch(*c, false);
    c->collider->world = nullptr;
    c->collider->handle = nullptr;
  }
  for (auto& c : collider_store_) remove_standalone(c);
  for (auto& b : body_store_)
    if (b.body && b.body->isInWorld()) world_->removeRigidBody(b.body.get());
  for (auto* b : bodies_) {
    if (b->watching) b->object->unwatch_transform(*b);
    b->rb->world = nullptr;
    b->rb->handle = nullptr;
  }
}

btRigidBody* BulletWorld::bullet_body(const Rigidbody& rb) {
  auto* b = static_cast<BodyRec*>(rb.handle);
  return b ? b->body.get() : nullptr;
}

btRigidBody* BulletWorld::bullet_body_to_stir(Rigidbody& rb) {
  auto* b = static_cast<BodyRec*>(rb.handle);
  if (!b) return nullptr;
  b->resting = false;
  return b->body.get();
}

void BulletWorld::set_gravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(to_bt(g));
  for (auto* b : bodies_)
    if (b->body && b->gravity && !b->kinematic) b->body->setGravity(to_bt(g));
}

void BulletWorld::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    layer_mask_[a] |= 1u << b;
    layer_mask_[b] |= 1u << a;
  } else {
    layer_mask_[a] &= ~(1u << b);
    layer_mask_[b] &= ~(1u << a);
  }
  // Pairs already found keep their verdict: have every object looked at again.
  for (auto* body : bodies_) body->rebuild = true;
  for (auto* c : colliders_) c->placed = false;
  structure_dirty_ = true;
}

bool BulletWorld::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (layer_mask_[a] >> b) & 1u;
}

// ---- registration ----

void BulletWorld::attach(Rigidbody& rb) {
  if (rb.handle) return;
  BodyRec* b;
  if (!free_bodies_.empty()) {
    b = free_bodies_.back();
    free_bodies_.pop_back();
  } else {
    b = &body_store_.emplace_back();
  }
  *b = BodyRec{};
  b->rb = &rb;
  b->object = &rb.object();
  b->info.body = b;
  rb.handle = b;
  rb.world = this;
  rb.object().watch_transform(*b);
  b->watching = true;
  bodies_.push_back(b);
  dynamic_bodies_dirty_ = true;
  structure_dirty_ = true;
}

void BulletWorld::detach(Rigidbody& rb) {
  auto* b = static_cast<BodyRec*>(rb.handle);
  rb.handle = nullptr;
  rb.world = nullptr;
  if (rb.destroying)
    for (auto& v : vehicles_)
      if (v->body_ == &rb) v->body_ = nullptr;
  if (!b) return;
  // Keep what was asked of the body, so hiding and showing it again keeps its motion.
  if (b->body) {
    rb.pending.velocity = from_bt(b->body->getLinearVelocity());
    rb.pending.angular_velocity = from_bt(b->body->getAngularVelocity());
    rb.asked |= Rigidbody::AskedVelocity;
  }
  if (std::exchange(b->watching, false)) rb.object().unwatch_transform(*b);
  b->rb = nullptr;
  bodies_.erase(std::find(bodies_.begin(), bodies_.end(), b));
  dynamic_bodies_dirty_ = true;
  dead_bodies_.push_back(b);
  structure_dirty_ = true;
}

void BulletWorld::attach(Collider& collider) {
  if (collider.handle) return;
  ColliderRec* c;
  if (!free_colliders_.empty()) {
    c = free_colliders_.back();
    free_colliders_.pop_back();
  } else {
    c = &collider_store_.emplace_back();
  }
  *c = ColliderRec{};
  c->collider = &collider;
  c->box = dynamic_cast<BoxCollider*>(&collider);
  c->serial = next_serial_++;
  c->changes = &changed_colliders_;
  c->info.single = c;
  collider.handle = c;
  collider.world = this;
  colliders_.push_back(c);
  structure_dirty_ = true;
}

void BulletWorld::detach(Collider& collider) {
  auto* c = static_cast<ColliderRec*>(collider.handle);
  collider.handle = nullptr;
  collider.world = nullptr;
  if (!c) return;
  watch(*c, false);
  c->collider = nullptr;
  colliders_.erase(std::find(colliders_.begin(), colliders_.end(), c));
  dead_colliders_.push_back(c);
  structure_dirty_ = true;
}

// A standalone collider is looked at in the next step; a body's child makes the body look at
// its children; a trigger turned on or off is placed again.
void BulletWorld::changed(Collider& collider) {
  auto* c = static_cast<ColliderRec*>(collider.handle);
  if (!c) return;
  if (collider.is_trigger() != c->built_trigger) structure_dirty_ = true;
  if (c->object)
    c->queue();
  else if (c->owner)
    c->owner->reshaped = true;
}

// ---- structure ----

std::optional<RaycastHit> BulletWorld::raycast(Vec3 from, Vec3 dir, float max_distance, bool hit_triggers) {
  if (glm::length(dir) < 1e-6f || max_distance <= 0) return std::nullopt;
  if (structure_dirty_ && !dispatching_) sync_structure();  // colliders added since the step
  Vec3 d = glm::normalize(dir);
  return to_hit(cast_ray(*broadphase_, to_bt(from), to_bt(from + d * max_distance), hit_triggers, nullptr), max_distance);
}

std::optional<RaycastHit> BulletWorld::sphere_cast_static(Vec3 from, Vec3 dir, float radius, float max_distance) {
  if (glm::length(dir) < 1e-6f || max_distance <= 0 || !(radius >= 0)) return std::nullopt;
  if (structure_dirty_ && !dispatching_) sync_structure();
  Vec3 d = glm::normalize(dir);
  return to_hit(cast_sphere_static(*broadphase_, to_bt(from), to_bt(from + d * max_distance), radius, sweep_leaves_),
                max_distance);
}

std::optional<RaycastHit> BulletWorld::to_hit(const RayResult& r, float max_distance) {
  if (!r.hit()) return std::nullopt;
  auto* info = static_cast<const ObjectInfo*>(r.object->getUserPointer());
  ColliderRec* c = resolve(info, r.child);
  if (!c || !c->collider) return std::nullopt;
  RaycastHit hit;
  hit.point = from_bt(r.point);
  hit.normal = from_bt(r.normal);
  hit.distance = r.fraction * max_distance;
  hit.collider = c->collider;
  return hit;
}

}  // namespace bl::physics
