#pragma once
// The physics world over Bullet. Registered bodies and colliders are mirrored into Bullet at
// the start of each step (new and changed ones, teleports noticed through the objects'
// transform versions, standalone colliders through watching their objects, requests such as
// velocities and moves); after the step the poses of
// moving bodies are written back to their objects and the contact manifolds are turned into
// trigger enter / stay / exit and collision enter events.
//
// Event order is stable: exits, then enters, then stays, each in the order of the pair's
// collider registration numbers; each event reaches the lower-numbered side first.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/subsystem.h"
#include "physics/raycast.h"
#include "physics/raycast_vehicle.h"
#include "physics/records.h"
#include "physics/step_world.h"
#include "platform/physics.h"

namespace bl {
class Clock;
}

namespace bl::physics {

class PairFilter;

class BulletWorld final : public PhysicsWorld, public EngineSubsystem {
 public:
  // `clock` (optional) lets interpolated bodies show their pose between steps.
  explicit BulletWorld(const Clock* clock = nullptr);
  ~BulletWorld() override;

  // PhysicsWorld
  void step(double dt) override;
  std::optional<RaycastHit> raycast(Vec3 from, Vec3 dir, float max_distance,
                                    bool hit_triggers = false) override;
  std::optional<RaycastHit> sphere_cast_static(Vec3 from, Vec3 dir, float radius, float max_distance) override;
  Vec3 gravity() const override { return gravity_; }
  void set_gravity(Vec3 g) override;
  void set_layer_collision(int a, int b, bool collide) override;
  bool layers_collide(int a, int b) const override;
  void report_collision(Collider& a, Collider& b, int contact_count, float relative_speed) override;
  void attach(Rigidbody& body) override;
  void detach(Rigidbody& body) override;
  void attach(Collider& collider) override;
  void detach(Collider& collider) override;
  void changed(Collider& collider) override;

  // EngineSubsystem: interpolated bodies are posed between steps before late_update, and put
  // back at their real pose before the next frame's steps.
  void frame_begin() override;
  void after_update() override;

  std::shared_ptr<RaycastWheels> add_vehicle(Rigidbody& body, std::vector<WheelMount> wheels,
                                             VehicleTuning tuning) override;
  void remove_vehicle(RaycastWheels& wheels) override;
  const std::vector<std::shared_ptr<VehicleLink>>& vehicles() const { return vehicles_; }

  // The Bullet body of a registered Rigidbody once it has been built (after a step), or null.
  static btRigidBody* bullet_body(const Rigidbody& rb);
  // The same, for a caller about to set its velocities: a standing kinematic body's rest is
  // then written afresh at the next step.
  static btRigidBody* bullet_body_to_stir(Rigidbody& rb);
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  std::size_t body_count() const { return bodies_.size(); }
  std::size_t collider_count() const { return colliders_.size(); }

 private:
  struct Pair {
    std::uint64_t key;   // lower serial << 32 | higher serial
    ColliderRec* a;      // the lower serial
    ColliderRec* b;
    bool trigger;
    int contacts;
    btVector3 point, normal;  // normal from b toward a
    float speed;
  };
  struct Event {
    enum Kind { Exit, Enter, Stay, Hit } kind;
    ColliderRec* a;
    ColliderRec* b;
    bool trigger;
    int contacts;
    Vec3 point, normal;
    float speed;
  };

  void sync(float dt);
  void sync_structure();
  void place_collider(ColliderRec& c);
  void build_body(BodyRec& b);
  void remove_body_from_world(BodyRec& b);
  void remove_standalone(ColliderRec& c);
  void apply_body_fields(BodyRec& b);
  void sync_body(BodyRec& b, float dt);
  bool apply_requests(BodyRec& b);
  void rest_kinematic(BodyRec& b);
  // Marks a kinematic body that does not move this step for the world's step to pass over.
  void mark_standing(BodyRec& b);
  void sync_standalone(ColliderRec& c);
  void sync_changed_colliders();
  void watch(ColliderRec& c, bool on);
  void build_vehicles();
  void write_back();
  void pose_object(BodyRec& b, Vec3 position, Quat rotation);
  // Dynamic bodies, the only ones frame_begin and after_update pose.
  const std::vector<BodyRec*>& dynamic_bodies();
  void scan_contacts();
  void dispatch(const Event& e);
  void deliver(ColliderRec& self, ColliderRec& other, const Event& e, bool self_is_a);
  void free_dead();
  std::optional<RaycastHit> to_hit(const RayResult& r, float max_distance);

  btTransform object_transform(const GameObject& o, Vec3 com) const;

  const Clock* clock_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<QuietBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<StepWorld> world_;
  std::unique_ptr<PairFilter> filter_;
  Vec3 gravity_{0, -9.81f, 0};
  std::uint32_t layer_mask_[32];

  std::deque<ColliderRec> collider_store_;  // stable addresses; dead ones are recycled
  std::deque<BodyRec> body_store_;
  std::vector<ColliderRec*> colliders_;     // live, in registration order
  std::vector<BodyRec*> bodies_;
  std::vector<BodyRec*> dynamic_bodies_;
  bool dynamic_bodies_dirty_ = true;  // a body came, went or was built since the list was made
  std::vector<BodyRec*> written_back_;  // this step's bodies whose pose may go back to their objects
  std::vector<ColliderRec*> free_colliders_;
  std::vector<BodyRec*> free_bodies_;
  std::vector<ColliderRec*> dead_colliders_;
  std::vector<ColliderRec*> changed_colliders_;  // standalone records whose object moved or changed
  std::vector<BodyRec*> dead_bodies_;
  std::vector<std::shared_ptr<VehicleLink>> vehicles_;
  std::uint32_t next_serial_ = 1;
  bool structure_dirty_ = false;
  // The last sphere sweep's leaves, for a narrower one along the same way (the camera's two);
  // forgotten whenever the trees change.
  LeafCache sweep_leaves_;

  std::vector<Pair> pairs_, previous_pairs_;
  std::vector<Event> events_;
  bool dispatching_ = false;
  double stepped_time_ = 0.0;
  float last_dt_ = 0.02f;
};

}  // namespace bl::physics
