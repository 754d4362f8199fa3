#include "physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "physics/raycast.h"
#include "platform/clock.h"

namespace bl::physics {

namespace {

// Contacts of solid pairs count up to this separation; trigger contacts only when touching.
constexpr float solid_contact_distance = 0.01f;
// A kinematic body that jumps further than this in one step was put there, not moved.
constexpr float kinematic_jump = 10.0f;

Vec3 abs_vec(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

btVector3 half_extents(Vec3 size, Vec3 scale) {
  Vec3 h = abs_vec(size * scale) * 0.5f;
  return btVector3(std::max(h.x, 0.001f), std::max(h.y, 0.001f), std::max(h.z, 0.001f));
}

// Bullet damps as v *= (1 - d)^dt; the game's drag is v /= 1 + drag * dt per step.
float damping_for(float drag, float dt) {
  if (drag <= 0.0f) return 0.0f;
  return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

btVector3 point_velocity(const BodyRec* b, const btVector3& p) {
  if (!b || !b->body) return btVector3(0, 0, 0);
  btVector3 r = p - b->body->getCenterOfMassPosition();
  if (b->kinematic) return b->body->getLinearVelocity() + b->body->getAngularVelocity().cross(r);
  return b->pre_linear + b->pre_angular.cross(r);
}

}  // namespace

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
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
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
    if (c->object) world_->removeCollisionObject(c->object.get());
    c->collider->world = nullptr;
    c->collider->handle = nullptr;
  }
  for (auto& c : collider_store_)
    if (!c.collider && c.object && c.placed) world_->removeCollisionObject(c.object.get());
  for (auto& b : body_store_)
    if (b.body && b.body->isInWorld()) world_->removeRigidBody(b.body.get());
  for (auto* b : bodies_) {
    b->rb->world = nullptr;
    b->rb->handle = nullptr;
  }
}

btRigidBody* BulletWorld::bullet_body(const Rigidbody& rb) {
  auto* b = static_cast<BodyRec*>(rb.handle);
  return b ? b->body.get() : nullptr;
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
  b->info.body = b;
  rb.handle = b;
  rb.world = this;
  bodies_.push_back(b);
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
  }
  b->rb = nullptr;
  bodies_.erase(std::find(bodies_.begin(), bodies_.end(), b));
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
  c->collider = nullptr;
  colliders_.erase(std::find(colliders_.begin(), colliders_.end(), c));
  dead_colliders_.push_back(c);
  structure_dirty_ = true;
}

// ---- structure ----

btTransform BulletWorld::object_transform(const GameObject& o, Vec3 com) const {
  Quat q = o.rotation();
  btTransform t(to_bt(q), to_bt(o.position()));
  if (com != Vec3(0, 0, 0)) t.setOrigin(t.getOrigin() + to_bt(q * com));
  return t;
}

void BulletWorld::remove_body_from_world(BodyRec& b) {
  if (!b.body) return;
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
  for (auto* c : dead_colliders_) {
    if (c->object && c->placed) world_->removeCollisionObject(c->object.get());
    if (c->owner && c->owner->rb && !c->built_trigger) c->owner->rebuild = true;
    *c = ColliderRec{};
    free_colliders_.push_back(c);
  }
  dead_colliders_.clear();
  for (auto* b : dead_bodies_) {
    remove_body_from_world(*b);
    for (auto* c : colliders_)
      if (c->owner == b) c->placed = false;
    *b = BodyRec{};
    free_bodies_.push_back(b);
  }
  dead_bodies_.clear();
}

