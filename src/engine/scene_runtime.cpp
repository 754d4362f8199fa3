#include "engine/scene_runtime.h"

#include <algorithm>
#include <utility>

#include "engine/pending_load.h"
#include "engine/scheduler.h"
#include "engine/ui_images.h"
#include "platform/check.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace bl {

// ---- SceneImpl ----

SceneImpl::SceneImpl(SceneRuntime& runtime, int index, std::string name)
    : runtime_(runtime), index_(index), name_(std::move(name)) {}

SceneImpl::~SceneImpl() = default;

Engine& SceneImpl::engine() const { return runtime_.engine(); }

GameObject& SceneImpl::create(std::string name, GameObject* parent) {
  // Objects made by a survivor belong to the scene being played, as a new object would.
  if (index_ < 0 && !parent) return runtime_.current().create(std::move(name), parent);
  Scene& home = parent ? parent->scene() : static_cast<Scene&>(*this);
  auto& owner = static_cast<SceneImpl&>(home);
  owner.objects_.push_back(std::make_unique<GameObject>(home, std::move(name), runtime_.next_object_id()));
  GameObject& o = *owner.objects_.back();
  if (parent) o.set_parent(parent, false);
  runtime_.object_created(o);
  return o;
}

GameObject& SceneImpl::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
  runtime_.begin_build();
  GameObject& root = create(t.name, parent);
  root.set_pose(position, rotation);
  if (t.build) t.build(root);
  runtime_.end_build();
  return root;
}

void SceneImpl::destroy(GameObject& object) { runtime_.mark_destroyed(object); }

void SceneImpl::when_current(std::function<void()> action) {
  if (ahead_)
    when_current_.push_back(std::move(action));
  else
    action();
}

std::vector<GameObject*> SceneImpl::objects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> SceneImpl::find_all(std::string_view name) const {
  std::vector<GameObject*> out;
  for (auto* o : runtime_.all_objects())
    if (o->name() == name) out.push_back(o);
  return out;
}

GameObject* SceneImpl::find(std::string_view name) const {
  return runtime_.first_object([&](const GameObject& o) { return o.name() == name; });
}

GameObject* SceneImpl::find_with_tag(std::string_view tag) const {
  return runtime_.first_object([&](const GameObject& o) { return o.tag() == tag && o.showing(); });
}

// ---- SceneRuntime ----

SceneRuntime::SceneRuntime(Engine& engine, Scheduler& scheduler, EngineLog& log)
    : engine_(engine), scheduler_(scheduler), log_(log) {
  survivors_ = std::make_unique<SceneImpl>(*this, -1, "DontDestroyOnLoad");
  current_ = std::make_unique<SceneImpl>(*this, -2, "Empty");
}

SceneRuntime::~SceneRuntime() {
  // Ending the app ends every component the normal way, and only that: a scene change asked
  // for in the app's last moment (or by an ending component) is dropped, never built.
  closing_ = true;
  pending_index_.reset();
  if (pending_async_) drop_ahead(*pending_async_);
  for (auto* scene : {current_.get(), survivors_.get()})
    for (auto& o : scene->objects_)
      if (!o->destroyed()) mark_destroyed(*o);
  end_frame();
}

void SceneRuntime::register_scene(int index, std::string name, SceneBuilder builder) {
  registered_[index] = Registered{std::move(name), std::move(builder), {}};
}

void SceneRuntime::register_prepared_scene(int index, std::string name, ScenePreparer prepare) {
  registered_[index] = Registered{std::move(name), {}, std::move(prepare)};
}

void SceneRuntime::load(int index) {
  if (closing_) return;
  if (!registered_.count(index)) {
    engine_.log().line("Scene " + std::to_string(index) + " does not exist");
    return;
  }
  pending_index_ = index;
}

void SceneRuntime::load(std::string_view name) {
  for (auto& [index, reg] : registered_)
    if (reg.name == name) return load(index);
  engine_.log().line("Scene \"" + std::string(name) + "\" does not exist");
}

AsyncLoad& SceneRuntime::load_async(int index) {
  // A newer load replaces this one, which never activates; its holder may still read it, so
  // its shell is kept (a few bytes, without its prepared data) for the runtime's life.
  if (pending_async_) {
    drop_ahead(*pending_async_);
    pending_async_->preparation.reset();
    pending_async_->prepared.reset();
    superseded_loads_.push_back(std::move(pending_async_));
  }
  pending_async_ = std::make_unique<PendingLoad>(index);
  auto it = registered_.find(index);
  if (it == registered_.end()) {
    engine_.log().line("Scene " + std::to_string(index) + " does not exist");
    pending_async_->done = true;
  } else if (it->second.prepare) {
    pending_async_->preparation = std::make_unique<ScenePreparation>(it->second.prepare, engine_.traffic());
  }
  return *pending_async_;
}

