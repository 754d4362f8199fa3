/*
 * Paints test banners and a full-screen test advert into an ImGui draw list, and tells which
 * advert button a point hits. The layout is in reference-screen units and is mapped to the window
 * just before drawing. Painting and hit-testing share the same button rectangles, so they stay in
 * step if a button moves.
 */
#include "app/desktop/ad_overlay.h"

#include <imgui.h>

#include <cmath>
#include <string>

namespace bl {
namespace {

// Expects a rectangle already in window units. The text is measured as one unwrapped line, so a
// label wider than the rectangle sticks out equally on both sides.
void centered_text(ImDrawList& dl, ImFont* font, float size, const Rect& r, ImU32 color,
                   const std::string& text) {
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
  dl.AddText(font, size, ImVec2(r.x + (r.w - extent.x) * 0.5f, r.y + (r.h - extent.y) * 0.5f), color,
             text.c_str());
}

void button(ImDrawList& dl, ImFont* font, const UiViewport& v, const Rect& ref, ImU32 fill,
            const std::string& label) {
  Rect r = v.to_window(ref);
  dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), fill, 10.0f * v.scale);
  centered_text(dl, font, 34.0f * v.scale, r, IM_COL32_WHITE, label);
}

}  // namespace

// The point must be in reference units, like the rectangles, not in window points.
AdClick ad_click_at(Vec2 point) {
  if (ad_close_rect.contains(point)) return AdClick::Close;
  if (ad_learn_more_rect.contains(point)) return AdClick::LearnMore;
  return AdClick::None;
}

void draw_ad_overlay(ImDrawList& dl, const ImVec2& display, const std::vector<VisibleBanner>& banners,
                     const std::optional<ShownAd>& shown, const UiViewport& v, ImFont* font) {
  for (const VisibleBanner& b : banners) {
    Rect r = v.to_window(banner_rect(b));
    dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(250, 250, 250, 255));
    dl.AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(60, 120, 220, 255), 0, 0, 2.0f);
    // The label takes 45% of the banner's height up to a cap: at scale 1, a height of 50 gives
    // 22.5, while 90 would give 40.5 and is held to 24.
    centered_text(dl, font, std::min(r.h * 0.45f, 24.0f * v.scale), r, IM_COL32(40, 40, 40, 255), "Test banner");
  }
  // Banners are painted first, so a shown advert covers them.
  if (!shown) return;
  // The whole window, not only the reference area, so nothing of the game shows around it.
  dl.AddRectFilled(ImVec2(0, 0), display, IM_COL32(18, 22, 34, 255));
  bool video = shown->kind == AdKind::Rewarded;
  centered_text(dl, font, 64.0f * v.scale, v.to_window(Rect{0, 200, reference_width, 90}), IM_COL32_WHITE,
                video ? "Test rewarded video" : "Test advert");
  centered_text(dl, font, 26.0f * v.scale, v.to_window(Rect{0, 300, reference_width, 40}),
                IM_COL32(170, 180, 200, 255), shown->unit);
  if (video && shown->seconds_until_reward > 0.0) {
    // Rounded up, so 4.2 seconds left reads "5 s" and the count never shows 0 before the line
    // disappears.
    std::string left = "Reward in " + std::to_string(static_cast<int>(std::ceil(shown->seconds_until_reward))) + " s";
    centered_text(dl, font, 34.0f * v.scale, v.to_window(Rect{0, 380, reference_width, 50}),
                  IM_COL32(255, 210, 90, 255), left);
  }
  button(dl, font, v, ad_learn_more_rect, IM_COL32(50, 120, 230, 255), "Learn more");
  button(dl, font, v, ad_close_rect, IM_COL32(90, 90, 100, 255), "X");
}

}  // namespace bl
