/*
 * Keeps the object tree's transforms and visibility up to date and drives the life of the
 * components on it. A transform change counts up a version through the whole subtree, and world
 * values are worked out again only when asked for. A visibility change runs down the live children
 * and is reported to the scene's runtime object by object. Components move between wake and sleep
 * as they are enabled or disabled, and pass delayed calls and routines to the runtime's scheduler.
 */
#include "platform/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene_runtime.h"
#include "engine/scheduler.h"
#include "platform/check.h"

namespace bl {

namespace {
// The cast is unchecked: any Scene that gets here must be a SceneImpl.
SceneRuntime& runtime_of(const Scene& scene) { return static_cast<const SceneImpl&>(scene).runtime(); }
}  // namespace

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), name_(std::move(name)), id_(id) {}

GameObject::~GameObject() {
  // References share the anchor and may outlive the object; clearing it lets them see that the
  // object is gone.
  if (anchor_) anchor_->object = nullptr;
}

ObjectRef::ObjectRef(GameObject* object) {
  if (!object) return;
  // The anchor is made at the first reference and shared by later ones, so an object nobody refers
  // to allocates none.
  if (!object->anchor_) object->anchor_ = std::make_shared<Anchor>(Anchor{object});
  anchor_ = object->anchor_;
}

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::set_layer(int layer) {
  BL_CHECK(layer >= 0 && layer <= 31, "a layer is 0 to 31");
  // After a failed check the value is still brought into range: 40 becomes 31.
  layer = std::clamp(layer, 0, 31);
  if (layer == layer_) return;
  layer_ = layer;
  // Watchers hear of a layer change through the same call as a move.
  if (watcher_) notify_watchers();
}

// The cached answer is kept current only for live objects; others walk up their parents.
bool GameObject::showing() const { return live_ ? showing_cached_ : showing_walk(); }

bool GameObject::showing_walk() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::set_active(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (live_ && !destroyed_) update_showing(parent_ ? parent_->showing() : true);
}

void GameObject::update_showing(bool parent_showing) {
  const bool now = parent_showing && active_;
  // Stored before the runtime is told, so code that runs from the notice already reads the new
  // state.
  if (now != showing_cached_) {
    showing_cached_ = now;
    runtime_of(*scene_).showing_changed(*this);
  }
  // Children follow their parent, and one that is inactive itself stays hidden whatever `now` is.
  for (auto* ch : children_)
    if (ch->live_ && !ch->destroyed_) ch->update_showing(now);
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_) return;
  // Walks up from the new parent before anything is changed, so a refused move leaves the tree as
  // it was. A loop in the tree would make the walks up and down endless.
  for (const GameObject* p = parent; p; p = p->parent_)
    if (!BL_CHECK(p != this, "an object cannot move under itself or its own descendant")) return;
  // Read while the old parent is still linked; afterwards the same calls would answer for the new
  // place.
  const Vec3 world_pos = position();
  const Quat world_rot = rotation();
  const Vec3 world_scale = lossy_scale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (live_) runtime_of(*scene_).hierarchy_changed();
  if (keep_world) {
    set_pose(world_pos, world_rot);
    // Component by component: world scale 6 under a parent of scale 2 needs local scale 3.
    const Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3(1);
    local_scale_ = world_scale / ps;
  }
  // Needed even after set_pose, because the scale was written after its notice, and without
  // keep_world nothing has marked the change yet.
  mark_transform_dirty();
  if (live_ && !destroyed_) update_showing(parent_ ? parent_->showing() : true);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

GameObject* GameObject::find_descendant(std::string_view n) const {
  // Depth first: a match below the first child is returned before a second child of that name. The
  // object itself is not tested.
  for (auto* ch : children_) {
    if (ch->name_ == n) return ch;
    if (auto* d = ch->find_descendant(n)) return d;
  }
  return nullptr;
}

void GameObject::set_local_position(Vec3 p) {
  local_position_ = p;
  mark_transform_dirty();
}
void GameObject::set_local_rotation(Quat q) {
  local_rotation_ = glm::normalize(q);
  mark_transform_dirty();
}
void GameObject::set_local_scale(Vec3 s) {
  local_scale_ = s;
  mark_transform_dirty();
}

