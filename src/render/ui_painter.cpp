/*
 * Turns a list of laid-out widgets into ImGui draw commands, in list order, so later items cover
 * earlier ones. paint() converts each rectangle to window pixels and picks one painter by the
 * widget's type. Text and button labels share layout_: lay_out() fills it and draw_laid_out()
 * reads it, so a draw must follow its own layout while the text is still alive. Textures come from
 * the cache, and a result of 0 leads to a plain shape instead.
 */
#include "render/ui_painter.h"

#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <string_view>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/minimap.h"
#include "platform/object.h"

namespace bl {
namespace {

ImU32 to_u32(Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)));
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Widened to pointer size first, because the id type is a pointer and the OpenGL name is narrower.
ImTextureID texture_id(unsigned name) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(name)); }

// A texture in a square or rectangle of half size `half` around `centre`, turned clockwise.
void add_turned_image(ImDrawList& dl, unsigned tex, Vec2 centre, Vec2 half, float degrees, ImU32 color) {
  // With y pointing down, a positive angle turns clockwise: at 90 degrees the corner (-1, -1), top
  // left, lands at (1, -1), top right.
  const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
  auto corner = [&](float x, float y) { return ImVec2(centre.x + x * c - y * s, centre.y + x * s + y * c); };
  dl.AddImageQuad(texture_id(tex), corner(-half.x, -half.y), corner(half.x, -half.y), corner(half.x, half.y),
                  corner(-half.x, half.y), ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1), color);
}

std::filesystem::path find_font() {
  namespace fs = std::filesystem;
  // The error-code overloads report a missing folder as false instead of throwing. An empty path
  // as the result means that no font was found.
  std::error_code ec;
  fs::path assets = asset_dir() / "fonts";
  if (fs::is_directory(assets, ec))
    for (const auto& e : fs::directory_iterator(assets, ec))
      if (e.path().extension() == ".ttf") return e.path();
  fs::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return fs::exists(system, ec) ? system : fs::path();
}

// Lines of `text` wrapped to `width` pixels at `size`, paragraphs kept.
void wrap_lines(ImFont& font, float size, std::string_view text, float width, std::vector<std::string_view>& lines) {
  // The lines are views into `text`, not copies, so they are valid only as long as its characters
  // are.
  lines.clear();
  // Wrapping works on the font's rasterised size: text of 24 pixels in a 48 pixel font has a scale
  // of 0.5.
  float scale = size / font.FontSize;
  std::size_t start = 0;
  // `<=` lets a final newline count: "a\n" gives "a" and an empty line, and empty text gives one
  // empty line.
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
    const char* p = para.data();
    const char* end = para.data() + para.size();
    if (p == end) lines.push_back(para);
    while (p < end) {
      const char* cut = font.CalcWordWrapPositionA(scale, p, end, width);
      if (cut == p) ++cut;  // a word wider than the rectangle still takes a line
      // Spaces at a break belong to neither line; left in, they would shift centred and
      // right-aligned text.
      std::string_view line(p, static_cast<std::size_t>(cut - p));
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      lines.push_back(line);
      p = cut;
      while (p < end && *p == ' ') ++p;
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

}  // namespace

void UiPainter::lay_out(float size, const Rect& r, Text::Align align, std::string_view text) {
  wrap_lines(*font_, size, text, std::max(r.w, 1.0f), layout_.lines);
  layout_.size = size;
  // Centres the block vertically. Three lines of 20 in a height of 100 start at 20; in a height of
  // 40 they start at -10, spilling equally above and below.
  layout_.top = (r.h - size * static_cast<float>(layout_.lines.size())) * 0.5f;
  layout_.indents.clear();
  for (std::string_view line : layout_.lines) {
    // Measured without wrapping, since the line is already cut. A line of 120 in a width of 200 is
    // indented by 40 when centred and by 80 when right-aligned.
    const float w = font_->CalcTextSizeA(size, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x;
    layout_.indents.push_back(align == Text::Align::Center ? (r.w - w) * 0.5f : align == Text::Align::Right ? r.w - w : 0.0f);
  }
}

// Changes nothing in layout_, so one layout can be drawn repeatedly at different offsets and
// colours.
void UiPainter::draw_laid_out(ImDrawList& dl, float x, float y, ImU32 color) const {
  y += layout_.top;
  for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
    const std::string_view line = layout_.lines[i];
    dl.AddText(font_, layout_.size, ImVec2(x + layout_.indents[i], y), color, line.data(), line.data() + line.size());
    y += layout_.size;
  }
}

UiPainter::UiPainter(Log& log) {
  ImGuiIO& io = ImGui::GetIO();
  std::filesystem::path path = find_font();
  if (!path.empty()) {
    // Pairs of first and last character, ended by 0. The array is static because the atlas keeps
    // the pointer and reads it when it is built.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    font_ = io.Fonts->AddFontFromFileTTF(path.string().c_str(), ui_font_pixels, &config, ranges);
  }
  if (!font_) {
    log.line("UI: no font file found, using the built-in font");
    font_ = io.Fonts->AddFontDefault();
  }
  io.FontDefault = font_;
}

void UiPainter::paint(ImDrawList& dl, const std::vector<UiItem>& items, const UiViewport& viewport,
                      const Button* hovered, const Button* held, TextureCache& textures,
                      const std::unordered_map<const Widget*, unsigned>& views) {
  for (const UiItem& item : items) {
    Rect r = viewport.to_window(item.rect);
    // A widget with a picture in `views` is drawn from it whatever its type. Map marks are added
    // only in this branch, so a minimap without a picture shows none.
    if (auto view = views.find(item.widget); view != views.end()) {
      // The vertical texture coordinates are swapped because these pictures store their bottom row
      // first.
      dl.AddImage(texture_id(view->second), ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), ImVec2(0, 1),
                  ImVec2(1, 0));
      if (auto* map = component_cast<const MinimapView>(item.widget)) paint_map_marks(dl, *map, viewport, textures);
    } else if (auto* t = component_cast<const Text>(item.widget)) {
      paint_text(dl, *t, r, viewport.scale);
    } else if (auto* i = component_cast<const Image>(item.widget)) {
      paint_image(dl, *i, r, viewport.scale, textures);
    } else if (auto* b = component_cast<const Button>(item.widget)) {
      paint_button(dl, *b, r, viewport.scale, b == hovered, b == held);
    }
  }
}

