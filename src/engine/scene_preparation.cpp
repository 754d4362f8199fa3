#include "engine/scene_preparation.h"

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

SceneBuilder ScenePreparation::take(Log& log) {
  if (!result_.valid()) return {};
  SceneBuilder builder = result_.get();
  for (const std::string& line : log_.lines()) log.line(line);
  return builder;
}

void ScenePreparation::HeldLog::line(std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(text);
}

std::vector<std::string> ScenePreparation::HeldLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::size_t ScenePreparation::HeldLog::line_count() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

}  // namespace bl
