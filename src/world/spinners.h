#pragma once
// Spinners: objects that turn about their own axes every frame.
#include "platform/object.h"

namespace bl {

// Turns by -Value degrees about x each frame: per frame, not per second.
class Rotater : public Component {
  BL_COMPONENT(Rotater)
 public:
  float Value = 3.0f;
  void update() override;
};

// Turns about x at cameraRotateSpeed degrees a second.
class Rotations : public Component {
  BL_COMPONENT(Rotations)
 public:
  float cameraRotateSpeed = 5.0f;
  void update() override;
};

// Starts at a random angle about y, then turns about y at `speed` degrees a second.
class Rotateobject : public Component {
  BL_COMPONENT(Rotateobject)
 public:
  float speed = 0.0f;
  void start() override;
  void update() override;
};

}  // namespace bl
