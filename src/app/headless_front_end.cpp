/*
 * Each read releases the keys pressed by the read before, presses those queued since, and turns
 * every queued drag into a touch that lasts this one read.
 */
#include "app/headless_front_end.h"

#include "engine/input_feed.h"

namespace bl {

void HeadlessFrontEnd::read_input(Input& state) {
  InputFeed input(state);
  for (Key k : held_) input.release(k);
  held_ = std::move(keys_);
  keys_.clear();
  for (Key k : held_) input.press(k);

  auto& touches = input.touches();
  touches.clear();
  int id = 0;
  for (Vec2 d : drags_) {
    Touch t;
    t.id = id++;
    t.position = Vec2(640, 360) + d;
    t.delta = d;
    touches.push_back(t);
  }
  drags_.clear();
}

}  // namespace bl
