#pragma once
// The level choice panel: a button and a lock overlay for each mission level, opened up to
// "UnlockedLevels"; a chosen level is written to "levels" and its mission description shows.
#include <string>
#include <vector>

#include "platform/object.h"

namespace bl {

class Button;

class Levelselection : public Component {
  BL_COMPONENT(Levelselection)
 public:
  std::vector<ObjectRef> locks;
  std::vector<Button*> buttons_all;
  ObjectRef mission_description_obj;
  ObjectRef mission_des_text;
  ObjectRef level_text_object;
  ObjectRef unlock_first_object;
  std::vector<std::string> mission_descriptions;
  int current_mission_no = 0;

  void start() override;
  void goto_level_x(int target_level);
  void back();
  void ops();
  void on();
};

}  // namespace bl
