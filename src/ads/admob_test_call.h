#pragma once
// A test panel whose buttons drive the ad manager, and one that loads a scene by name.
#include <string>

#include "platform/object.h"

namespace bl {

class AdmobTestCall : public Component {
  BL_COMPONENT(AdmobTestCall)
 public:
  std::string scene_to_load;

  void load_interstitial();
  void show_interstitial();
  void load_banner();
  void show_banner();
  void hide_banner();
  void destroy_banner();
  void show_rewarded_video();
  void scene_load();
};

}  // namespace bl
