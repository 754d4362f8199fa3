#pragma once
// The scenes and their objects: creation, the component life cycle, the per-frame passes in
// creation order, destruction at the end of the frame and scene changes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui_layout.h"

namespace bl {

class Camera;
class EngineLog;
class MeshRenderer;
class Scheduler;
class SceneRuntime;

class SceneImpl final : public Scene {
 public:
  SceneImpl(SceneRuntime& runtime, int index, std::string name);
  ~SceneImpl() override;

  int index() const override { return index_; }
  const std::string& name() const override { return name_; }
  Engine& engine() const override;

  GameObject& create(std::string name, GameObject* parent = nullptr) override;
  GameObject& instantiate(const Template& t, Vec3 position, Quat rotation,
                          GameObject* parent = nullptr) override;
  void destroy(GameObject& object) override;

  std::vector<GameObject*> objects() const override;
  std::vector<GameObject*> find_all(std::string_view name) const override;
  GameObject* find(std::string_view name) const override;
  GameObject* find_with_tag(std::string_view tag) const override;
  void when_current(std::function<void()> action) override;

  SceneRuntime& runtime() const { return runtime_; }

 private:
  friend class SceneRuntime;
  SceneRuntime& runtime_;
  int index_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  bool ahead_ = false;  // built ahead, not let in yet
  std::vector<std::function<void()>> when_current_;  // held while built ahead
};

class SceneRuntime final : public SceneManager {
 public:
  SceneRuntime(Engine& engine, Scheduler& scheduler, EngineLog& log);
  ~SceneRuntime() override;

  // SceneManager
  void register_scene(int index, std::string name, SceneBuilder builder) override;
  void register_prepared_scene(int index, std::string name, ScenePreparer prepare) override;
  void load(int index) override;
  void load(std::string_view name) override;
  AsyncLoad& load_async(int index) override;
  Scene& current() override { return *current_; }
  int current_index() const override { return current_->index(); }
  void keep_across_scenes(GameObject& object) override;

  // Builds scene `index` now, replacing the current one (the app's first scene).
  void load_now(int index);

  // Frame passes.
  void fixed_update();
  void update();
  void late_update();
  void visibility_pass();
  // Tells every showing, started component that the window lost or got the focus.
  void application_focus(bool focused);
  // Destroys what was marked and makes an asked-for scene change.
  void end_frame();

  Engine& engine() const { return engine_; }
  Scheduler& scheduler() const { return scheduler_; }

  // Object and component bookkeeping (GameObject, Component and SceneImpl use these).
  std::uint64_t next_object_id() { return ++object_ids_; }
  void register_component(Component& c, unsigned frame_callbacks);
  // A component was enabled: one waiting to start may run now.
  void component_enabled() { starts_unchecked_ = true; }
  void begin_build() { ++building_; }
  void end_build();
  void object_created(GameObject& o);
  void showing_changed(GameObject& o);
  void mark_destroyed(GameObject& o);
  // Every live object: the current scene's, then the survivors', in creation order.
  std::vector<GameObject*> all_objects() const;
  // The first live object, in the same order, that `match` accepts; null when none does. Looks
  // ups by name or tag run often, so this walks the objects without building a list of them.
  template <class Match>
  GameObject* first_object(Match&& match) const;
  // Components of one class (by its table's name) on live objects, in creation order.
  std::vector<Component*> components_of(std::string_view class_name) const;
  const std::vector<Component*>& components() const { return components_; }
  // The first running camera marked main, in creation order; null when none runs.
  Camera* main_camera() const;
  // The MeshRenderers on showing live objects, in tree order: the roots of the current scene
  // then the survivors' in creation order, each object before its children, its components in
  // order. Kept between frames and made again only after the trees or what shows changed, so a
  // frame's gathering walks no object tree. Valid until the next change.
  const std::vector<MeshRenderer*>& showing_meshes();
  // Counts the remakes of showing_meshes(), so a holder of values worked out per entry knows
  // when to work them all out again.
  std::uint64_t showing_meshes_version() const { return showing_meshes_version_; }
  // Moves into `out` the indices in showing_meshes() of the meshes whose object moved, turned,
  // was scaled or changed layer (its own change or a parent's) since the last call or the last
  // remake, each once, in no set order.
  void take_moved_meshes(std::vector<std::uint32_t>& out);
  // The objects with widgets below the same roots, in the same order, kept the same way: what
  // the UI draws and what clicks can reach. Valid until the next change.
  const UiTree& ui_tree();
  // An object moved to another parent: the tree order changed.
  void hierarchy_changed() { trees_changed(); }