void BulletWorld::sync_structure() {
  free_dead();
  for (auto* c : colliders_) {
    Rigidbody* rb = c->collider->attached_rigidbody();
    BodyRec* owner = rb && rb->world == this ? static_cast<BodyRec*>(rb->handle) : nullptr;
    bool trigger = c->collider->is_trigger;
    if (c->placed && owner == c->owner && trigger == c->built_trigger) continue;
    if (c->owner && !c->built_trigger) c->owner->rebuild = true;
    if (c->object && c->placed) world_->removeCollisionObject(c->object.get());
    c->owner = owner;
    c->built_trigger = trigger;
    c->placed = true;
    c->child_index = -1;
    if (owner && !trigger) {
      owner->rebuild = true;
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
  c.built_size = c.box ? c.box->size : Vec3(1, 1, 1);
  c.built_center = col.center;
  c.built_scale = o.lossy_scale();
  c.shape = std::make_unique<btBoxShape>(half_extents(c.built_size, c.built_scale));
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setWorldTransform(object_transform(o, c.built_center * c.built_scale));
  c.info = ObjectInfo{};
  c.info.single = &c;
  c.info.layer = o.layer();
  c.info.trigger = c.built_trigger;
  c.info.owner = c.owner;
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
}

void BulletWorld::build_body(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  GameObject& o = rb.object();
  btVector3 lin(0, 0, 0), ang(0, 0, 0);
  int activation = ACTIVE_TAG;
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
  b.body.reset();
  b.child_shapes.clear();
  b.compound.reset();
  b.empty.reset();

  b.com = rb.center_of_mass;
  b.kinematic = rb.is_kinematic;
  b.collides = rb.detect_collisions;
  b.layer = o.layer();
  btTransform frame = object_transform(o, b.com);
  btTransform inv = frame.inverse();
  btCollisionShape* shape;
  if (b.children.empty()) {
    b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  } else {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (auto* c : b.children) {
      Collider& col = *c->collider;
      GameObject& co = col.object();
      c->built_size = c->box ? c->box->size : Vec3(1, 1, 1);
      c->built_center = col.center;
      c->built_scale = co.lossy_scale();
      auto child = std::make_unique<btBoxShape>(half_extents(c->built_size, c->built_scale));
      b.compound->addChildShape(inv * object_transform(co, c->built_center * c->built_scale),
                                child.get());
      b.child_shapes.push_back(std::move(child));
    }
    shape = b.compound.get();
  }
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
  if (!b.gravity) b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);

  b.info = ObjectInfo{};
  b.info.body = &b;
  b.info.layer = b.layer;
  b.info.moving = true;
  b.info.dynamic = !b.kinematic;
  b.info.collides = b.collides;
  b.body->setUserPointer(&b.info);
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
  if (b.kinematic) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
    if (activation == ISLAND_SLEEPING) b.body->setActivationState(ISLAND_SLEEPING);
  }
  b.mass = -1;  // fields are applied afresh
  b.constraints = ~0u;
  b.drag = b.angular_drag = -1;
  b.previous = frame;
  b.version = o.transform_version();
  b.rebuild = false;
  // Triggers that belong to this body follow the new record.
  for (auto* c : colliders_)
    if (c->owner == &b && c->built_trigger) c->info.owner = &b;
}

// ---- each step ----

void BulletWorld::apply_body_fields(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  if (rb.is_kinematic != b.kinematic || rb.center_of_mass != b.com ||
      rb.detect_collisions != b.collides || rb.object().layer() != b.layer) {
    build_body(b);
  }
  btRigidBody& body = *b.body;
  if (!b.kinematic && rb.mass != b.mass) {
    b.mass = rb.mass;
    float m = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (b.compound) b.compound->calculateLocalInertia(m, inertia);
    body.setMassProps(m, inertia);
    body.updateInertiaTensor();
  }
  if (rb.drag != b.drag || rb.angular_drag != b.angular_drag) {
    b.drag = rb.drag;
    b.angular_drag = rb.angular_drag;
    body.setDamping(damping_for(rb.drag, last_dt_), damping_for(rb.angular_drag, last_dt_));
  }
  if (rb.use_gravity != b.gravity) {
    b.gravity = rb.use_gravity;
    if (b.gravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(to_bt(gravity_));
      body.activate(true);
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }
  if (rb.constraints != b.constraints) {
    b.constraints = rb.constraints;
    unsigned k = rb.constraints;
    body.setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1,
                                   k & FreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1,
                                    k & FreezeRotationZ ? 0 : 1));
    if (k & FreezePositionX) body.setLinearVelocity(body.getLinearVelocity() * btVector3(0, 1, 1));
    if (k & FreezePositionY) body.setLinearVelocity(body.getLinearVelocity() * btVector3(1, 0, 1));
    if (k & FreezePositionZ) body.setLinearVelocity(body.getLinearVelocity() * btVector3(1, 1, 0));
    if ((k & FreezeRotation) == FreezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
  }
}

