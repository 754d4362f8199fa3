#pragma once
// A scene's preparation running ahead on a worker thread while the current scene plays on.
// Its log lines are held back and passed on when the result is taken, so the game's log reads
// the same whether the worker finished early or the build had to wait for it.
#include <future>

#include "engine/held_log.h"
#include "platform/scene.h"

namespace bl {

class ScenePreparation {
 public:
  ScenePreparation(ScenePreparer prepare, const TrafficSystem& traffic);
  // Waits for the worker: what it reads is its own, but it must not outlive the traffic system.
  ~ScenePreparation();
  ScenePreparation(const ScenePreparation&) = delete;
  ScenePreparation& operator=(const ScenePreparation&) = delete;

  // The worker has finished: taking the result will not wait.
  bool ready() const;
  // Waits for the worker if it is still busy, passes its log lines on to `log` and returns the
  // prepared scene (once; a second call returns an empty one).
  PreparedScene take(Log& log);

 private:
  HeldLog log_;
  std::future<PreparedScene> result_;
};

}  // namespace bl
