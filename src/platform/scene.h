#pragma once
// Scenes and templates. Scene 0 is the menu, scene 1 ("GamePlay") the driving scene. A scene is
// built by its builder; a template builds a new object tree at a position and rotation.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace bl {

class Engine;
class GameObject;
class Log;
class SettingsStore;
class TrafficSystem;

// A template fills in a new root object (its name is the template's name) with children and
// components.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
};
using TemplateRef = const Template*;

class Scene {
 public:
  virtual ~Scene() = default;
  virtual int index() const = 0;
  virtual const std::string& name() const = 0;
  virtual Engine& engine() const = 0;

  // Creates an empty object (active, at the origin) under `parent`, or at the top level.
  virtual GameObject& create(std::string name, GameObject* parent = nullptr) = 0;
  // Builds a template's tree at a world position and rotation; its components wake once the
  // whole tree is built.
  virtual GameObject& instantiate(const Template& t, Vec3 position, Quat rotation,
                                  GameObject* parent = nullptr) = 0;
  // Ends the object and its children at the end of the frame; their calls stop at once.
  virtual void destroy(GameObject& object) = 0;

  // Live objects in creation order.
  virtual std::vector<GameObject*> objects() const = 0;
  // Objects with this name (in this scene and among those that survive scene changes).
  virtual std::vector<GameObject*> find_all(std::string_view name) const = 0;
  virtual GameObject* find(std::string_view name) const = 0;
  // The first showing object with this tag, in creation order.
  virtual GameObject* find_with_tag(std::string_view tag) const = 0;

  // Runs `action` once this scene is the one being played: at once for a scene built in one
  // go, and, for a scene built ahead, when it is let in, before any of its components wake.
  // For what a build changes outside the scene (the traffic system's map, say).
  virtual void when_current(std::function<void()> action) = 0;
};

using SceneBuilder = std::function<void(Scene&)>;

// What a preparation hands over: the scene's build in steps, run in order. A background load
// runs a few steps a frame ahead of the scene being let in, so the steps must be small; a
// build made ahead and then thrown away (its load replaced, or the player's settings it read
// changed) is made again by the same steps, so a step must not use up the data it reads.
struct PreparedScene {
  PreparedScene() = default;
  PreparedScene(SceneBuilder builder) {  // NOLINT(google-explicit-constructor): one step
    if (builder) steps.push_back(std::move(builder));
  }
  std::vector<SceneBuilder> steps;
  // What the steps read of the player's settings, as text: a build made ahead is let in only
  // if this still reads the same then, and is made again whenever it changes meanwhile.
  std::function<std::string(SettingsStore&)> settings_read;
};

// What a scene's preparation may use. A background load prepares on a worker thread, so it
// gets nothing of the engine but these: a log whose lines reach the game's log, in order, when
// the scene is built, and the traffic system's thread-safe map preparation.
struct SceneSources {
  Log& log;
  const TrafficSystem& traffic;
};
// Reads and parses what a scene is built from, then returns the steps that make its objects
// from that data. It must not touch the store: the player may still change what it holds.
using ScenePreparer = std::function<PreparedScene(SceneSources&)>;

// A background load: the scene is prepared ahead and built ahead in slices, unseen, and held
// until activation is allowed; then it replaces the current scene at the end of that frame.
class AsyncLoad {
 public:
  virtual ~AsyncLoad() = default;
  bool allow_scene_activation = false;
  virtual bool is_done() const = 0;
  virtual float progress() const = 0;
};

class SceneManager {
 public:
  virtual ~SceneManager() = default;
  virtual void register_scene(int index, std::string name, SceneBuilder builder) = 0;
  // A scene with a preparation: a background load runs it ahead on a worker thread and then
  // builds the scene a slice a frame on the frame thread; a plain load does all in one frame.
  virtual void register_prepared_scene(int index, std::string name, ScenePreparer prepare) = 0;
  // Replaces the current scene at the end of this frame.
  virtual void load(int index) = 0;
  virtual void load(std::string_view name) = 0;
  virtual AsyncLoad& load_async(int index) = 0;
  virtual Scene& current() = 0;
  virtual int current_index() const = 0;
  // The object (a top-level one) survives later scene changes.
  virtual void keep_across_scenes(GameObject& object) = 0;
};

}  // namespace bl