void UiPainter::paint_text(ImDrawList& dl, const Text& text, const Rect& r, float scale) {
  if (text.text.empty() || text.color.a <= 0.0f) return;
  const float size = std::max(text.font_size, 1.0f) * scale;
  // Light texts get a soft drop shadow so they stay readable over a bright sky.
  const Color& c = text.color;
  lay_out(size, r, text.align, text.text);
  // The weights add up to 1, so white scores 1 and gets a shadow, while pure green scores 0.59 and
  // does not.
  if (0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.6f) {
    // The offset is a twentieth of the font size, but at least one pixel: 2 pixels for size 40.
    // The shadow goes first so the text covers it.
    const float d = std::max(1.0f, size * 0.05f);
    draw_laid_out(dl, r.x + d, r.y + d, to_u32({0, 0, 0, 0.45f * c.a}));
  }
  draw_laid_out(dl, r.x, r.y, to_u32(c));
}

void UiPainter::paint_image(ImDrawList& dl, const Image& image, const Rect& r, float scale,
                            TextureCache& textures) {
  Color c = times(image.color, image.tint);
  // Leaving before textures.get() means an invisible image is not uploaded.
  if (c.a <= 0.0f) return;
  float fill = image.filled ? image.fill() : 1.0f;
  if (fill <= 0.0f) return;
  // Fill cuts the image instead of squeezing it: at 0.25 a width of 200 becomes 50, and the
  // texture is sampled over its left quarter only.
  ImVec2 p0(r.x, r.y), p1(r.x + r.w * fill, r.y + r.h);
  unsigned tex = textures.get(image.texture);
  // Rotation applies only to images that are not filled.
  if (tex && image.rotation != 0.0f && !image.filled) {
    add_turned_image(dl, tex, Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f), Vec2(r.w, r.h) * 0.5f, image.rotation,
                     to_u32(c));
  } else if (tex) {
    dl.AddImage(texture_id(tex), p0, p1, ImVec2(0, 0), ImVec2(fill, 1), to_u32(c));
  } else {
    // A filled image keeps square corners, so the cut edge of a bar stays straight.
    dl.AddRectFilled(p0, p1, to_u32(c), image.filled ? 0.0f : 4.0f * scale);
  }
}

