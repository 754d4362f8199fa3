#pragma once
// Scene objects and their components. An object has a name, a tag, a layer, a transform
// relative to its parent, ordered children and components. It is showing when it and all its
// parents are active; components of an object that is not showing get no per-frame, physics
// or trigger calls.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace bl {

class Component;
class Scene;
class Engine;
class Collider;
struct Collision;
class GameObject;

// Told when a watched object's world pose or scale changes (its own move or a parent's) or its
// layer changes; called at once, from inside the change, so it should only note the change. A
// watcher must not watch or unwatch objects from inside the call. Watchers are dropped when
// their object is destroyed and never called for a destroyed object.
class TransformWatcher {
 public:
  virtual void transform_changed(GameObject& object) = 0;

 protected:
  ~TransformWatcher() = default;
};

// A reference to a scene object that reads null once the object is gone (freed at the end of
// the frame it was destroyed in), like a generation-checked handle: a holder that outlives its
// target, across a scene change or after a despawn, finds null instead of freed memory. It
// converts to and from GameObject*, so it reads like the pointer it replaces.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(GameObject* object);
  ObjectRef(GameObject& object) : ObjectRef(&object) {}

  GameObject* get() const { return anchor_ ? anchor_->object : nullptr; }
  operator GameObject*() const { return get(); }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }

 private:
  friend class GameObject;
  // Shared by the object and every reference to it; the object clears it as it goes.
  struct Anchor {
    GameObject* object;
  };
  std::shared_ptr<const Anchor> anchor_;
};

template <class T, class C>
T* component_cast(C* c);  // defined below Component

class GameObject {
 public:
  GameObject(Scene& scene, std::string name, std::uint64_t id);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool has_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer);
  std::uint64_t id() const { return id_; }

  // "show" and "hide".
  bool active_self() const { return active_; }
  void set_active(bool active);
  void show() { set_active(true); }
  void hide() { set_active(false); }
  bool showing() const;

  GameObject* parent() const { return parent_; }
  // Re-parents the object; with keep_world the world pose is kept, else the local pose.
  void set_parent(GameObject* parent, bool keep_world = true);
  std::size_t child_count() const { return children_.size(); }
  GameObject* child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject& root();
  // First descendant (depth first) with that name, or null.
  GameObject* find_descendant(std::string_view name) const;

  // Transform. Local values are relative to the parent.
  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);
  // A top-level object's world pose is its local one, asked for far more often than any other.
  Vec3 position() const { return parent_ ? position_in_parent() : local_position_; }
  Quat rotation() const { return parent_ ? rotation_in_parent() : local_rotation_; }
  void set_position(Vec3 p);
  void set_rotation(Quat q);
  void set_pose(Vec3 p, Quat q);
  // Kept until the next change of this object's or a parent's transform: hold a copy, not the
  // reference, across a change.
  const Mat4& world_matrix() const;
  const Mat4& inverse_world_matrix() const;
  Vec3 lossy_scale() const;
  // Turns the object by `deg` degrees about one of its own axes.
  void rotate_local(Vec3 axis, float deg);
  // Counts every transform change; the physics layer uses it to notice teleports.
  std::uint64_t transform_version() const { return transform_version_; }
  // A watcher registered twice is called twice and must be unwatched twice.
  void watch_transform(TransformWatcher& watcher);
  void unwatch_transform(TransformWatcher& watcher);

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned), frame_callbacks_of<T>());
    return ref;
  }
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = component_cast<T>(c.get())) return t;
    return nullptr;
  }
  // The component on this object or its descendants (depth first); hidden ones only when asked.
  template <class T>
  T* get_component_in_children(bool include_hidden = false) const {
    if (auto* t = get_component<T>()) return t;
    for (auto* ch : children_) {
      if (!include_hidden && !ch->active_self()) continue;
      if (auto* t = ch->get_component_in_children<T>(include_hidden)) return t;
    }
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_hidden = false) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_)
      if (include_hidden || ch->active_self()) ch->get_components_in_children<T>(out, include_hidden);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  bool destroyed() const { return destroyed_; }

 private:
  friend class Scene;
  friend class Component;
  friend class SceneRuntime;
  friend class ObjectRef;
  // Which per-frame calls a class overrides, so the frame loop visits only those components.
  enum FrameCallback : unsigned { FixedUpdate = 1, Update = 2, LateUpdate = 4, VisibilityEvents = 8 };
  template <class T>
  static constexpr unsigned frame_callbacks_of() {
    using Base = void (Component::*)();
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixed_update), Base>) m |= FixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), Base>) m |= Update;
    if constexpr (!std::is_same_v<decltype(&T::late_update), Base>) m |= LateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::on_became_visible), Base> ||
                  !std::is_same_v<decltype(&T::on_became_invisible), Base>)
      m |= VisibilityEvents;
    return m;
  }
  void attach(std::unique_ptr<Component> c, unsigned frame_callbacks);
  void mark_transform_dirty();
  Vec3 position_in_parent() const;
  Quat rotation_in_parent() const;
  void notify_watchers();
  void update_showing(bool parent_showing);
  bool showing_walk() const;  // every object up to the root is active

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  std::uint64_t id_;
  bool active_ = true;
  bool showing_cached_ = false;  // last showing state the components were told about
  bool live_ = false;            // lifecycle calls run (false while a tree is being built)
  bool destroyed_ = false;
  int visibility_listeners_ = 0;  // components that take became-visible / invisible events
  GameObject* parent_ = nullptr;
  // A move reads these three for every object of the moved tree, so they sit together; the
  // watchers outlive the components, which may unwatch as they go.
  std::uint64_t transform_version_ = 0;
  std::vector<GameObject*> children_;
  // The first watcher sits in the object, as most watched objects have one; the rest after it.
  TransformWatcher* watcher_ = nullptr;
  std::vector<TransformWatcher*> more_watchers_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_ = identity_rotation();
  Vec3 local_scale_{1, 1, 1};
  // The world matrix, its inverse, the world rotation and scale as of transform_version_ (worked
  // out on demand).
  mutable Mat4 world_cache_{1.0f};
  mutable std::uint64_t world_cache_version_ = ~std::uint64_t{0};
  mutable Mat4 inverse_cache_{1.0f};
  mutable std::uint64_t inverse_cache_version_ = ~std::uint64_t{0};
  mutable Quat rotation_cache_ = identity_rotation();
  mutable std::uint64_t rotation_cache_version_ = ~std::uint64_t{0};
  mutable Vec3 scale_cache_{1, 1, 1};
  mutable std::uint64_t scale_cache_version_ = ~std::uint64_t{0};
  // Made with the first ObjectRef to this object.
  std::shared_ptr<ObjectRef::Anchor> anchor_;
};

