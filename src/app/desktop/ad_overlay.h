#pragma once
// The ad network's test adverts as the desktop shows them: a shown advert covers the screen
// with a close button (a rewarded video counts down to its reward first) and a "Learn more"
// button that follows it out of the game; banners sit at their placements. Clicks on a shown
// advert never reach the game's panels.
#include <vector>

#include "platform/ad_network.h"
#include "platform/ui_layout.h"

struct ImFont;
struct ImDrawList;
struct ImVec2;

namespace bl {

// Reference-screen rectangles of the shown advert's buttons.
inline constexpr Rect ad_close_rect{1170, 24, 86, 86};
inline constexpr Rect ad_learn_more_rect{490, 560, 300, 80};

enum class AdClick { None, Close, LearnMore };
AdClick ad_click_at(Vec2 point);

// Draws into `dl`, over a window of `display` points.
void draw_ad_overlay(ImDrawList& dl, const ImVec2& display, const std::vector<VisibleBanner>& banners,
                     const std::optional<ShownAd>& shown, const UiViewport& viewport, ImFont* font);

}  // namespace bl
