#pragma once
// The front end of headless runs: nothing is drawn; input comes from what a script queued for
// the next frame.
#include <vector>

#include "engine/app.h"

namespace bl {

class HeadlessFrontEnd final : public FrontEnd {
 public:
  void queue_key(Key k) { keys_.push_back(k); }
  // One touch that moves by (dx, dy) pixels during the next frame.
  void queue_drag(Vec2 delta) { drags_.push_back(delta); }

  void read_input(Input& input) override;
  void draw() override {}

 private:
  std::vector<Key> keys_;
  std::vector<Vec2> drags_;
  std::vector<Key> held_;  // keys pressed last frame, released now
};

}  // namespace bl
