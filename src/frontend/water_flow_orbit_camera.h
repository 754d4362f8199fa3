#pragma once
// The garage's orbit camera: one finger (or the held mouse button) turns the camera around the
// bus on show, the scroll wheel zooms, and every move is smoothed with a critically damped
// spring so the camera never overshoots. While a finger drags, the field of view eases toward
// 50 degrees for a closer look, and back toward 70 once the finger lifts.
#include "platform/instance.h"
#include "platform/math.h"
#include "platform/object.h"

namespace bl {

class Camera;

class WaterFlowOrbitCamera : public Component {
  BL_COMPONENT(WaterFlowOrbitCamera)
 public:
  static inline ClassInstance<WaterFlowOrbitCamera> instance;

  // Scene data.
  ObjectRef target_look_at;
  float distance = 10.0f;
  float distance_min = 5.0f;
  float distance_max = 15.0f;
  float touch_sensitivity = 10.0f;
  float mouse_wheel_sensitivity = 5.0f;
  float y_min_limit = 15.0f;
  float y_max_limit = 70.0f;
  float distance_smooth = 0.025f;
  float x_smooth = 0.05f;
  float y_smooth = 0.1f;

  // Run-time state.
  float mouse_x = 0.0f;
  float mouse_y = 0.0f;
  float desired_distance = 0.0f;
  float vel_distance = 0.0f;
  float vel_x = 0.0f, vel_y = 0.0f, vel_z = 0.0f;
  Vec3 desired_position{0, 0, 0};
  Vec3 position{0, 0, 0};

  void awake() override;
  void start() override;
  void update() override;
  void late_update() override;
  void on_destroy() override;

 private:
  void handle_input();
  Camera* camera_ = nullptr;
};

}  // namespace bl
