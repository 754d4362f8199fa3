/*
 * Runs a scene's preparer on its own thread, with its log lines going to log_, until take() hands
 * over both.
 */
#include "engine/scene_preparation.h"

#include <chrono>

namespace bl {

ScenePreparation::ScenePreparation(ScenePreparer prepare, const TrafficSystem& traffic) {
  result_ = std::async(std::launch::async, [this, prepare = std::move(prepare), &traffic] {
    SceneSources sources{log_, traffic};
    return prepare(sources);
  });
}

ScenePreparation::~ScenePreparation() {
  if (result_.valid()) result_.wait();
}

bool ScenePreparation::ready() const {
  return !result_.valid() || result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

PreparedScene ScenePreparation::take(Log& log) {
  if (!result_.valid()) return {};
  PreparedScene prepared = result_.get();
  // get() has waited for the preparer to return, so its lines are all in log_ by now.
  log_.pass_on(log);
  return prepared;
}

}  // namespace bl