void SceneRuntime::keep_across_scenes(GameObject& object) {
  GameObject& root = object.root();
  auto& from = static_cast<SceneImpl&>(root.scene());
  if (&from == survivors_.get()) return;
  // The root and its descendants move to the survivors, keeping their creation order.
  std::vector<GameObject*> tree{&root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (auto* ch : tree[i]->children()) tree.push_back(ch);
  auto in_tree = [&](const std::unique_ptr<GameObject>& o) {
    return std::find(tree.begin(), tree.end(), o.get()) != tree.end();
  };
  for (auto& o : from.objects_)
    if (in_tree(o)) {
      o->scene_ = survivors_.get();
      survivors_->objects_.push_back(std::move(o));
    }
  std::erase_if(from.objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
  trees_changed();
}

void SceneRuntime::load_now(int index) { swap_scene(index); }

void SceneRuntime::register_component(Component& c, unsigned frame_callbacks) {
  c.creation_index_ = ++component_ids_;
  components_.push_back(&c);
  if (frame_callbacks & GameObject::FixedUpdate) fixed_updaters_.push_back(&c);
  if (frame_callbacks & GameObject::Update) updaters_.push_back(&c);
  if (frame_callbacks & GameObject::LateUpdate) late_updaters_.push_back(&c);
  if (frame_callbacks & GameObject::VisibilityEvents) ++c.object_->visibility_listeners_;
  to_start_.push_back(&c);
  starts_unchecked_ = true;
  if (auto* m = dynamic_cast<MeshRenderer*>(&c)) meshes_.push_back(m);
  if (auto* cam = dynamic_cast<Camera*>(&c)) cameras_.push_back(cam);
  listening_meshes_dirty_ = true;
  // Objects still being built are in no kept list; they join them when they wake.
  if (c.object_->live_) lists_changed(&c.class_info() == &MeshRenderer::static_class_info());
}

void SceneRuntime::lists_changed(bool meshes) {
  if (meshes)
    trees_changed();
  else
    ++ui_changes_;
}

void SceneRuntime::object_created(GameObject& o) {
  if (building_ > 0) {
    built_.push_back(&o);
    return;
  }
  o.live_ = true;
  starts_unchecked_ = true;
  o.update_showing(o.parent_ ? o.parent_->showing() : true);
}

void SceneRuntime::end_build() {
  if (--building_ > 0) return;
  wake_built();
}

void SceneRuntime::wake_built() {
  auto built = std::move(built_);
  built_.clear();
  // The whole tree exists before any of it wakes, so awake can find its siblings.
  for (auto* o : built) o->live_ = true;
  starts_unchecked_ = true;
  trees_changed();
  for (auto* o : built) o->showing_cached_ = !o->destroyed_ && o->showing_walk();
  std::vector<Component*> waking;
  for (auto* o : built)
    for (auto& c : o->components_) waking.push_back(c.get());
  std::sort(waking.begin(), waking.end(),
            [](const Component* a, const Component* b) { return a->creation_index_ < b->creation_index_; });
  for (auto* c : waking) {
    GameObject& o = *c->object_;
    if (!o.destroyed_ && o.showing_cached_) c->wake();
  }
}

void SceneRuntime::showing_changed(GameObject& o) {
  // Every object whose showing changed comes here (a hidden panel's children too), so the mesh
  // list changes only with an object that has meshes.
  const ClassInfo& mesh_class = MeshRenderer::static_class_info();
  lists_changed(std::any_of(o.components_.begin(), o.components_.end(),
                            [&](const auto& c) { return &c->class_info() == &mesh_class; }));
  if (o.showing_cached_) starts_unchecked_ = true;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (o.showing_cached_) {
      c.wake();
    } else {
      // Routines end when their object stops showing; delayed calls keep running.
      scheduler_.stop_routines(c);
      c.sleep();
    }
  }
}

void SceneRuntime::mark_destroyed(GameObject& o) {
  if (o.destroyed_) return;
  o.destroyed_ = true;
  trees_changed();
  for (auto& c : o.components_) scheduler_.forget(*c);
  doomed_.push_back(&o);
  for (auto* ch : o.children_) mark_destroyed(*ch);
}

std::vector<GameObject*> SceneRuntime::all_objects() const {
  std::vector<GameObject*> out;
  out.reserve(current_->objects_.size() + survivors_->objects_.size());
  for (auto* scene : {current_.get(), survivors_.get()})
    for (auto& o : scene->objects_)
      if (!o->destroyed_) out.push_back(o.get());
  return out;
}

std::vector<Component*> SceneRuntime::components_of(std::string_view class_name) const {
  std::vector<Component*> out;
  for (auto* c : components_)
    if (c && !c->object_->destroyed_ && c->object_->live_ && c->class_info().name == class_name)
      out.push_back(c);
  return out;
}

bool SceneRuntime::runs(const Component* c) {
  return c && c->enabled_ && c->object_->showing_cached_ && !c->object_->destroyed_ && c->object_->live_;
}

// Components that could not start yet wait in to_start_; they are looked at again only once
// something may have let one run (a new component or object, a show, an enable), not every
// pass: a scene keeps thousands of them in hidden panels and environments.
void SceneRuntime::run_pending_starts() {
  if (to_start_.empty() || !starts_unchecked_) return;
  starts_unchecked_ = false;
  auto pending = std::move(to_start_);
  to_start_.clear();
  for (auto* c : pending) {
    if (!c || c->object_->destroyed_) continue;
    if (!runs(c)) {
      to_start_.push_back(c);
      continue;
    }
    c->started_ = true;
    c->start();
  }
}

void SceneRuntime::fixed_update() {
  run_pending_starts();
  for (std::size_t i = 0; i < fixed_updaters_.size(); ++i)
    if (Component* c = fixed_updaters_[i]; runs(c) && c->started_) c->fixed_update();
}

void SceneRuntime::update() {
  run_pending_starts();
  for (std::size_t i = 0; i < updaters_.size(); ++i)
    if (Component* c = updaters_[i]; runs(c) && c->started_) c->update();
}

void SceneRuntime::late_update() {
  for (std::size_t i = 0; i < late_updaters_.size(); ++i)
    if (Component* c = late_updaters_[i]; runs(c) && c->started_) c->late_update();
}

void SceneRuntime::application_focus(bool focused) {
  // A handler may make or end components: the list is walked by index and ended ones are null.
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i]; runs(c) && c->started_) c->on_application_focus(focused);
}

