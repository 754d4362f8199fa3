#pragma once
// A minimap: a top-down view that follows an object. The map's root object carries `Minimap`;
// its child 0 holds the map camera (looking straight down, never the main camera) and its child
// 1 the map's canvas, where a `MinimapView` shows what that camera sees. Switching the canvas
// off hides the map; the camera keeps following.
#include "platform/camera.h"
#include "platform/ui.h"

namespace bl {

class Minimap : public Component {
  BL_COMPONENT(Minimap)
 public:
  GameObject* target = nullptr;    // the object followed (the bus)
  float height = 150.0f;           // camera height above the target
  float view_size = 180.0f;        // metres shown from edge to edge
  bool rotate_with_target = true;  // the target's heading points up on the map

  Camera* map_camera() const;
  Canvas* canvas() const;
  void set_canvas_enabled(bool on);
  bool canvas_enabled() const;

  void late_update() override;
};

// The widget the map is drawn into; the renderer fills its rectangle with `camera`'s view.
class MinimapView : public Widget {
  BL_COMPONENT(MinimapView)
 public:
  Camera* camera = nullptr;
};

// Builds a minimap under `root` (which the caller names, e.g. "MiniMap"), drawn in `rect` of
// the reference screen.
Minimap& build_minimap(GameObject& root, Rect rect);

}  // namespace bl
