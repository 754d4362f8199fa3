#pragma once
// A scene's preparation running ahead on a worker thread while the current scene plays on.
// Its log lines are held back and passed on when the builder is taken, so the game's log reads
// the same whether the worker finished early or the build had to wait for it.
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"

namespace bl {

class ScenePreparation {
 public:
  ScenePreparation(ScenePreparer prepare, const TrafficSystem& traffic);
  // Waits for the worker: what it reads is its own, but it must not outlive the traffic system.
  ~ScenePreparation();
  ScenePreparation(const ScenePreparation&) = delete;
  ScenePreparation& operator=(const ScenePreparation&) = delete;

  // Waits for the worker if it is still busy, passes its log lines on to `log` and returns the
  // builder (once; a second call returns an empty one).
  SceneBuilder take(Log& log);

 private:
  class HeldLog final : public Log {
   public:
    void line(std::string_view text) override;
    std::vector<std::string> lines() const override;
    std::size_t line_count() const override;

   private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
  };

  HeldLog log_;
  std::future<SceneBuilder> result_;
};

}  // namespace bl