void BulletWorld::sync_body(BodyRec& b, float dt) {
  Rigidbody& rb = *b.rb;
  GameObject& o = rb.object();
  apply_body_fields(b);
  btRigidBody& body = *b.body;
  // Child colliders whose shape changed rebuild the compound.
  for (auto* c : b.children) {
    if (c->collider->center != c->built_center || (c->box && c->box->size != c->built_size)) {
      build_body(b);
      break;
    }
  }
  b.moved_this_step = false;
  b.requested_move = false;
  if (o.transform_version() != b.version) {
    // Someone set the object's pose: a teleport.
    btTransform t = object_transform(o, b.com);
    body.setWorldTransform(t);
    if (b.kinematic) {
      if ((t.getOrigin() - body.getInterpolationWorldTransform().getOrigin()).length() > kinematic_jump)
        body.setInterpolationWorldTransform(t);
      b.moved_this_step = true;
    } else {
      body.setInterpolationWorldTransform(t);
      body.activate(true);
    }
    b.previous = t;
    b.version = o.transform_version();
    world_->updateSingleAabb(&body);
  }
  auto& p = rb.pending;
  if (p.move_position || p.move_rotation) {
    btTransform t = body.getWorldTransform();
    if (p.move_rotation) t.setRotation(to_bt(*p.move_rotation));
    if (p.move_position) t.setOrigin(to_bt(*p.move_position));
    if (b.com != Vec3(0, 0, 0)) t.setOrigin(t.getOrigin() + t.getBasis() * to_bt(b.com));
    body.setWorldTransform(t);
    if (!b.kinematic) {
      body.setInterpolationWorldTransform(t);
      body.activate(true);
    }
    b.moved_this_step = true;
    b.requested_move = true;
    p.move_position.reset();
    p.move_rotation.reset();
    world_->updateSingleAabb(&body);
  }
  if (b.kinematic && !b.moved_this_step) body.setInterpolationWorldTransform(body.getWorldTransform());
  if (p.velocity) body.setLinearVelocity(to_bt(*p.velocity)), body.activate(true);
  if (p.angular_velocity) body.setAngularVelocity(to_bt(*p.angular_velocity)), body.activate(true);
  p.velocity.reset();
  p.angular_velocity.reset();
  if (p.force != Vec3(0, 0, 0) && !b.kinematic) {
    body.applyCentralForce(to_bt(p.force));
    body.activate(true);
  }
  p.force = Vec3(0, 0, 0);
  if (p.sleep == 1) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
  } else if (p.sleep == -1) {
    body.activate(true);
  }
  p.sleep = 0;

  if (!b.kinematic) {
    b.pre_linear = body.getLinearVelocity();
    b.pre_angular = body.getAngularVelocity();
    if (rb.interpolation == Interpolation::Interpolate) b.previous = body.getWorldTransform();
  }
}

void BulletWorld::sync_standalone(ColliderRec& c) {
  Collider& col = *c.collider;
  GameObject& o = col.object();
  bool resized = col.center != c.built_center || (c.box && c.box->size != c.built_size);
  if (!resized && o.transform_version() == c.version) return;
  Vec3 scale = o.lossy_scale();
  if (resized || scale != c.built_scale || o.layer() != c.info.layer) {
    world_->removeCollisionObject(c.object.get());
    place_collider(c);
    return;
  }
  c.object->setWorldTransform(object_transform(o, c.built_center * c.built_scale));
  world_->updateSingleAabb(c.object.get());
  c.version = o.transform_version();
}

