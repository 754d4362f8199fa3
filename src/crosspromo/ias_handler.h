#pragma once
// A banner view: shows banner `bannerID` of the main or backscreen set on the image widget of
// its object, swaps to the new image when the set is rebuilt and opens the banner's store link
// when tapped.
#include "platform/object.h"

namespace bl {

class Image;

class IAS_Handler : public Component {
  BL_COMPONENT(IAS_Handler)
 public:
  int bannerID = 1;
  bool backscreen_ad = false;
  bool textureSet = false;
  float LastUpdated = 0.0f;
  Image* TextureIas = nullptr;

  void awake() override;
  void start() override;
  void update() override;

  void LoadTexture();
  void FncBtnPress();

 private:
  bool set_ready() const;
  float set_time() const;
  int set_builds() const;

  int refreshed_build_ = -1;  // the build of the set this view last marked itself for
};

}  // namespace bl
