#pragma once
// The consent panel: the player chooses personalised or non-personalised adverts once; the
// choice goes to "npa" and "PolicyCheck" remembers that the panel has been answered. The ad
// manager reads "npa" only when it starts, so a choice takes effect from the next run.
#include <string>

#include "platform/object.h"

namespace bl {

class PrivacyPolicy;

class AdsPersonlize : public Component {
  BL_COMPONENT(AdsPersonlize)
 public:
  bool is_this_corvane = false;  // scene data that nothing reads
  ObjectRef ad_panel;
  ObjectRef personlised_bar;
  ObjectRef unpersonlised_bar;
  ObjectRef accept_text;
  ObjectRef decline_text;
  int npa_temp_value = 1;  // 0 personalised, 1 non-personalised; not stored until Continue
  PrivacyPolicy* privacy_policy = nullptr;  // the panel that shows the shipped policy

  void start() override;
  void personalisedads_set();
  void un_personalisedads_set();
  void continue_();
  void on_click_privacy_policy();
};

}  // namespace bl