void BulletWorld::build_vehicles() {
  for (auto& v : vehicles_) {
    btRigidBody* rb = v->body_ ? bullet_body(*v->body_) : nullptr;
    if (rb == v->built_for_) continue;
    if (v->vehicle_) {
      world_->removeAction(v->vehicle_.get());
      v->vehicle_.reset();
    }
    v->built_for_ = rb;
    if (!rb) continue;
    v->raycaster_ = std::make_unique<SolidRaycaster>(*world_, rb);
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle_ = std::make_unique<btRaycastVehicle>(tuning, rb, v->raycaster_.get());
    v->vehicle_->setCoordinateSystem(0, 1, 2);
    Vec3 com = v->body_->center_of_mass;
    const VehicleTuning& t = v->tuning_;
    for (const auto& w : v->wheels_) {
      btWheelInfo& info = v->vehicle_->addWheel(to_bt(w.connection - com), btVector3(0, -1, 0),
                                                btVector3(-1, 0, 0), t.suspension_rest, w.radius,
                                                tuning, w.front);
      info.m_suspensionStiffness = t.suspension_stiffness;
      info.m_wheelsDampingCompression = t.compression_damping;
      info.m_wheelsDampingRelaxation = t.relaxation_damping;
      info.m_maxSuspensionTravelCm = t.max_suspension_travel_cm;
      info.m_maxSuspensionForce = t.max_suspension_force;
      info.m_frictionSlip = t.friction_slip;
      info.m_rollInfluence = t.roll_influence;
    }
    world_->addAction(v->vehicle_.get());
  }
}

std::shared_ptr<VehicleLink> BulletWorld::add_vehicle(Rigidbody& body, std::vector<WheelSpec> wheels,
                                                      VehicleTuning tuning) {
  vehicles_.push_back(std::make_shared<VehicleLink>(body, std::move(wheels), tuning));
  return vehicles_.back();
}

void BulletWorld::remove_vehicle(VehicleLink& link) {
  auto it = std::find_if(vehicles_.begin(), vehicles_.end(),
                         [&](const auto& v) { return v.get() == &link; });
  if (it == vehicles_.end()) return;
  if ((*it)->vehicle_) world_->removeAction((*it)->vehicle_.get());
  vehicles_.erase(it);
}

void BulletWorld::sync(float dt) {
  if (dt > 0.0f && dt != last_dt_) {
    last_dt_ = dt;
    for (auto* b : bodies_) b->drag = -1;  // damping depends on the step
  }
  if (structure_dirty_) sync_structure();
  int iterations = 0;
  for (auto* b : bodies_) {
    if (b->rebuild) build_body(*b);
    sync_body(*b, dt);
    if (!b->kinematic && b->body->isActive()) iterations = std::max(iterations, b->rb->solver_iterations);
  }
  world_->getSolverInfo().m_numIterations = std::clamp(iterations > 0 ? iterations : 10, 1, 100);
  for (auto* c : colliders_)
    if (c->object) sync_standalone(*c);
  build_vehicles();
  for (auto& v : vehicles_)
    if (v->vehicle_) v->apply_inputs();
}

void BulletWorld::write_back() {
  for (auto* b : bodies_) {
    // Kinematic bodies are where their objects put them, unless a physics move took them.
    if (b->kinematic ? !b->requested_move : !b->body->isActive()) continue;
    GameObject& o = b->rb->object();
    const btTransform& t = b->body->getWorldTransform();
    Quat q = from_bt(t.getRotation());
    Vec3 p = from_bt(t.getOrigin());
    if (b->com != Vec3(0, 0, 0)) p -= q * b->com;
    o.set_pose(p, q);
    b->version = o.transform_version();
  }
}

void BulletWorld::step(double dt) {
  if (dispatching_ || dt <= 0.0) return;
  float fdt = static_cast<float>(dt);
  sync(fdt);
  world_->stepSimulation(fdt, 1, fdt);
  stepped_time_ += dt;
  write_back();
  scan_contacts();
}