// The route as a line with a dark edge, then the markers, all clipped to the map.
void UiPainter::paint_map_marks(ImDrawList& dl, const MinimapView& map, const UiViewport& viewport,
                                TextureCache& textures) {
  Rect r = viewport.to_window(map.rect);
  dl.PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), true);
  std::vector<ImVec2> line;
  // Points that to_screen() gives no position for are skipped, and the points on either side are
  // joined directly.
  for (Vec3 p : map.route)
    if (auto s = map.to_screen(p)) {
      Vec2 w = viewport.to_window(*s);
      line.emplace_back(w.x, w.y);
    }
  if (line.size() >= 2) {
    // The dark line is 3 units wider than the coloured one over it, leaving 1.5 visible on each
    // side.
    dl.AddPolyline(line.data(), static_cast<int>(line.size()), to_u32({0.05f, 0.1f, 0.2f, 0.8f}), 0,
                   7.0f * viewport.scale);
    dl.AddPolyline(line.data(), static_cast<int>(line.size()), to_u32(map.route_color), 0, 4.0f * viewport.scale);
  }
  const float half = map.marker_size * 0.5f * viewport.scale;
  for (const MinimapMarker& m : map.markers) {
    auto s = map.to_screen(m.position);
    if (!s) continue;
    // Pinning happens in the layout's coordinates, before the conversion to window pixels.
    if (m.pin_to_edge) *s = map.pinned(*s);
    // Without an icon texture the marker becomes a circle: a marker_size of 20 at scale 1 gives a
    // half size of 10 and a radius of 6.
    unsigned tex = textures.get(ui_image(m.icon));
    Vec2 w = viewport.to_window(*s);
    if (tex) add_turned_image(dl, tex, w, Vec2(half), m.rotation, to_u32(m.color));
    else dl.AddCircleFilled(ImVec2(w.x, w.y), half * 0.6f, to_u32(m.color));
  }
  dl.PopClipRect();
}

void UiPainter::paint_button(ImDrawList& dl, const Button& button, const Rect& r, float scale,
                             bool hovered, bool held) {
  ImVec2 p0(r.x, r.y), p1(r.x + r.w, r.y + r.h);
  float rounding = std::min(10.0f * scale, r.h * 0.5f);
  // An Image on the same object supplies the button's look, so the background and outline are left
  // out.
  bool has_image = button.object().get_component<Image>() != nullptr;
  bool live = button.interactable;
  Color c = button.color;
  const float fade = clamp01(button.opacity);
  if (fade <= 0.0f) return;
  c.a *= fade;
  if (!has_image) {
    // Blends towards grey and thins the alpha: opaque red (1, 0, 0) becomes (0.7, 0.25, 0.25) at
    // alpha 0.6.
    if (!live) c = {c.r * 0.45f + 0.25f, c.g * 0.45f + 0.25f, c.b * 0.45f + 0.25f, c.a * 0.6f};
    dl.AddRectFilled(p0, p1, to_u32(c), rounding);
    dl.AddRect(p0, p1, to_u32({0, 0, 0, 0.35f * c.a}), rounding, 0, std::max(1.0f, 2.0f * scale));
  }
  // Feedback drawn over the button's look, whether its own colour or an image.
  if (!live) {
    if (has_image) dl.AddRectFilled(p0, p1, to_u32({0.3f, 0.3f, 0.3f, 0.5f}), rounding);
  } else if (held && hovered) {
    // Darkens only while the mouse is over the held button; sliding off it removes the effect.
    dl.AddRectFilled(p0, p1, to_u32({0, 0, 0, 0.22f * fade}), rounding);
  } else if (hovered) {
    dl.AddRectFilled(p0, p1, to_u32({1, 1, 1, 0.18f * fade}), rounding);
  }
  if (button.label.empty()) return;
  // Uses the colour after any greying. A yellow of (1, 0.9, 0.2) scores 0.85 and gets dark ink;
  // labels over images are white.
  float luminance = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  Color ink = (has_image || luminance < 0.5f) ? Color{1, 1, 1, 1} : Color{0.1f, 0.1f, 0.12f, 1};
  if (!live) ink.a = 0.6f;
  ink.a *= fade;
  // Half the button's height up to a cap: at scale 1 a height of 40 gives 20, and a height of 100
  // gives 30.
  float size = std::min(r.h * 0.5f, 30.0f * scale);
  lay_out(size, r, Text::Align::Center, button.label);
  draw_laid_out(dl, r.x, r.y, to_u32(ink));
}

}  // namespace bl