// Needs a parent, as does rotation_in_parent.
Vec3 GameObject::position_in_parent() const {
  return Vec3(parent_->world_matrix() * Vec4(local_position_, 1.0f));
}

Quat GameObject::rotation_in_parent() const {
  // Comparing with this object's own version is enough, since a parent's change counts up its
  // children's versions too.
  if (rotation_cache_version_ != transform_version_) {
    rotation_cache_ = parent_->rotation() * local_rotation_;
    rotation_cache_version_ = transform_version_;
  }
  return rotation_cache_;
}

Vec3 GameObject::lossy_scale() const {
  if (!parent_) return local_scale_;
  if (scale_cache_version_ != transform_version_) {
    // A plain product of scales that leaves rotation out, so under a rotated, unevenly scaled
    // parent it only approximates the matrix's real scale.
    scale_cache_ = parent_->lossy_scale() * local_scale_;
    scale_cache_version_ = transform_version_;
  }
  return scale_cache_;
}

void GameObject::set_position(Vec3 p) {
  if (!parent_) {
    set_local_position(p);
    return;
  }
  set_local_position(Vec3(parent_->inverse_world_matrix() * Vec4(p, 1.0f)));
}

void GameObject::set_rotation(Quat q) {
  // Solves parent * local = q for the local rotation.
  set_local_rotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// Both parts written before one change notice: the subtree and the watchers are told once.
void GameObject::set_pose(Vec3 p, Quat q) {
  if (parent_) {
    local_position_ = Vec3(parent_->inverse_world_matrix() * Vec4(p, 1.0f));
    q = glm::inverse(parent_->rotation()) * q;
  } else {
    local_position_ = p;
  }
  local_rotation_ = glm::normalize(q);
  mark_transform_dirty();
}

// Every change of this object's or a parent's transform counts up transform_version, so the
// matrix is worked out again only after one.
const Mat4& GameObject::world_matrix() const {
  if (world_cache_version_ == transform_version_) return world_cache_;
  Mat4 local = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
               glm::scale(Mat4(1.0f), local_scale_);
  world_cache_ = parent_ ? parent_->world_matrix() * local : local;
  world_cache_version_ = transform_version_;
  return world_cache_;
}

// Objects placed in a parent's frame each frame (a camera under a rig, the minimap's camera)
// ask for the same parent's inverse again and again.
const Mat4& GameObject::inverse_world_matrix() const {
  if (inverse_cache_version_ != transform_version_) {
    inverse_cache_ = glm::inverse(world_matrix());
    inverse_cache_version_ = transform_version_;
  }
  return inverse_cache_;
}

void GameObject::rotate_local(Vec3 axis, float deg) {
  // Multiplied on the right, so the axis is taken in the object's own frame.
  set_local_rotation(local_rotation_ * angle_axis_deg(deg, axis));
}

void GameObject::mark_transform_dirty() {
  // Counted up before the watchers run, so one that asks for the world matrix gets the new one.
  // The children are marked after that.
  ++transform_version_;
  if (watcher_) notify_watchers();
  for (auto* ch : children_) ch->mark_transform_dirty();
}

void GameObject::watch_transform(TransformWatcher& watcher) {
  if (destroyed_) return;
  // watcher_ holds the first and the vector the rest, so a null watcher_ means there are none.
  // Registering twice means being called twice, and each unwatch removes one entry.
  if (!watcher_)
    watcher_ = &watcher;
  else
    more_watchers_.push_back(&watcher);
}

void GameObject::unwatch_transform(TransformWatcher& watcher) {
  if (watcher_ == &watcher) {
    // The next one moves up, so the calls keep the order of registration.
    watcher_ = nullptr;
    if (!more_watchers_.empty()) {
      watcher_ = more_watchers_.front();
      more_watchers_.erase(more_watchers_.begin());
    }
    return;
  }
  auto it = std::find(more_watchers_.begin(), more_watchers_.end(), &watcher);
  if (it != more_watchers_.end()) more_watchers_.erase(it);
}

// Out of line: most objects have no watcher, and a move of theirs costs the one test above.
void GameObject::notify_watchers() {
  // A destroyed object drops its watchers without calling them.
  if (destroyed_) {
    watcher_ = nullptr;
    more_watchers_.clear();
    return;
  }
  watcher_->transform_changed(*this);
  // transform_changed must leave this object's list of watchers as it is, because the loop walks
  // it in place.
  for (auto* w : more_watchers_) w->transform_changed(*this);
}

void GameObject::attach(std::unique_ptr<Component> c, unsigned frame_callbacks) {
  // Set first, because registering and waking may already ask the component for its object.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  runtime_of(*scene_).register_component(ref, frame_callbacks);
  // On an object that is not live or not showing, the component is only registered and awake does
  // not run yet.
  if (live_ && showing_cached_ && !destroyed_) ref.wake();
}

// ---- Component ----

Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }

