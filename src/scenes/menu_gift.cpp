// The gift box panel: the box, the gift video, a cross-promotion banner and the cash. The
// free-bus video grants no bus, so the panel does not offer it.
#include "crosspromo/cross_promotion.h"
#include "frontend/main_menu.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_widgets.h"

namespace bl {

void build_gift_panel(MenuWidgets& w, MainMenu& menu, GameObject& canvas) {
  GameObject& panel = w.dialog(canvas, "gift_Panel", Rect{290, 100, 700, 520}, menu_panel);
  menu.gift_panel = &panel;
  w.label(panel, "Gift_title", Rect{310, 115, 420, 60}, "Free gifts", 40, Text::Align::Left);
  GameObject& cash = w.panel(panel, "GiftCash_frame", Rect{740, 120, 220, 50}, menu_dark);
  menu.gift_text_fo_main_menu = &w.label(cash, "gift_textFoMainMenu", Rect{750, 124, 200, 42}, "100", 28);

  Button& box = w.button(panel, "gift_Button", Rect{340, 210, 260, 200}, "Open gift", menu, "open_Gift");
  box.object().add_component<Animation>();
  menu.gift_button = &box.object();
  w.label(panel, "remaining_caption", Rect{340, 420, 180, 40}, "Gifts left:", 26, Text::Align::Left);
  menu.remaining_text = &w.label(panel, "remaining_Text", Rect{520, 420, 80, 40}, "2", 26, Text::Align::Left);

  Button& video = w.button(panel, "videoAdForGift", Rect{680, 210, 260, 90}, "Watch a video: more gifts", menu,
                           "WatchVideoAdForFreeGift");
  video.object().add_component<Animation>().set_enabled(false);
  menu.video_ad_for_gift = &video.object();
  // The second screen's cross-promotion banner.
  add_banner_view(w.scene, &panel, "GiftBanner", 2, false, Rect{680, 326, 260, 78});

  Text& congrats = w.label(panel, "congratx_Text", Rect{340, 470, 600, 50}, "Congratulations! +10 cash", 30);
  congrats.object().hide();
  menu.congratx_text = &congrats.object();
  w.button(panel, "GiftBack_button", Rect{540, 540, 200, 60}, "Back", menu, "Back_To_Garage");
}

}  // namespace bl
