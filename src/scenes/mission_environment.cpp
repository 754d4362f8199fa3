/*
 * Turns a level file into a tree of game objects under one root. Component class names in the file
 * are resolved through a fixed table of factories while the objects are built. A second walk over
 * the finished tree then links gates to their course and lets prop managers gather their props; it
 * has to come last because it looks for components that must already exist.
 */
#include "scenes/mission_environment.h"

#include <functional>
#include <map>
#include <string>

#include "driving/checkpoint_course.h"
#include "driving/countdown_timer.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/level_file.h"
#include "world/colliders.h"
#include "world/followers.h"
#include "world/restart.h"
#include "world/spinners.h"
#include "world/unfreeze.h"

namespace bl {

namespace {
template <class T>
Component* make(GameObject& o) {
  return &o.add_component<T>();
}

// The transparent comparator lets find() take a string_view without building a string. A class
// missing here cannot be created from a level file.
const std::map<std::string, Component* (*)(GameObject&), std::less<>>& mission_classes() {
  static const std::map<std::string, Component* (*)(GameObject&), std::less<>> classes{
      {"Handle_checkPoint", &make<Handle_checkPoint>},
      {"checkPoint_course", &make<checkPoint_course>},
      {"Timer", &make<Timer>},
      {"Colliders", &make<Colliders>},
      {"Moving", &make<Moving>},
      {"Moving1", &make<Moving1>},
      {"Rotater", &make<Rotater>},
      {"Rotations", &make<Rotations>},
      {"Rotateobject", &make<Rotateobject>},
      {"restart", &make<restart>},
      {"UnfreezeManager", &make<UnfreezeManager>},
      {"UnfreezeOnCollision", &make<UnfreezeOnCollision>},
  };
  return classes;
}

// What the level file cannot say: a course's gates are the gated children below it, in order,
// and each gate knows its course; a prop manager lists its props as the editor's command would.
void wire(GameObject& o, Handle_checkPoint* course) {
  // A course found here replaces the inherited one for this object and its subtree. The pointer is
  // passed by value, so siblings keep the outer course.
  if (auto* h = o.get_component<Handle_checkPoint>()) {
    course = h;
    // Emptied before the children are walked, so the list holds just the gates found below, in
    // depth-first order, and wiring twice adds no duplicates.
    h->CheckPoints.clear();
  }
  if (auto* gate = o.get_component<checkPoint_course>()) {
    gate->hc = course;
    if (course) course->CheckPoints.push_back(&o);
  }
  for (GameObject* c : o.children()) wire(*c, course);
  if (auto* m = o.get_component<UnfreezeManager>()) m->PopulateList();
}
}  // namespace

Component* make_mission_component(GameObject& object, std::string_view class_name) {
  const auto& classes = mission_classes();
  auto it = classes.find(class_name);
  return it == classes.end() ? nullptr : it->second(object);
}

GameObject* build_mission_environment(Scene& scene, int level) {
  std::optional<LevelFile> file = load_level_file(level_path(level), scene.engine().log());
  return file ? build_mission_environment(scene, level, *file) : nullptr;
}

GameObject* build_mission_environment(Scene& scene, int level, const LevelFile& file) {
  Log& log = scene.engine().log();
  // A mismatch is only logged. The caller's number wins, though it is used just for the fallback
  // name, such as "Mission7".
  if (file.level != level)
    log.line("level file " + file.source + " says level " + std::to_string(file.level) + ", built as level " +
             std::to_string(level));
  GameObject& root = scene.create(file.environment.name.empty() ? "Mission" + std::to_string(level)
                                                                 : file.environment.name);
  root.set_local_position(file.environment.position);
  root.set_local_rotation(euler_deg(file.environment.rotation));
  build_level_objects(root, file, &make_mission_component, log);
  wire(root, nullptr);
  return &root;
}

}  // namespace bl
