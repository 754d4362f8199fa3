#pragma once
// A minimap: a top-down view that follows an object. The map's root object carries `Minimap`;
// its child 0 holds the map camera (looking straight down, never the main camera) and its child
// 1 the map's canvas, where a `MinimapView` shows what that camera sees. Switching the canvas
// off hides the map; the camera keeps following.
#include <optional>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/ui.h"

namespace bl {

class Minimap : public Component {
  BL_COMPONENT(Minimap)
 public:
  ObjectRef target;                // the object followed (the bus)
  float height = 150.0f;           // camera height above the target
  float view_size = 180.0f;        // metres shown from edge to edge
  bool rotate_with_target = true;  // the target's heading points up on the map

  Camera* map_camera() const;
  Canvas* canvas() const;
  void set_canvas_enabled(bool on);
  bool canvas_enabled() const;

  void late_update() override;

 private:
  // Worked out again only when what they come from changes: the camera of child 0, the view's
  // angle for the height and size, the camera's turn for the target's heading.
  mutable ComponentRef<Camera> camera_;
  float fov_height_ = -1.0f, fov_size_ = -1.0f, fov_ = 60.0f;
  float turn_yaw_ = 0.0f;
  Quat turn_ = identity_rotation();
  bool turned_ = false;
};

// An icon the map draws over its picture at a point of the world.
struct MinimapMarker {
  Vec3 position{0, 0, 0};
  std::string icon;          // a HUD image: "bus", "stop", "gate", "finish", "countdown"
  Color color{1, 1, 1, 1};
  float rotation = 0.0f;     // degrees clockwise on the map
  bool pin_to_edge = false;  // outside the map it stays on the map's edge, toward the point
};

// The widget the map is drawn into; the renderer fills its rectangle with `camera`'s view,
// then draws the route (a line through world points) and the markers over it.
class MinimapView final : public Widget {
  BL_COMPONENT(MinimapView)
 public:
  Camera* camera = nullptr;
  std::vector<Vec3> route;
  Color route_color{0.15f, 0.55f, 1.0f, 1.0f};
  std::vector<MinimapMarker> markers;
  float marker_size = 24.0f;  // reference-screen pixels

  // Where a world point falls on the view, in reference-screen units (outside `rect` when the
  // point is off the map); nothing without a camera or for a point behind it.
  std::optional<Vec2> to_screen(Vec3 world) const;
  // `p` moved inside the view's rectangle, inset by half a marker, along the line from the centre.
  Vec2 pinned(Vec2 p) const;
};

// Builds a minimap under `root` (which the caller names, e.g. "MiniMap"), drawn in `rect` of
// the reference screen.
Minimap& build_minimap(GameObject& root, Rect rect);

}  // namespace bl
