// A background load that a newer one replaced stays readable by whoever still holds it.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

TEST(Scenes, AReplacedBackgroundLoadStaysValidAndNeverActivates) {
  TestApp app;
  app->scenes().register_scene(1, "GamePlay", [](Scene& s) { s.create("Drive"); });
  app->scenes().register_scene(2, "Other", [](Scene& s) { s.create("Elsewhere"); });
  AsyncLoad& first = app->scenes().load_async(2);
  AsyncLoad& second = app->scenes().load_async(1);
  // Under AddressSanitizer a freed first load fails here.
  first.allow_scene_activation = true;
  EXPECT_FALSE(first.is_done());
  app.frames(2);
  EXPECT_EQ(app->scenes().current_index(), 0) << "only the newest load activates";
  second.allow_scene_activation = true;
  app.frames(1);
  EXPECT_EQ(app->scenes().current_index(), 1);
  EXPECT_FALSE(first.is_done());
}

}  // namespace
}  // namespace bl::test