 private:
  class PendingLoad;
  struct Ahead;
  struct Registered {
    std::string name;
    SceneBuilder builder;
    ScenePreparer prepare;  // instead of the builder for a prepared scene
  };
  static bool runs(const Component* c);  // gets per-frame calls
  void run_pending_starts();
  void swap_scene(int index);
  PreparedScene prepared_for(const Registered& scene);
  void wake_built();
  void end_object(GameObject& o);
  // Takes the components `ended` accepts off every per-frame list.
  template <class Ended>
  void erase_components(Ended ended);
  // A background load's scene, built ahead a slice a frame (scene_ahead.cpp).
  void build_ahead(PendingLoad& load);
  void fit_ahead(PendingLoad& load);
  void run_ahead_step(PendingLoad& load);
  bool take_prepared(PendingLoad& load, bool wait);
  void drop_ahead(PendingLoad& load);
  bool let_in_ahead(PendingLoad& load);

  Engine& engine_;
  Scheduler& scheduler_;
  EngineLog& log_;
  std::map<int, Registered> registered_;
  std::unique_ptr<SceneImpl> current_;
  std::unique_ptr<SceneImpl> survivors_;
  std::optional<int> pending_index_;
  std::unique_ptr<PendingLoad> pending_async_;
  std::vector<std::unique_ptr<PendingLoad>> superseded_loads_;
  std::vector<Component*> components_;  // creation order; null where one has ended
  std::vector<Component*> fixed_updaters_, updaters_, late_updaters_;  // those that override each call
  std::vector<GameObject*> built_;      // created during a build, woken when it ends
  std::vector<GameObject*> doomed_;     // destroyed this frame, ended at its end
  std::vector<Component*> to_start_;
  bool starts_unchecked_ = false;  // something may let a waiting component start
  std::vector<MeshRenderer*> meshes_;
  std::vector<MeshRenderer*> listening_meshes_;  // those whose object takes visibility events
  bool listening_meshes_dirty_ = false;
  // Counts the changes of the trees and of what shows; each kept list notes the count it was
  // made at.
  std::uint64_t trees_version_ = 0;
  // The watchers go now, while every object of the kept list still lives (an object is freed
  // only after a change of the trees).
  void trees_changed() {
    ++trees_version_;
    if (!mesh_watchers_.empty()) unwatch_meshes();
  }
  // Counts the changes that only the UI tree sees: an object without meshes shown or hidden
  // (a HUD panel), a component other than a mesh added. The kept mesh list and its watchers
  // stay, so a message popping up costs the 3D view no new list.
  std::uint64_t ui_changes_ = 0;
  // A change the kept lists see: one of the mesh list (and the UI tree's), or the UI tree's only.
  void lists_changed(bool meshes);
  std::vector<MeshRenderer*> showing_meshes_;
  std::uint64_t showing_meshes_version_ = ~std::uint64_t{0};
  void add_showing_meshes(const GameObject& o);
  // One watcher per object of the kept list, for the run of entries its meshes take there.
  class MeshWatcher final : public TransformWatcher {
   public:
    MeshWatcher(SceneRuntime& runtime, GameObject& object, std::uint32_t first)
        : runtime_(&runtime), object_(&object), first_(first) {}
    void transform_changed(GameObject&) override;
    SceneRuntime* runtime_;
    GameObject* object_;
    std::uint32_t first_, count_ = 0;
    bool moved_ = false;  // listed in moved_watchers_
  };
  void watch_meshes();
  void unwatch_meshes();
  std::vector<MeshWatcher> mesh_watchers_;
  std::vector<std::uint32_t> moved_watchers_;
  UiTree ui_tree_;
  std::uint64_t ui_tree_version_ = ~std::uint64_t{0};
  std::vector<Camera*> cameras_;
  std::uint64_t object_ids_ = 0;
  std::uint64_t component_ids_ = 0;
  int building_ = 0;
  bool closing_ = false;  // the app is ending: no scene is built any more
  bool nulls_left_ = false;  // entries of dropped components wait to be swept
};

template <class Match>
GameObject* SceneRuntime::first_object(Match&& match) const {
  for (const SceneImpl* scene : {current_.get(), survivors_.get()})
    for (const auto& o : scene->objects_)
      if (!o->destroyed_ && match(*o)) return o.get();
  return nullptr;
}

}  // namespace bl
