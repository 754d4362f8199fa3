/*
 * Moves a single openness value toward open or shut each frame and writes the resulting shift to
 * all the door poses, so the leaves move together.
 */
#include "driving/bus_doors.h"

#include <algorithm>

#include "driving/bus_control.h"
#include "driving/game_manager.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/engine.h"

namespace bl {

BL_REFLECT(BusDoors) {
  b.field("open_seconds", &BusDoors::open_seconds).property("openness", &BusDoors::openness);
}

void BusDoors::awake() { mesh_ = object().get_component<MeshRenderer>(); }

bool BusDoors::wanted_open() const {
  if (bus_boarding(&object())) return true;
  const GameManager* gm = GameManager::instance.get();
  return gm && gm->final_reached && gm->walking_people;
}

void BusDoors::late_update() {
  if (!mesh_) return;
  // The lower bound avoids dividing by zero. With 0.6 seconds, a 0.02 second frame moves the doors
  // by a thirtieth.
  const float step = engine().clock().delta_time() / std::max(open_seconds, 0.01f);
  openness_ = std::clamp(openness_ + (wanted_open() ? step : -step), 0.0f, 1.0f);
  // Out first, then back: the leaf clears the body before it slides along it.
  const Vec3 shift(0.12f * std::min(1.0f, 3.0f * openness_), 0.0f, -1.1f * openness_);
  const int doors = std::clamp(door_count, 0, 4);
  // Each pose is looked up by name once; raising door_count later looks up just the added doors.
  for (; slotted_ < doors; ++slotted_) {
    static const char* const names[] = {"door_0", "door_1", "door_2", "door_3"};
    slots_[static_cast<std::size_t>(slotted_)] = mesh_->pose_slot(names[slotted_]);
  }
  for (int i = 0; i < doors; ++i) mesh_->poses[slots_[static_cast<std::size_t>(i)]].shift = shift;
}

}  // namespace bl