Camera* SceneRuntime::main_camera() const {
  for (auto* cam : cameras_)
    if (cam && cam->is_main && runs(cam)) return cam;
  return nullptr;
}

const std::vector<MeshRenderer*>& SceneRuntime::showing_meshes() {
  if (std::exchange(showing_meshes_version_, trees_version_) == trees_version_) return showing_meshes_;
  showing_meshes_.clear();
  for (const SceneImpl* scene : {current_.get(), survivors_.get()})
    for (const auto& o : scene->objects_)
      if (!o->parent_) add_showing_meshes(*o);
  watch_meshes();
  return showing_meshes_;
}

void SceneRuntime::watch_meshes() {
  moved_watchers_.clear();
  // An object's meshes sit together in the list. All watchers exist before any is watched,
  // so none moves in memory while an object holds it.
  for (std::uint32_t i = 0; i < showing_meshes_.size(); ++i) {
    GameObject& o = *showing_meshes_[i]->object_;
    if (mesh_watchers_.empty() || mesh_watchers_.back().object_ != &o) mesh_watchers_.emplace_back(*this, o, i);
    ++mesh_watchers_.back().count_;
  }
  for (MeshWatcher& w : mesh_watchers_) w.object_->watch_transform(w);
}

void SceneRuntime::unwatch_meshes() {
  for (MeshWatcher& w : mesh_watchers_) w.object_->unwatch_transform(w);
  mesh_watchers_.clear();
  moved_watchers_.clear();
}

void SceneRuntime::MeshWatcher::transform_changed(GameObject&) {
  if (std::exchange(moved_, true)) return;
  runtime_->moved_watchers_.push_back(static_cast<std::uint32_t>(this - runtime_->mesh_watchers_.data()));
}

void SceneRuntime::take_moved_meshes(std::vector<std::uint32_t>& out) {
  out.clear();
  for (std::uint32_t k : moved_watchers_) {
    MeshWatcher& w = mesh_watchers_[k];
    w.moved_ = false;
    for (std::uint32_t i = 0; i < w.count_; ++i) out.push_back(w.first_ + i);
  }
  moved_watchers_.clear();
}

