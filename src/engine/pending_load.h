#pragma once
// A background load's state, shared by the scene runtime's files: the preparation on its
// worker, what it handed over, and the scene built ahead from it.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/held_log.h"
#include "engine/scene_preparation.h"
#include "engine/scene_runtime.h"

namespace bl {

struct SceneRuntime::Ahead {
  std::unique_ptr<SceneImpl> scene;
  std::vector<GameObject*> built;  // woken when the scene is let in
  std::size_t next_step = 0;
  std::string settings;  // what the steps read of the player's settings when they began
  HeldLog log;           // the steps' lines
  bool complete(const PreparedScene& prepared) const { return next_step >= prepared.steps.size(); }
};

class SceneRuntime::PendingLoad final : public AsyncLoad {
 public:
  explicit PendingLoad(int index) : index(index) {}
  bool is_done() const override { return done; }
  // Like a held-back load, progress stops short of 1 until the scene is swapped in.
  float progress() const override { return done ? 1.0f : 0.9f; }
  int index;
  bool done = false;
  bool pictures_started = false;  // the pictures it read ahead are being decoded
  std::unique_ptr<ScenePreparation> preparation;  // a prepared scene's data, read ahead
  std::optional<PreparedScene> prepared;          // what the preparation handed over
  HeldLog prepared_log;                           // the preparation's lines
  std::unique_ptr<Ahead> ahead;                   // the scene built from it so far
};

template <class Ended>
void SceneRuntime::erase_components(Ended ended) {
  for (auto* list : {&components_, &to_start_, &fixed_updaters_, &updaters_, &late_updaters_})
    std::erase_if(*list, ended);
  std::erase_if(meshes_, ended);
  listening_meshes_dirty_ = true;
  std::erase_if(cameras_, ended);
}

}  // namespace bl
