#pragma once
// Draws the game's widgets with Dear ImGui, behind ImGui's own windows: images with fill, tint
// and texture, texts in the game's font, buttons with hover and press (dimmed when not
// interactable). Needs an ImGui context; construct it before the first ImGui frame so its
// font makes it into the atlas.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/texture_cache.h"
#include "platform/ui_layout.h"

struct ImFont;
struct ImDrawList;

namespace bl {

class Log;
class MinimapView;

class UiPainter {
 public:
  explicit UiPainter(Log& log);
  // Draws into `dl`. `hovered` is the button under the mouse, `held` the one being pressed;
  // `views` holds the pictures drawn for view widgets (minimaps), OpenGL textures with rows
  // bottom to top.
  void paint(ImDrawList& dl, const std::vector<UiItem>& items, const UiViewport& viewport, const Button* hovered,
             const Button* held, TextureCache& textures,
             const std::unordered_map<const Widget*, unsigned>& views = {});
  ImFont* font() const { return font_; }

 private:
  void paint_text(ImDrawList& dl, const Text& text, const Rect& r, float scale);
  void paint_image(ImDrawList& dl, const Image& image, const Rect& r, float scale, TextureCache& textures);
  void paint_map_marks(ImDrawList& dl, const MinimapView& map, const UiViewport& viewport, TextureCache& textures);
  void paint_button(ImDrawList& dl, const Button& button, const Rect& r, float scale, bool hovered,
                    bool held);
  // Wraps `text` to `r` at `size` into `layout_`, once for a text and its shadow.
  void lay_out(float size, const Rect& r, Text::Align align, std::string_view text);
  // Draws the text laid out last with its rectangle's corner at (x, y).
  void draw_laid_out(ImDrawList& dl, float x, float y, unsigned color) const;
  ImFont* font_ = nullptr;
  struct Layout {
    std::vector<std::string_view> lines;
    std::vector<float> indents;  // from the rectangle's left edge, by the alignment
    float size = 0, top = 0;     // the font size; from the rectangle's top to the first line
  };
  Layout layout_;  // kept between texts, so laying one out allocates nothing
};

// Font size at which the game's font is rasterised; larger texts are scaled up from it.
inline constexpr float ui_font_pixels = 48.0f;

}  // namespace bl
