#pragma once
// One screen's group of slots, built during a main fetch.
#include <string>
#include <vector>

namespace bl {

struct IAS_Grouping {
  int ScreenID = 0;
  // One entry (the slot's letter) for every slot of the screen eligible in this fetch; only the
  // count is used.
  std::vector<std::string> SlotIDs;
};

}  // namespace bl