const UiTree& SceneRuntime::ui_tree() {
  // Both counts only grow, so their sum changes whenever either does.
  const std::uint64_t version = trees_version_ + ui_changes_;
  if (std::exchange(ui_tree_version_, version) == version) return ui_tree_;
  ui_tree_.clear();
  for (const SceneImpl* scene : {current_.get(), survivors_.get()})
    for (const auto& o : scene->objects_)
      if (!o->parent_ && o->live_) add_ui_tree(*o, ui_tree_);
  return ui_tree_;
}

void SceneRuntime::add_showing_meshes(const GameObject& o) {
  if (o.destroyed_ || !o.live_ || !o.showing_cached_) return;
  // MeshRenderer is a final class: its table tells it apart without a dynamic_cast.
  const ClassInfo& mesh_class = MeshRenderer::static_class_info();
  for (const auto& c : o.components_)
    if (&c->class_info() == &mesh_class) showing_meshes_.push_back(static_cast<MeshRenderer*>(c.get()));
  for (const GameObject* child : o.children_) add_showing_meshes(*child);
}

void SceneRuntime::visibility_pass() {
  const Camera* camera = main_camera();
  // Only objects with a component that listens need the test (the renderer culls for itself).
  if (listening_meshes_dirty_) {
    listening_meshes_.clear();
    for (MeshRenderer* m : meshes_)
      if (m && m->object_->visibility_listeners_) listening_meshes_.push_back(m);
    listening_meshes_dirty_ = false;
  }
  for (std::size_t i = 0; i < listening_meshes_.size(); ++i) {
    MeshRenderer* m = listening_meshes_[i];
    if (!m || m->object_->destroyed_ || !m->object_->live_) continue;
    const bool visible = camera && runs(m) && camera->sees(m->object(), m->bounding_radius());
    if (visible == m->visible_to_camera()) continue;
    m->set_visible_to_camera(visible);
    GameObject& o = m->object();
    for (std::size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      if (!runs(&c)) continue;
      if (visible)
        c.on_became_visible();
      else
        c.on_became_invisible();
    }
  }
}

void SceneRuntime::end_object(GameObject& o) {
  for (auto& c : o.components_) {
    c->sleep();
    c->on_destroy();
    scheduler_.forget(*c);
  }
}

void SceneRuntime::end_frame() {
  // Ending may destroy more objects (on_destroy handlers): keep going until none is left.
  while (!doomed_.empty()) {
    auto doomed = std::move(doomed_);
    doomed_.clear();
    trees_changed();
    for (auto* o : doomed) end_object(*o);
    for (auto* o : doomed)
      if (o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o);
    // One sweep per list, before the objects go: a scene change ends thousands at once.
    erase_components([](const Component* c) { return !c || c->object_->destroyed_; });
    for (auto* scene : {current_.get(), survivors_.get()})
      std::erase_if(scene->objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
  }
  if (std::exchange(nulls_left_, false)) erase_components([](const Component* c) { return !c; });
  if (closing_) return;
  if (pending_async_ && !pending_async_->done) {
    bool go = pending_async_->allow_scene_activation;
    // Pictures its preparation read ahead are decoded on a worker while the current scene plays
    // one more frame; the scene comes in the next (waiting there for what is left, if any).
    if (go && !std::exchange(pending_async_->pictures_started, true)) {
      take_prepared(*pending_async_, true);
      go = held_ui_images_ready();
    }
    if (go) {
      pending_async_->done = true;
      pending_index_ = pending_async_->index;
    } else {
      build_ahead(*pending_async_);
    }
  }
  if (pending_index_) {
    const int index = *pending_index_;
    pending_index_.reset();
    swap_scene(index);
  }
}

void SceneRuntime::swap_scene(int index) {
  auto it = registered_.find(index);
  // load() turns unknown scenes away, so only a bug gets here with one.
  if (!BL_CHECK(it != registered_.end(), "the scene to switch to is registered")) return;
  for (auto& o : current_->objects_) mark_destroyed(*o);
  end_frame();
  // A background load of this scene lets in what it built ahead (finishing it first).
  if (pending_async_ && pending_async_->index == index && let_in_ahead(*pending_async_)) {
    decode_held_ui_images();
    return;
  }
  const PreparedScene prepared = prepared_for(it->second);
  current_ = std::make_unique<SceneImpl>(*this, index, it->second.name);
  trees_changed();
  begin_build();
  for (const SceneBuilder& step : prepared.steps) step(*current_);
  end_build();
  // Its pictures have their pixels before its first frame.
  decode_held_ui_images();
}

PreparedScene SceneRuntime::prepared_for(const Registered& scene) {
  if (!scene.prepare) return PreparedScene(scene.builder);
  SceneSources sources{engine_.log(), engine_.traffic()};
  return scene.prepare(sources);
}

}  // namespace bl