void BulletWorld::frame_begin() {
  // Interpolated bodies showed a pose between steps; the step works from the real one.
  for (auto* b : bodies_) {
    if (!b->body || b->kinematic || b->rb->interpolation != Interpolation::Interpolate) continue;
    GameObject& o = b->rb->object();
    if (o.transform_version() != b->version) continue;  // moved by someone since: a teleport
    const btTransform& t = b->body->getWorldTransform();
    Quat q = from_bt(t.getRotation());
    o.set_pose(from_bt(t.getOrigin()) - q * b->com, q);
    b->version = o.transform_version();
  }
}

void BulletWorld::after_update() {
  if (!clock_) return;
  float alpha = std::clamp(static_cast<float>((clock_->time() - stepped_time_) / last_dt_), 0.0f, 1.0f);
  for (auto* b : bodies_) {
    if (!b->body || b->kinematic || b->rb->interpolation != Interpolation::Interpolate || !b->body->isActive())
      continue;
    GameObject& o = b->rb->object();
    if (o.transform_version() != b->version) continue;
    const btTransform& now = b->body->getWorldTransform();
    btVector3 p = b->previous.getOrigin().lerp(now.getOrigin(), alpha);
    btQuaternion r = b->previous.getRotation().slerp(now.getRotation(), alpha);
    Quat q = from_bt(r);
    o.set_pose(from_bt(p) - q * b->com, q);
    b->version = o.transform_version();
  }
}

// ---- contacts and events ----

namespace {
ColliderRec* resolve(const ObjectInfo* info, int index) {
  if (info->single) return info->single;
  auto& ch = info->body->children;
  if (ch.empty()) return nullptr;
  if (index < 0 || index >= static_cast<int>(ch.size())) index = 0;
  return ch[static_cast<std::size_t>(index)];
}
}  // namespace

void BulletWorld::scan_contacts() {
  pairs_.clear();
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    auto* ia = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
    if (!ia || !ib) continue;
    bool trigger = ia->trigger || ib->trigger;
    float limit = trigger ? 0.0f : solid_contact_distance;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > limit) continue;
      ColliderRec* ca = resolve(ia, pt.m_index0);
      ColliderRec* cb = resolve(ib, pt.m_index1);
      if (!ca || !cb || !ca->collider || !cb->collider || ca == cb) continue;
      btVector3 normal = pt.m_normalWorldOnB;  // from body 1 toward body 0
      btVector3 at = pt.getPositionWorldOnB();
      const BodyRec* ba = ia->body ? ia->body : ia->owner;
      const BodyRec* bb = ib->body ? ib->body : ib->owner;
      float speed = std::fabs((point_velocity(ba, at) - point_velocity(bb, at)).dot(normal));
      if (ca->serial > cb->serial) {
        std::swap(ca, cb);
        normal = -normal;
      }
      pairs_.push_back(Pair{(std::uint64_t(ca->serial) << 32) | cb->serial, ca, cb, trigger, 1, at,
                            normal, speed});
    }
  }
  // One entry per collider pair, keeping its first contact.
  std::stable_sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
  std::size_t w = 0;
  for (std::size_t r = 0; r < pairs_.size(); ++r) {
    if (w > 0 && pairs_[w - 1].key == pairs_[r].key) {
      ++pairs_[w - 1].contacts;
    } else {
      pairs_[w++] = pairs_[r];
    }
  }
  pairs_.resize(w);

  events_.clear();
  auto ev = [](Event::Kind k, const Pair& p) {
    return Event{k, p.a, p.b, p.trigger, p.contacts, from_bt(p.point), from_bt(p.normal), p.speed};
  };
  // Exits (trigger pairs only: collisions report their start alone).
  for (std::size_t i = 0, j = 0; i < previous_pairs_.size(); ++i) {
    while (j < pairs_.size() && pairs_[j].key < previous_pairs_[i].key) ++j;
    if ((j == pairs_.size() || pairs_[j].key != previous_pairs_[i].key) && previous_pairs_[i].trigger)
      events_.push_back(ev(Event::Exit, previous_pairs_[i]));
  }
  for (std::size_t j = 0, i = 0; j < pairs_.size(); ++j) {
    while (i < previous_pairs_.size() && previous_pairs_[i].key < pairs_[j].key) ++i;
    bool is_new = i == previous_pairs_.size() || previous_pairs_[i].key != pairs_[j].key;
    if (is_new) events_.push_back(ev(pairs_[j].trigger ? Event::Enter : Event::Hit, pairs_[j]));
  }
  for (const auto& p : pairs_)
    if (p.trigger) events_.push_back(ev(Event::Stay, p));
  std::swap(pairs_, previous_pairs_);

  dispatching_ = true;
  for (const auto& e : events_) dispatch(e);
  dispatching_ = false;
}

