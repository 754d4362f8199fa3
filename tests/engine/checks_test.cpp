// Our own mistakes fail where they are made: an operation name the class does not list, and
// broken invariants, stop a dev or sanitizer build at once with the place of the mistake.
#include <gtest/gtest.h>

#include <functional>

#include "platform/check.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "recorder.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

class Checks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!checks_abort()) GTEST_SKIP() << "failed checks only log in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  std::vector<std::string> log;
};

struct MisspeltCall {
  const char* what;
  std::function<void(Recorder&)> call;
  int line;
};

// Each call names the operation on the line given with it: the report must point there.
TEST_F(Checks, AMisspeltOperationNameStopsAtTheCallWithClassNameAndPlace) {
  const MisspeltCall calls[] = {
      {"invoke", [](Recorder& r) { r.invoke("Pnig", 5.0); }, __LINE__},
      {"invoke_repeating", [](Recorder& r) { r.invoke_repeating("Pnig", 1.0, 1.0); }, __LINE__},
      {"cancel_invoke", [](Recorder& r) { r.cancel_invoke("Pnig"); }, __LINE__},
      {"is_invoking", [](Recorder& r) { (void)r.is_invoking("Pnig"); }, __LINE__},
      {"Button::bind", [](Recorder& r) { r.object().add_component<Button>().bind(r, "Pnig"); }, __LINE__},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(
        {
          TestApp app;
          c.call(app.scene().create("Thing").add_component<Recorder>(log));
        },
        "Recorder has no operation \"Pnig\" at .*checks_test.cpp:" + std::to_string(c.line));
  }
}

TEST_F(Checks, AnObjectCannotMoveUnderItsOwnDescendant) {
  EXPECT_DEATH(
      {
        TestApp app;
        GameObject& root = app.scene().create("Root");
        GameObject& child = app.scene().create("Child", &root);
        root.set_parent(&app.scene().create("Grandchild", &child));
      },
      "an object cannot move under itself or its own descendant");
}

TEST_F(Checks, ALayerOutsideTheThirtyTwoIsAMistake) {
  EXPECT_DEATH(
      {
        TestApp app;
        app.scene().create("Thing").set_layer(32);
      },
      "a layer is 0 to 31");
}

}  // namespace
}  // namespace bl::test
