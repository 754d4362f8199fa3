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
  GameObject* ad_panel = nullptr;
  GameObject* personlised_bar = nullptr;
  GameObject* unpersonlised_bar = nullptr;
  GameObject* accept_text = nullptr;
  GameObject* decline_text = nullptr;
  int npa_temp_value = 1;  // 0 personalised, 1 non-personalised; not stored until Continue
  PrivacyPolicy* privacy_policy = nullptr;  // the panel that shows the shipped policy

  void start() override;
  void personalisedads_set();
  void un_personalisedads_set();
  void continue_();
  void on_click_privacy_policy();
};

}  // namespace bl
