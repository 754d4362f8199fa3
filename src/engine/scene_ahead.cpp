// Building a background load's scene ahead: once its preparation is read, the frames before
// the scene is let in run its steps a slice at a time on an unseen scene, whose objects stay
// asleep. Letting it in then ends the old scene, swaps the new one in and wakes it, in the
// order a build in one go would have used.
#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/log.h"
#include "engine/pending_load.h"
#include "engine/scheduler.h"
#include "platform/camera.h"
#include "platform/engine.h"

namespace bl {

namespace {
// A frame starts steps while its slice has used less than this, so with steps well under a
// millisecond no frame spends much over 2 ms building ahead.
constexpr auto slice = std::chrono::microseconds(1000);
}  // namespace

bool SceneRuntime::take_prepared(PendingLoad& load, bool wait) {
  if (!load.prepared && load.preparation && (wait || load.preparation->ready())) {
    load.prepared = load.preparation->take(load.prepared_log);
    load.preparation.reset();
  }
  return load.prepared.has_value();
}

void SceneRuntime::build_ahead(PendingLoad& load) {
  if (!take_prepared(load, false)) return;
  const auto start = std::chrono::steady_clock::now();
  fit_ahead(load);
  while (!load.ahead->complete(*load.prepared) && std::chrono::steady_clock::now() - start < slice)
    run_ahead_step(load);
}

// The scene built ahead is for the player's settings as they stand: one begun before the
// player changed what the steps read no longer fits, so it starts over.
void SceneRuntime::fit_ahead(PendingLoad& load) {
  std::string settings =
      load.prepared->settings_read ? load.prepared->settings_read(engine_.store()) : std::string();
  if (load.ahead && load.ahead->settings == settings) return;
  drop_ahead(load);
  load.ahead = std::make_unique<Ahead>();
  load.ahead->scene = std::make_unique<SceneImpl>(*this, load.index, registered_.at(load.index).name);
  load.ahead->scene->ahead_ = true;
  load.ahead->settings = std::move(settings);
}

// A step sees its own scene as the current one and its objects wait to wake, as in a build in
// one go; the scene being played is put back as soon as the step returns.
void SceneRuntime::run_ahead_step(PendingLoad& load) {
  Ahead& ahead = *load.ahead;
  std::swap(current_, ahead.scene);
  std::swap(built_, ahead.built);
  const int building = std::exchange(building_, 1);
  log_.divert_this_thread(&ahead.log);
  load.prepared->steps[ahead.next_step++](*current_);
  log_.divert_this_thread(nullptr);
  building_ = building;
  std::swap(built_, ahead.built);
  std::swap(current_, ahead.scene);
}

// Nothing built ahead ever woke, so it goes without a call: as if it had never been made.
void SceneRuntime::drop_ahead(PendingLoad& load) {
  if (!load.ahead) return;
  const SceneImpl* scene = load.ahead->scene.get();
  for (auto& o : scene->objects_) {
    o->destroyed_ = true;
    for (auto& c : o->components_) scheduler_.forget(*c);
  }
  // A load replaced from a component's call may be mid-way through a pass over these lists:
  // the entries are nulled now and swept out at the end of the frame.
  auto mine = [scene](const Component* c) { return c && c->object_->scene_ == scene; };
  for (auto* list : {&components_, &to_start_, &fixed_updaters_, &updaters_, &late_updaters_})
    std::replace_if(list->begin(), list->end(), mine, nullptr);
  std::replace_if(meshes_.begin(), meshes_.end(), mine, nullptr);
  std::replace_if(cameras_.begin(), cameras_.end(), mine, nullptr);
  listening_meshes_dirty_ = true;
  trees_changed();
  nulls_left_ = true;
  load.ahead.reset();
}

// Called once the old scene has ended. Settings that changed since the build began (the
// player's last choices, made in this very frame) mean building again, now.
bool SceneRuntime::let_in_ahead(PendingLoad& load) {
  if (!take_prepared(load, true)) return false;
  fit_ahead(load);
  while (!load.ahead->complete(*load.prepared)) run_ahead_step(load);
  load.prepared_log.pass_on(engine_.log());
  load.ahead->log.pass_on(engine_.log());
  current_ = std::move(load.ahead->scene);
  current_->ahead_ = false;
  for (auto& action : std::exchange(current_->when_current_, {})) action();
  built_ = std::move(load.ahead->built);
  load.ahead.reset();
  load.prepared.reset();
  wake_built();
  return true;
}

}  // namespace bl
