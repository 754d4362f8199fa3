#pragma once
// The bus's doors: they open while passengers board (child 2 showing) or leave at the finish,
// and close as soon as boarding ends, well before the bus may drive on. Each leaf swings out a
// little and slides back along the side.
#include <array>
#include <cstddef>

#include "platform/object.h"

namespace bl {

class MeshRenderer;

class BusDoors : public Component {
  BL_COMPONENT(BusDoors)
 public:
  float open_seconds = 0.6f;  // from shut to open, and back
  int door_count = 3;         // poses door_0..door_{n-1} (up to 4); a model with fewer ignores the rest
  void awake() override;
  void late_update() override;
  // 0 shut .. 1 open.
  float openness() const { return openness_; }

 private:
  bool wanted_open() const;
  MeshRenderer* mesh_ = nullptr;
  std::array<std::size_t, 4> slots_{};  // the poses of the first `slotted_` doors
  int slotted_ = 0;
  float openness_ = 0.0f;
};

}  // namespace bl
