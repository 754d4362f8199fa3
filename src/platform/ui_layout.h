#pragma once
// Where the UI widgets land on the window, without drawing anything: the 1280 x 720 reference
// screen is scaled uniformly to fit the window and centred; widgets are listed in draw order
// (parents first, then each object's components in order) with their rectangles after any
// attention pulse; a point is matched to the button under it.
#include <cstdint>
#include <vector>

#include "platform/ui.h"

namespace bl {

class GameObject;
struct VisibleBanner;

inline constexpr float reference_width = 1280.0f;
inline constexpr float reference_height = 720.0f;

struct UiViewport {
  float scale = 1.0f;
  Vec2 origin{0, 0};  // window pixel of the reference screen's top left corner
  Vec2 to_window(Vec2 p) const { return origin + p * scale; }
  Vec2 to_reference(Vec2 p) const { return (p - origin) / scale; }
  Rect to_window(const Rect& r) const {
    Vec2 p = to_window(Vec2(r.x, r.y));
    return {p.x, p.y, r.w * scale, r.h * scale};
  }
};

// `ui_scale` below 1 (the player's UI scale) draws the reference screen that much smaller, in
// the middle of the window; it never grows past the window.
UiViewport fit_reference_screen(int window_width, int window_height, float ui_scale = 1.0f);

// Where a banner of the ad network sits on the reference screen: a smart banner spans its
// width, 50 high.
Rect banner_rect(const VisibleBanner& banner);
// True when `point` (reference space) lies on one of `banners`: a banner sits over the game's
// widgets and takes the click, so nothing beneath it can be pressed.
bool under_banner(const std::vector<VisibleBanner>& banners, Vec2 point);

struct UiItem {
  Widget* widget = nullptr;
  Rect rect;  // reference space, pulse applied
};

// The objects that hold widgets below some roots, in draw order, with what decides each frame
// whether and where their widgets show: the scene runtime keeps one between changes of its
// trees, so a frame's gathering walks no object tree and looks at no component of the 3D world.
struct UiNode {
  Animation* animation = nullptr;  // the object's first, whose pulse scales it and all below
  int parent = -1;                 // the nearest node above it; -1 for none
  std::uint32_t first_widget = 0, widget_count = 0;  // its widgets, in `UiTree::widgets`
  // The canvases on its object and on the objects up to its parent node's, in `UiTree::canvases`.
  std::uint32_t first_canvas = 0, canvas_count = 0;
};
struct UiTree {
  std::vector<UiNode> nodes;  // each after its parent
  std::vector<Widget*> widgets;
  std::vector<const Canvas*> canvases;
  void clear();
};

// Adds the objects below `root` (itself included) that are active and not destroyed.
void add_ui_tree(GameObject& root, UiTree& tree);
// Every visible widget of `tree`, in draw order. `time` (seconds) drives the pulses.
void collect_widgets(const UiTree& tree, double time, std::vector<UiItem>& out);

// How much an Animation of `speed` scales its widgets at `time`.
float pulse_scale(float speed, double time);

// The button that a click at `point` (reference space) reaches: the topmost image or button
// under it catches the click, which goes to a button on that object or its nearest ancestor
// with one. Null when nothing catches it or what catches it belongs to no button. Texts let
// clicks through.
Button* button_at(const std::vector<UiItem>& items, Vec2 point);
// The default button (Enter or Space) of what is on top: the topmost shown default button that
// a click at its middle would reach. Null when none is, or when it is covered.
Button* default_button(const std::vector<UiItem>& items);
// The topmost widget that catches a click at `point` (texts let clicks through), or null.
const UiItem* item_at(const std::vector<UiItem>& items, Vec2 point);

}  // namespace bl