bool Component::active_and_enabled() const { return enabled_ && object_ && object_->showing(); }

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (e && object_) runtime_of(object_->scene()).component_enabled();
  // Before the component is attached, or while its object is not live and showing, only the flag
  // changes and no callback runs.
  if (!object_ || !object_->live_ || object_->destroyed_ || !object_->showing_cached_) return;
  if (e)
    wake();
  else
    sleep();
}

void Component::wake() {
  // awake runs once in a component's life, even if it is disabled. The flag is set first so that a
  // wake from inside awake does not run it again.
  if (!awoken_) {
    awoken_ = true;
    awake();
  }
  // awake may have hidden, disabled or destroyed its own object.
  if (enabled_ && !enabled_notified_ && object_->showing_cached_ && !object_->destroyed_) {
    // Pairs the callbacks: on_enable does not repeat until sleep has cleared the flag, and
    // on_disable runs only after an on_enable.
    enabled_notified_ = true;
    on_enable();
  }
}

void Component::sleep() {
  if (!enabled_notified_) return;
  enabled_notified_ = false;
  on_disable();
}

void Component::invoke(OpName op, double delay) {
  if (!check_op(class_info(), op) || object_->destroyed_) return;
  // The -1.0 stands where invoke_repeating passes its period.
  runtime_of(object_->scene()).scheduler().invoke(*this, op.text, delay, -1.0);
}

void Component::invoke_repeating(OpName op, double delay, double period) {
  if (!check_op(class_info(), op) || object_->destroyed_) return;
  runtime_of(object_->scene()).scheduler().invoke(*this, op.text, delay, period);
}

void Component::cancel_invoke(OpName op) {
  if (!check_op(class_info(), op)) return;
  runtime_of(object_->scene()).scheduler().cancel(*this, op.text);
}

void Component::cancel_invoke() { runtime_of(object_->scene()).scheduler().cancel(*this, {}); }

bool Component::is_invoking(OpName op) const {
  return check_op(class_info(), op) && runtime_of(object_->scene()).scheduler().is_invoking(*this, op.text);
}

// Runs the operation at once. Unlike invoke, an unknown name is not reported, only answered with
// false.
bool Component::call(std::string_view op, const Value& arg) {
  const OpInfo* info = class_info().op(op);
  if (!info) return false;
  info->call(*this, arg);
  return true;
}

void Component::start_routine(Routine routine) {
  // Like a hidden object's, a destroyed or hidden component's routines would never run.
  if (object_->destroyed_ || !object_->showing()) return;
  runtime_of(object_->scene()).scheduler().start_routine(*this, std::move(routine));
}

void Component::stop_all_routines() { runtime_of(object_->scene()).scheduler().stop_routines(*this); }

BL_REFLECT(Component) { (void)b; }

// Checks the name when the call is asked for, so a misspelt operation is reported with the place
// in `op.where` and not when the delay has run out.
bool check_op(const ClassInfo& info, const OpName& op) {
  if (info.op(op.text)) return true;
  return check_failed("", info.name + " has no operation \"" + std::string(op.text) + "\"", op.where);
}

namespace detail {
GameObject* object_of(const Component* c) { return c ? &c->object() : nullptr; }
std::string template_name(const Template* t) { return t ? t->name : std::string(); }
}  // namespace detail

}  // namespace bl
