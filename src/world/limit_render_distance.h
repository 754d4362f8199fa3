#pragma once
// Gives chosen layers of a camera a drawing distance of their own, once, when the camera's
// object is created: objects on a listed layer are not drawn beyond its distance, the other
// layers keep the camera's far distance.
#include <string>
#include <vector>

#include "platform/camera.h"

namespace bl {

struct LayerRenderLimitData {
  std::string LayerName;
  float RenderDistance = 200.0f;  // 0: no distance of its own
};

class LimitRenderDistance : public Component {
  BL_COMPONENT(LimitRenderDistance)
 public:
  Camera* SelfCamera = nullptr;
  std::vector<LayerRenderLimitData> RenderLimitData;

  void awake() override;
};

}  // namespace bl
