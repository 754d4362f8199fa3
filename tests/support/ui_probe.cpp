/*
 * Intersects each visible banner with each clickable button and keeps the buttons that a click in
 * the shared area would hit. A button under two banners is named twice.
 */
#include "support/ui_probe.h"

#include <algorithm>
#include <vector>

#include "engine/app.h"
#include "engine/scene_runtime.h"
#include "platform/ad_network.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace bl::test {

std::string buttons_under_banners(App& app) {
  std::vector<UiItem> items;
  collect_widgets(app.scene_runtime().ui_tree(), app.clock().unscaled_time(), items);
  std::string names;
  for (const VisibleBanner& banner : app.ads().visible_banners()) {
    const Rect b = banner_rect(banner);
    for (const UiItem& item : items) {
      auto* button = dynamic_cast<Button*>(item.widget);
      const Rect& r = item.rect;
      if (!button || !button->clickable()) continue;
      const float left = std::max(r.x, b.x), right = std::min(r.x + r.w, b.x + b.w);
      const float top = std::max(r.y, b.y), bottom = std::min(r.y + r.h, b.y + b.h);
      // Touching edges do not count: a button ending at x = 100 beside a banner starting there
      // gives left = right = 100 and is skipped.
      if (left >= right || top >= bottom) continue;
      // The middle of the part under the banner: would a click there reach this button?
      if (button_at(items, Vec2((left + right) * 0.5f, (top + bottom) * 0.5f)) == button)
        names += button->object().name() + " ";
    }
  }
  return names;
}

}  // namespace bl::test
