// One step: fields, teleports and requests into Bullet, the step, poses back to the objects.
#include "physics/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "physics/raycast.h"
#include "physics/world_detail.h"
#include "platform/clock.h"

namespace bl::physics {

namespace {
// Whether a kinematic body's basis is already the one a move to rotation `q` would build.
bool keeps_turn(const BodyRec& b, const Quat& q) {
  return b.turn_built && std::memcmp(&b.turn_asked, &q, sizeof(Quat)) == 0;
}

// Whether a body's fields may differ from what was last applied to Bullet: most bodies' never do,
// and they are then checked here in line, without the call.
bool fields_changed(const BodyRec& b, const Rigidbody& rb) {
  return b.relayered || rb.is_kinematic != b.kinematic || rb.center_of_mass != b.com ||
         rb.detect_collisions != b.collides || (!b.kinematic && rb.mass != b.mass) || rb.drag != b.drag ||
         rb.angular_drag != b.angular_drag || rb.use_gravity != b.gravity || rb.constraints != b.constraints;
}

// The Rigidbody's fields the world applies lie in one run of bytes, from drag to mass: the run is
// compared as bytes where the layout holds them all, and field by field otherwise.
constexpr std::size_t field_run = sizeof(BodyRec::fields_seen);

const unsigned char* field_bytes(const Rigidbody& rb) { return reinterpret_cast<const unsigned char*>(&rb.drag); }

bool run_holds_fields(const Rigidbody& rb) {
  const unsigned char* first = field_bytes(rb);
  auto inside = [&](const auto& field) {
    const auto* at = reinterpret_cast<const unsigned char*>(&field);
    return at >= first && at + sizeof(field) <= first + field_run;
  };
  return inside(rb.angular_drag) && inside(rb.use_gravity) && inside(rb.is_kinematic) &&
         inside(rb.detect_collisions) && inside(rb.constraints) && inside(rb.center_of_mass) && inside(rb.mass);
}

// Whether the fields are the very bytes they were when they last matched what was applied.
bool fields_as_seen(const BodyRec& b, const Rigidbody& rb) {
  return !b.relayered && b.fields_seen_valid && run_holds_fields(rb) &&
         std::memcmp(b.fields_seen, field_bytes(rb), field_run) == 0;
}

// Whether a body is a kinematic one that stood at the last step and changed in nothing since;
// with nothing asked of it either, its step is only its standing mark (most cars in dense
// traffic, at every step).
bool stands_unchanged(const BodyRec& b) {
  return b.resting && !b.rebuild && !b.touched && !b.reshaped && fields_as_seen(b, *b.rb);
}
}  // namespace

void BulletWorld::apply_body_fields(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  const bool relayered = std::exchange(b.relayered, false) && b.object->layer() != b.layer;
  if (rb.is_kinematic != b.kinematic || rb.center_of_mass != b.com || rb.detect_collisions != b.collides ||
      relayered) {
    build_body(b);
  }
  if (!b.kinematic && rb.mass != b.mass) {
    btRigidBody& body = *b.body;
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
    b.body->setDamping(damping_for(rb.drag, last_dt_), damping_for(rb.angular_drag, last_dt_));
  }
  if (rb.use_gravity != b.gravity) {
    btRigidBody& body = *b.body;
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
    btRigidBody& body = *b.body;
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

// What was asked of the body since the last step: moves, velocities, a force, sleep. Returns
// whether it moved.
bool BulletWorld::apply_requests(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  auto& p = rb.pending;
  const unsigned asked = std::exchange(rb.asked, 0);
  btRigidBody& body = *b.body;
  bool new_bounds = false;
  if (asked & (Rigidbody::AskedMovePosition | Rigidbody::AskedMoveRotation)) {
    btTransform t = body.getWorldTransform();
    if ((asked & Rigidbody::AskedMoveRotation) && !keeps_turn(b, rb.turn_to)) {
      t.setRotation(to_bt(rb.turn_to));
      b.turn_asked = rb.turn_to;
      b.turn_built = b.kinematic;  // a dynamic body's basis moves on in the step
      b.turn_read_valid = false;
    }
    if (asked & Rigidbody::AskedMovePosition) t.setOrigin(to_bt(rb.move_to));
    if (b.com != Vec3(0, 0, 0)) t.setOrigin(t.getOrigin() + t.getBasis() * to_bt(b.com));
    body.setWorldTransform(t);
    if (!b.kinematic) {
      body.setInterpolationWorldTransform(t);
      body.activate(true);
    }
    b.moved_this_step = true;
    b.requested_move = true;
    new_bounds = true;
  }
  if (asked & Rigidbody::AskedVelocity) {
    if (p.velocity || p.angular_velocity) b.resting = false;
    if (p.velocity) body.setLinearVelocity(to_bt(*p.velocity)), body.activate(true);
    if (p.angular_velocity) body.setAngularVelocity(to_bt(*p.angular_velocity)), body.activate(true);
    p.velocity.reset();
    p.angular_velocity.reset();
  }
  if (asked & Rigidbody::AskedForce) {
    if (p.force != Vec3(0, 0, 0) && !b.kinematic) {
      body.applyCentralForce(to_bt(p.force));
      body.activate(true);
    }
    p.force = Vec3(0, 0, 0);
  }
  if (asked & Rigidbody::AskedSleep) {
    if (p.sleep == 1) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.setActivationState(ISLAND_SLEEPING);
    } else if (p.sleep == -1) {
      body.activate(true);
    }
    p.sleep = 0;
  }
  return new_bounds;
}

void BulletWorld::sync_body(BodyRec& b, float dt) {
  // The object, and Bullet's body past its record, are read only when there is something to do
  // with them: a standing kinematic car costs its record's first line and its fields' line.
  Rigidbody& rb = *b.rb;
  if (!fields_as_seen(b, rb)) {
    if (fields_changed(b, rb)) apply_body_fields(b);
    // Kept only once they match, so that a field that never does (a NaN) is looked at each step.
    b.fields_seen_valid = run_holds_fields(rb) && !fields_changed(b, rb);
    if (b.fields_seen_valid) std::memcpy(b.fields_seen, field_bytes(rb), field_run);
  }
  // Child colliders whose shape changed rebuild the compound.
  if (b.reshaped) {
    b.reshaped = false;
    for (auto* c : b.children) {
      if (c->collider->center() != c->built_center || (c->box && c->box->size() != c->built_size)) {
        build_body(b);
        break;
      }
    }
  }
  b.moved_this_step = false;
  b.requested_move = false;
  bool new_bounds = false;
  if (std::exchange(b.touched, false) && b.object->transform_version() != b.version) {
    // Someone set the object's pose: a teleport.
    GameObject& o = *b.object;
    b.turn_built = b.turn_read_valid = false;
    btRigidBody& body = *b.body;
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
    new_bounds = true;
  }
  // Most bodies have nothing asked of them this step: their requests stay unread.
  if (rb.asked && apply_requests(b)) new_bounds = true;
  if (b.kinematic) rest_kinematic(b);
  if (b.kinematic && !b.moved_this_step) mark_standing(b);
  // The world's step gives every active body new bounds in one batch; one that moved and is
  // asleep (put to sleep right after a teleport) gets them now.
  if (new_bounds && !b.body->isActive()) world_->updateSingleAabb(b.body.get());

  if (!b.kinematic) {
    const btRigidBody& body = *b.body;
    b.pre_linear = body.getLinearVelocity();
    b.pre_angular = body.getAngularVelocity();
    if (rb.interpolation == Interpolation::Interpolate) b.previous = body.getWorldTransform();
  }
}

void BulletWorld::mark_standing(BodyRec& b) {
  if (b.place_layout != world_->layout()) {
    b.place = world_->place_of(*b.body);
    b.place_layout = world_->layout();
  }
  world_->mark_standing(b.place);
}

// A kinematic body that did not move this step stands: the world's step leaves it out of its
// bounds and motion passes (StepWorld), so its standing velocity is set here.
void BulletWorld::rest_kinematic(BodyRec& b) {
  if (b.moved_this_step) {
    b.resting = false;
    return;
  }
  // Still standing since the last step: what this would write is there already, and leaving the
  // body unread spares a standing car's memory.
  if (b.resting) return;
  b.resting = true;
  btRigidBody& body = *b.body;
  body.setInterpolationWorldTransform(body.getWorldTransform());
  const btVector3 zero(0, 0, 0);
  body.setLinearVelocity(zero);
  body.setAngularVelocity(zero);
  body.setInterpolationLinearVelocity(zero);
  body.setInterpolationAngularVelocity(zero);
}

namespace {
// Whether a value still holds the very bits it was built from.
bool unchanged(const Vec3& now, const Vec3& built) { return std::memcmp(&now, &built, sizeof(Vec3)) == 0; }

bool resized(const ColliderRec& c) {
  return !unchanged(c.collider->center(), c.built_center) || (c.box && !unchanged(c.box->size(), c.built_size));
}

bool needs_sync(const ColliderRec& c) {
  const GameObject& o = c.collider->object();
  return o.transform_version() != c.version || o.layer() != c.info.layer || resized(c);
}
}  // namespace

void BulletWorld::sync_standalone(ColliderRec& c) {
  Collider& col = *c.collider;
  GameObject& o = col.object();
  Vec3 scale = o.lossy_scale();
  if (resized(c) || scale != c.built_scale || o.layer() != c.info.layer) {
    remove_standalone(c);
    place_collider(c);
    return;
  }
  c.object->setWorldTransform(object_transform(o, c.built_center * c.built_scale));
  world_->updateSingleAabb(c.object.get());
  c.version = o.transform_version();
}

// Only the records told of a change since the last step are looked at, in registration order
// as when every one was.
void BulletWorld::sync_changed_colliders() {
  if (changed_colliders_.empty()) return;
  std::sort(changed_colliders_.begin(), changed_colliders_.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
  for (auto* c : changed_colliders_) {
    c->queued = false;
    if (c->object && needs_sync(*c)) sync_standalone(*c);
  }
  changed_colliders_.clear();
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
    v->raycaster_ = std::make_unique<SolidRaycaster>(*broadphase_, rb);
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

std::shared_ptr<RaycastWheels> BulletWorld::add_vehicle(Rigidbody& body, std::vector<WheelMount> wheels,
                                                        VehicleTuning tuning) {
  vehicles_.push_back(std::make_shared<VehicleLink>(body, std::move(wheels), tuning));
  return vehicles_.back();
}

void BulletWorld::remove_vehicle(RaycastWheels& wheels) {
  auto it = std::find_if(vehicles_.begin(), vehicles_.end(),
                         [&](const auto& v) { return v.get() == &wheels; });
  if (it == vehicles_.end()) return;
  if ((*it)->vehicle_) world_->removeAction((*it)->vehicle_.get());
  vehicles_.erase(it);
}

void BulletWorld::sync(float dt) {
  if (dt > 0.0f && dt != last_dt_) {
    last_dt_ = dt;
    for (auto* b : bodies_) {
      b->drag = -1;  // damping depends on the step
      b->fields_seen_valid = false;
    }
  }
  if (structure_dirty_) sync_structure();
  world_->begin_standing();
  int iterations = 0;
  written_back_.clear();
  for (auto* b : bodies_) {
    if (!b->rb->asked && stands_unchanged(*b)) {
      mark_standing(*b);
      continue;
    }
    if (b->rebuild) build_body(*b);
    sync_body(*b, dt);
    // Kinematic bodies are where their objects put them, unless a physics move took them.
    if (!b->kinematic || b->requested_move) written_back_.push_back(b);
    if (!b->kinematic && b->body->isActive()) iterations = std::max(iterations, b->rb->solver_iterations);
  }
  world_->getSolverInfo().m_numIterations = std::clamp(iterations > 0 ? iterations : 10, 1, 100);
  sync_changed_colliders();
  build_vehicles();
  for (auto& v : vehicles_)
    if (v->vehicle_) v->apply_inputs();
}

// The world's own pose write: not a teleport, so the object's mark is cleared with it.
void BulletWorld::pose_object(BodyRec& b, Vec3 position, Quat rotation) {
  b.object->set_pose(position, rotation);
  b.version = b.object->transform_version();
  b.touched = false;
}

void BulletWorld::write_back() {
  for (auto* b : written_back_) {
    if (!b->kinematic && !b->body->isActive()) continue;
    const btTransform& t = b->body->getWorldTransform();
    Quat q = b->turn_read;
    if (!b->turn_read_valid) {
      q = from_bt(t.getRotation());
      b->turn_read = q;
      b->turn_read_valid = b->turn_built;
    }
    Vec3 p = from_bt(t.getOrigin());
    if (b->com != Vec3(0, 0, 0)) p -= q * b->com;
    pose_object(*b, p, q);
  }
}

void BulletWorld::step(double dt) {
  if (dispatching_ || dt <= 0.0) return;
  float fdt = static_cast<float>(dt);
  sync(fdt);
  world_->stepSimulation(fdt, 1, fdt);
  // Leaves kept from before the step are stale; the wheels' hold for the step just taken only.
  sweep_leaves_.forget();
  for (auto& v : vehicles_)
    if (v->raycaster_) v->raycaster_->forget();
  stepped_time_ += dt;
  write_back();
  scan_contacts();
}

const std::vector<BodyRec*>& BulletWorld::dynamic_bodies() {
  if (std::exchange(dynamic_bodies_dirty_, false)) {
    dynamic_bodies_.clear();
    for (auto* b : bodies_)
      if (b->body && !b->kinematic) dynamic_bodies_.push_back(b);
  }
  return dynamic_bodies_;
}

void BulletWorld::frame_begin() {
  // Interpolated bodies showed a pose between steps; the step works from the real one.
  for (auto* b : dynamic_bodies()) {
    if (b->rb->interpolation != Interpolation::Interpolate) continue;
    if (b->object->transform_version() != b->version) continue;  // moved by someone since: a teleport
    const btTransform& t = b->body->getWorldTransform();
    Quat q = from_bt(t.getRotation());
    pose_object(*b, from_bt(t.getOrigin()) - q * b->com, q);
  }
}

void BulletWorld::after_update() {
  if (!clock_) return;
  float alpha = std::clamp(static_cast<float>((clock_->time() - stepped_time_) / last_dt_), 0.0f, 1.0f);
  for (auto* b : dynamic_bodies()) {
    if (b->rb->interpolation != Interpolation::Interpolate || !b->body->isActive()) continue;
    if (b->object->transform_version() != b->version) continue;
    const btTransform& now = b->body->getWorldTransform();
    btVector3 p = b->previous.getOrigin().lerp(now.getOrigin(), alpha);
    btQuaternion r = b->previous.getRotation().slerp(now.getRotation(), alpha);
    Quat q = from_bt(r);
    pose_object(*b, from_bt(p) - q * b->com, q);
  }
}

}  // namespace bl::physics
