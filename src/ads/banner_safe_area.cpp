#include "ads/banner_safe_area.h"

#include <algorithm>
#include <vector>

#include "platform/ad_network.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace bl {

BL_REFLECT(BannerSafeArea) {
  b.field("margin", &BannerSafeArea::margin).property("shift", &BannerSafeArea::shift);
}

void BannerSafeArea::place() {
  // Hidden widgets count too, so the group keeps one place while its parts show and hide.
  std::vector<Widget*> widgets;
  object().get_components_in_children<Widget>(widgets, true);
  float up = 0.0f, down = 0.0f;
  for (const VisibleBanner& banner : engine().ads().visible_banners()) {
    const Rect b = banner_rect(banner);
    const bool low = b.y + b.h * 0.5f > reference_height * 0.5f;
    for (const Widget* w : widgets) {
      const Rect r{w->rect.x, w->rect.y - shift_, w->rect.w, w->rect.h};  // where it was laid out
      if (r.x >= b.x + b.w + margin || r.x + r.w <= b.x - margin) continue;
      if (low) up = std::max(up, r.y + r.h - (b.y - margin));
      else down = std::max(down, b.y + b.h + margin - r.y);
    }
  }
  const float target = down - up;
  if (target == shift_) return;
  for (Widget* w : widgets) w->rect.y += target - shift_;
  shift_ = target;
}

}  // namespace bl
