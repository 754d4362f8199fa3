// Mirroring registered bodies and colliders into Bullet: compounds, standalone objects, rebuilds.
#include "physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "physics/world_detail.h"

namespace bl::physics {

// The offset is turned by the object's rotation but not scaled, so callers pass it already scaled
// where scale matters. An object at (10,0,0) turned 180 degrees about y with offset (1,0,0) gives
// an origin at (9,0,0).
btTransform BulletWorld::object_transform(const GameObject& o, Vec3 com) const {
  Quat q = o.rotation();
  btTransform t(to_bt(q), to_bt(o.position()));
  if (com != Vec3(0, 0, 0)) t.setOrigin(t.getOrigin() + to_bt(q * com));
  return t;
}

void BulletWorld::remove_standalone(ColliderRec& c) {
  // The broadphase handle is set only while the object is in a world, so a repeated call, or one
  // for a collider merged into a compound, does nothing.
  if (c.object && c.object->getBroadphaseHandle()) world_->removeCollisionObject(c.object.get());
}

void BulletWorld::remove_body_from_world(BodyRec& b) {
  if (!b.body) return;
  // A vehicle action holds raw pointers to its chassis body and raycaster, so it leaves the world
  // before the body does. Clearing built_for_ leaves the vehicle tied to no body.
  for (auto& v : vehicles_)
    if (v->built_for_ == b.body.get()) {
      world_->removeAction(v->vehicle_.get());
      v->vehicle_.reset();
      v->raycaster_.reset();
      v->built_for_ = nullptr;
    }
  if (b.body->isInWorld()) world_->removeRigidBody(b.body.get());
}

void BulletWorld::free_dead() {
  if (dead_colliders_.empty() && dead_bodies_.empty()) return;
  // Pairs of the last step that name a dead record go, so a recycled record is never confused
  // with the one it replaces.
  auto dead_pair = [](const Pair& p) { return !p.a->collider || !p.b->collider; };
  previous_pairs_.erase(std::remove_if(previous_pairs_.begin(), previous_pairs_.end(), dead_pair),
                        previous_pairs_.end());
  std::erase_if(changed_colliders_, [](const ColliderRec* c) { return !c->collider; });
  for (auto* c : dead_colliders_) {
    remove_standalone(*c);
    // A solid collider is part of its owner's compound, so a living owner must be rebuilt without
    // it. This reads the record, so it has to come before the reset.
    if (c->owner && c->owner->rb && !c->built_trigger) c->owner->rebuild = true;
    *c = ColliderRec{};
    free_colliders_.push_back(c);
  }
  dead_colliders_.clear();
  for (auto* b : dead_bodies_) {
    remove_body_from_world(*b);
    // Colliders that outlive their body lose their owner and their placed mark, which makes
    // sync_structure place them again, standalone or under another body.
    for (auto* c : colliders_)
      if (c->owner == b) {
        remove_standalone(*c);
        c->owner = nullptr;
        c->placed = false;
      }
    *b = BodyRec{};
    free_bodies_.push_back(b);
  }
  dead_bodies_.clear();
}

// Works in two passes: the first settles each collider's owner and rebuilds the standalone
// objects, the second regroups children and builds the flagged bodies. A body that gains three
// colliders at once is thus built once, not three times.
void BulletWorld::sync_structure() {
  sweep_leaves_.forget();  // objects come and go from the trees
  free_dead();
  for (auto* c : colliders_) {
    Rigidbody* rb = c->collider->attached_rigidbody();
    // A rigidbody registered in a different world counts as no owner here, so its solid colliders
    // become static geometry.
    BodyRec* owner = rb && rb->world == this ? static_cast<BodyRec*>(rb->handle) : nullptr;
    bool trigger = c->collider->is_trigger();
    if (c->placed && owner == c->owner && trigger == c->built_trigger) continue;
    // Uses the old owner and old trigger state, so it must run before both are overwritten below.
    // A solid collider turned trigger makes its body drop the child, then gets a standalone
    // object.
    if (c->owner && !c->built_trigger) c->owner->rebuild = true;
    remove_standalone(*c);
    c->owner = owner;
    c->built_trigger = trigger;
    c->placed = true;
    c->child_index = -1;
    if (owner && !trigger) {
      owner->rebuild = true;
      watch(*c, false);
      // The collision object points at the shape, so it is released first.
      c->object.reset();
      c->shape.reset();
    } else {
      place_collider(*c);
    }
  }
  bool any = false;
  for (auto* b : bodies_) {
    if (b->rebuild) {
      b->children.clear();
      any = true;
    }
  }
  if (any) {
    for (auto* c : colliders_)
      if (c->owner && c->owner->rebuild && !c->built_trigger) {
        // Taken before the push, so it equals the position in children. build_body adds shapes in
        // the same order, so it is the compound's child index too.
        c->child_index = static_cast<int>(c->owner->children.size());
        c->owner->children.push_back(c);
      }
    for (auto* b : bodies_)
      if (b->rebuild) build_body(*b);
  }
  structure_dirty_ = false;
}

// A standalone collision object: static geometry, or a trigger (kinematic, never asleep, so it
// keeps seeing a body that sleeps inside it).
void BulletWorld::place_collider(ColliderRec& c) {
  Collider& col = *c.collider;
  GameObject& o = col.object();
  // A collider that is not a box is given a unit size, which the object's scale then stretches.
  c.built_size = c.box ? c.box->size() : Vec3(1, 1, 1);
  c.built_center = col.center();
  c.built_scale = o.lossy_scale();
  c.shape = std::make_unique<btBoxShape>(half_extents(c.built_size, c.built_scale));
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  // The centre is in the object's own units: centre (0,1,0) under scale (1,2,1) lies 2 units up
  // before rotation.
  c.object->setWorldTransform(object_transform(o, c.built_center * c.built_scale));
  c.info = ObjectInfo{};
  c.info.single = &c;
  c.info.layer = o.layer();
  c.info.trigger = c.built_trigger;
  c.info.owner = c.owner;
  // A trigger on a body follows that body's detect_collisions; a collider without an owner takes
  // part regardless.
  c.info.collides = !c.owner || !c.owner->rb || c.owner->rb->detect_collisions;
  c.object->setUserPointer(&c.info);
  if (c.built_trigger) {
    c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    c.object->forceActivationState(ISLAND_SLEEPING);
  }
  world_->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
  c.version = o.transform_version();
  watch(c, true);
}

void BulletWorld::watch(ColliderRec& c, bool on) {
  // Keeps registration balanced: repeated calls with the same value neither register the record
  // twice nor remove it twice.
  if (c.watching == on) return;
  c.watching = on;
  GameObject& o = c.collider->object();
  if (on)
    o.watch_transform(c);
  else
    o.unwatch_transform(c);
}

void BulletWorld::build_body(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  GameObject& o = rb.object();
  btVector3 lin(0, 0, 0), ang(0, 0, 0);
  int activation = ACTIVE_TAG;
  // A rebuild carries velocity and sleep state over from the old body, read before it is
  // destroyed. A first build instead consumes the values stored on the rigidbody before a body
  // existed.
  if (b.body) {
    lin = b.body->getLinearVelocity();
    ang = b.body->getAngularVelocity();
    activation = b.body->getActivationState();
    remove_body_from_world(b);
  } else {
    if (rb.pending.velocity) lin = to_bt(*rb.pending.velocity);
    if (rb.pending.angular_velocity) ang = to_bt(*rb.pending.angular_velocity);
    rb.pending.velocity.reset();
    rb.pending.angular_velocity.reset();
  }
  // The old body refers to its shape, so it goes before the shapes do.
  b.body.reset();
  b.child_shapes.clear();
  b.compound.reset();
  b.empty.reset();

  b.com = rb.center_of_mass;
  b.kinematic = rb.is_kinematic;
  b.collides = rb.detect_collisions;
  b.layer = o.layer();
  // Bullet takes a body's origin as its centre of mass, so the frame sits there and not at the
  // object's position.
  btTransform frame = object_transform(o, b.com);
  btTransform inv = frame.inverse();
  btCollisionShape* shape;
  if (b.children.empty()) {
    b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  } else {
    b.compound = std::make_unique<BodyShape>(true, static_cast<int>(b.children.size()));
    for (auto* c : b.children) {
      Collider& col = *c->collider;
      GameObject& co = col.object();
      c->built_size = c->box ? c->box->size() : Vec3(1, 1, 1);
      c->built_center = col.center();
      c->built_scale = co.lossy_scale();
      auto child = std::make_unique<btBoxShape>(half_extents(c->built_size, c->built_scale));
      // Re-expresses the collider relative to the centre of mass. Without rotation, a box centred
      // at (0,1,0) on a body whose centre of mass is (0,0.5,0) becomes a child at (0,0.5,0).
      b.compound->addChildShape(inv * object_transform(co, c->built_center * c->built_scale),
                                child.get());
      b.child_shapes.push_back(std::move(child));
    }
    shape = b.compound.get();
  }
  // Bullet treats zero mass as immovable, so a dynamic body given mass 0 is raised to 0.0001 to
  // stay dynamic.
  float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0 && b.compound) b.compound->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
  b.body = std::make_unique<btRigidBody>(ci);
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  b.body->setSleepingThresholds(0.3f, 0.3f);
  int flags = 0;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.children.empty() || !b.collides) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.body->setCollisionFlags(flags);
  b.gravity = rb.use_gravity;
  // Must be set before addRigidBody, which otherwise gives the body the world's gravity.
  if (!b.gravity) b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);

  b.info = ObjectInfo{};
  b.info.body = &b;
  b.info.layer = b.layer;
  b.info.moving = true;
  b.info.dynamic = !b.kinematic;
  b.info.collides = b.collides;
  b.body->setUserPointer(&b.info);
  // The explicit filters matter for kinematic bodies: Bullet's default would put them in the
  // static group, which the broadphase never pairs with static geometry.
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
  if (b.kinematic) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
    // A body that slept before the rebuild goes back to sleep; other earlier states are dropped
    // and it starts active.
    if (activation == ISLAND_SLEEPING) b.body->setActivationState(ISLAND_SLEEPING);
  }
  // No real mass or drag is -1, so a later comparison with the rigidbody's fields finds a
  // difference.
  b.mass = -1;  // fields are applied afresh
  b.constraints = ~0u;
  b.drag = b.angular_drag = -1;
  b.fields_seen_valid = false;
  b.previous = frame;
  b.version = o.transform_version();
  b.touched = false;
  b.relayered = false;
  b.rebuild = false;
  b.turn_built = b.turn_read_valid = false;
  b.kept_bounds.valid = false;
  dynamic_bodies_dirty_ = true;
  b.resting = false;
  // Triggers that belong to this body follow the new record.
  for (auto* c : colliders_)
    if (c->owner == &b && c->built_trigger) c->info.owner = &b;
}

}  // namespace bl::physics