// Null-safe show and hide, for references that may be empty (an unset field, an object gone).
inline void show(GameObject* o) {
  if (o) o->show();
}
inline void hide(GameObject* o) {
  if (o) o->hide();
}
inline void set_shown(GameObject* o, bool shown) {
  if (o) o->set_active(shown);
}
inline bool showing(const GameObject* o) { return o && o->showing(); }

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  static const ClassInfo& static_class_info();
  virtual const ClassInfo& class_info() const { return static_class_info(); }

  GameObject& object() const { return *object_; }
  GameObject& game_object() const { return *object_; }
  Engine& engine() const;

  // A disabled component gets no per-frame or physics calls, like a hidden object.
  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  // Enabled and on a showing object.
  bool active_and_enabled() const;
  std::uint64_t creation_index() const { return creation_index_; }

  // Delayed and repeating calls of this component's named operations, on scaled time. They
  // keep running while the object is hidden; cancelling or destroying ends them. A name the
  // class does not list is a failed check at the caller (see platform/check.h).
  void invoke(OpName op, double delay);
  void invoke_repeating(OpName op, double delay, double period);
  void cancel_invoke(OpName op);
  void cancel_invoke();
  bool is_invoking(OpName op) const;
  // Calls a named operation now; false if the class has no such operation (names from scripts
  // and data come here, so an unknown one is no failed check).
  bool call(std::string_view op, const Value& arg = {});

  // Starts a routine: it runs at once up to its first wait. Routines stop when the object stops
  // showing or is destroyed.
  void start_routine(Routine routine);
  void stop_all_routines();

  // Life cycle, called by the engine.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void fixed_update() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_became_visible() {}
  virtual void on_became_invisible() {}
  // The app's window lost (false) or got back (true) the focus; showing components hear it.
  virtual void on_application_focus(bool focused) {}

 private:
  friend class GameObject;
  friend class SceneRuntime;
  static void reflect(ClassBuilder<Component>& b);
  // The one wake path: awake once, then on_enable while enabled on a showing object.
  void wake();
  // on_disable when on_enable was the last call of the two.
  void sleep();
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_notified_ = false;  // on_enable has been called and on_disable not since
  std::uint64_t creation_index_ = 0;
};

// The component as a T, or null. Nothing derives from a final class, so its own reflection table
// tells it apart: a pointer comparison in place of a dynamic cast, which per-frame loops would
// pay for every component they look at.
template <class T, class C>
T* component_cast(C* c) {
  if constexpr (std::is_final_v<std::remove_const_t<T>> && std::is_base_of_v<Component, std::remove_const_t<T>>)
    return c && &c->class_info() == &std::remove_const_t<T>::static_class_info() ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

// A reference to a component on another object that reads null once that object is gone, as
// ObjectRef does (a component lives exactly as long as its object).
template <class T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(std::nullptr_t) {}
  ComponentRef(T* component) : object_(component ? &component->object() : nullptr), component_(component) {}
  ComponentRef(T& component) : ComponentRef(&component) {}

  T* get() const { return object_.get() ? component_ : nullptr; }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

 private:
  ObjectRef object_;
  T* component_ = nullptr;
};

}  // namespace bl
