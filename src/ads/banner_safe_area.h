#pragma once
// Keeps a group of widgets clear of the advert banner, as a phone's safe area keeps them clear
// of a notch: while a banner shows, every widget below this object moves up (a banner in the
// lower half of the screen) or down (one in the upper half) just far enough that none of them
// lies under it, and they move back when it goes. Put it on a group that must stay pressable,
// such as a row of buttons, never on a full-screen panel.
#include "platform/object.h"

namespace bl {

class BannerSafeArea : public Component {
  BL_COMPONENT(BannerSafeArea)
 public:
  float margin = 8.0f;  // reference pixels kept between the banner and the group
  // How far the group stands moved now (reference pixels, down is positive).
  float shift() const { return shift_; }

  void on_enable() override { place(); }
  // After the delayed calls of the frame, so a panel shown by one is placed before drawing.
  void late_update() override { place(); }

 private:
  void place();
  float shift_ = 0.0f;
};

}  // namespace bl
