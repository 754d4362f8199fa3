#pragma once
// Followers: each physics step they move their body toward a marker point on the bus (child 0
// for Moving, child 1 for Moving1) at 2 units a second, never past it.
#include <cstddef>

#include "platform/object.h"

namespace bl {

// One step of a follower: where a body at `from` goes toward `target` in a step of `dt` seconds.
Vec3 follower_step(Vec3 from, Vec3 target, float dt);

class Moving : public Component {
  BL_COMPONENT(Moving)
 public:
  void fixed_update() override;
};

class Moving1 : public Component {
  BL_COMPONENT(Moving1)
 public:
  void fixed_update() override;
};

}  // namespace bl