void BulletWorld::dispatch(const Event& e) {
  deliver(*e.a, *e.b, e, true);
  deliver(*e.b, *e.a, e, false);
}

void BulletWorld::deliver(ColliderRec& self, ColliderRec& other, const Event& e, bool self_is_a) {
  if (!self.collider || !other.collider) return;
  GameObject* targets[2] = {&self.collider->object(), nullptr};
  if (self.owner && self.owner->rb && &self.owner->rb->object() != targets[0])
    targets[1] = &self.owner->rb->object();
  Collision hit;
  if (e.kind == Event::Hit) {
    hit.other = &other.collider->object();
    hit.collider = other.collider;
    hit.this_collider = self.collider;
    hit.rigidbody = other.owner ? other.owner->rb : nullptr;
    hit.contact_count = e.contacts;
    hit.relative_speed = e.speed;
    hit.point = e.point;
    hit.normal = self_is_a ? e.normal : -e.normal;
  }
  std::vector<Component*> comps;
  for (GameObject* target : targets) {
    if (!target || target->destroyed()) continue;
    comps.clear();
    for (auto& c : target->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      // A handler may have hidden or removed either side meanwhile.
      if (!self.collider || !other.collider) return;
      if (!c->active_and_enabled()) continue;
      switch (e.kind) {
        case Event::Enter: c->on_trigger_enter(*other.collider); break;
        case Event::Stay: c->on_trigger_stay(*other.collider); break;
        case Event::Exit: c->on_trigger_exit(*other.collider); break;
        case Event::Hit: c->on_collision_enter(hit); break;
      }
    }
  }
}

void BulletWorld::report_collision(Collider& a, Collider& b, int contact_count, float relative_speed) {
  auto* ca = static_cast<ColliderRec*>(a.handle);
  auto* cb = static_cast<ColliderRec*>(b.handle);
  if (!ca || !cb || ca == cb) return;  // a collider that is not showing takes no part
  if (ca->serial > cb->serial) std::swap(ca, cb);
  Vec3 pa = ca->collider->object().position(), pb = cb->collider->object().position();
  Vec3 n = pa - pb;
  n = glm::length(n) > 1e-6f ? glm::normalize(n) : Vec3(0, 1, 0);
  Event e{Event::Hit, ca, cb, false, contact_count, (pa + pb) * 0.5f, n, relative_speed};
  bool was = dispatching_;
  dispatching_ = true;
  dispatch(e);
  dispatching_ = was;
}

std::optional<RaycastHit> BulletWorld::raycast(Vec3 from, Vec3 dir, float max_distance, bool hit_triggers) {
  if (glm::length(dir) < 1e-6f || max_distance <= 0) return std::nullopt;
  if (structure_dirty_ && !dispatching_) sync_structure();  // colliders added since the step
  Vec3 d = glm::normalize(dir);
  btVector3 a = to_bt(from), b = to_bt(from + d * max_distance);
  RayResult r = cast_ray(*world_, a, b, hit_triggers, nullptr);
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
