#pragma once
// A walking figure's legs and arms: while its object moves over the ground they swing from hip
// and shoulder in step with the distance covered (one stride a metre and a half); standing,
// they come to rest. Poses the nodes leg_left, leg_right, arm_left and arm_right of the
// object's model.
#include <array>
#include <cstddef>

#include "platform/object.h"

namespace bl {

class MeshRenderer;

class WalkCycle : public Component {
  BL_COMPONENT(WalkCycle)
 public:
  float stride = 1.5f;      // metres covered in one full cycle of both legs
  float swing_deg = 28.0f;  // the legs' swing either way at a walk
  void awake() override;
  void late_update() override;
  // The legs' swing this frame, degrees (positive: left leg forward).
  float swing() const { return swing_; }

 private:
  MeshRenderer* mesh_ = nullptr;
  std::array<std::size_t, 4> slots_{};  // the poses of leg_left, leg_right, arm_left, arm_right
  Vec3 last_{0, 0, 0};
  bool placed_ = false;
  float phase_ = 0.0f;
  float swing_ = 0.0f;
};

}  // namespace bl
