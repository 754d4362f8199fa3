#pragma once
// The colour-safe HUD: with the player's option on, the damage bar also reads as a number
// ("Damage 40%"), so it does not rest on its red alone.
#include "platform/object.h"

namespace bl {

class Image;
class Text;

class ColourSafeHud : public Component {
  BL_COMPONENT(ColourSafeHud)
 public:
  Image* bar = nullptr;
  Text* readout = nullptr;
  void update() override;
};

}  // namespace bl
