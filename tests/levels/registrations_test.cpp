// Every name the game wires holds: both scenes, the free drive and every mission level are
// built as the game builds them, and each button's bound operation and each class's table are
// walked. A misspelt name at a bind or an invoke stops the build at the call itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/wiring.h"
#include "platform/object.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "support/test_app.h"

namespace bl {
namespace {

struct Built {
  const char* what;
  int scene;
  int level_mode;
  int level;
};

// Names within a class's table are unique, so no entry hides another.
void expect_unique_names(const ClassInfo& info) {
  std::set<std::string> ops, fields;
  for (const auto& op : info.ops) EXPECT_TRUE(ops.insert(op.name).second) << info.name << "." << op.name;
  for (const auto& f : info.fields) EXPECT_TRUE(fields.insert(f.name).second) << info.name << "." << f.name;
}

// The number of button bindings walked.
int walk(Scene& scene) {
  int bindings = 0;
  std::set<const ClassInfo*> seen;
  for (GameObject* o : scene.objects()) {
    for (const auto& c : o->components()) {
      if (seen.insert(&c->class_info()).second) expect_unique_names(c->class_info());
      auto* button = dynamic_cast<Button*>(c.get());
      if (!button) continue;
      for (const ButtonBinding& b : button->on_click) {
        ++bindings;
        if (!b.target) {
          ADD_FAILURE() << o->name() << " is bound to nothing";
          continue;
        }
        EXPECT_NE(b.target->class_info().op(b.op), nullptr) << o->name() << ": " << b.op;
      }
    }
  }
  return bindings;
}

TEST(Registrations, EverySceneAndLevelWiresOnlyNamesItsClassesList) {
  std::vector<Built> builds{{"menu", 0, 0, 0}, {"free drive", 1, 0, 0}};
  for (int level = 1; level <= 20; ++level) builds.push_back({"mission level", 1, 1, level});
  for (const Built& b : builds) {
    SCOPED_TRACE(std::string(b.what) + " " + std::to_string(b.level));
    test::TempDir dir;
    AppConfig config;
    config.data_dir = dir.path();
    config.log_to_stderr = false;
    auto app = make_app(std::move(config));
    keys::level_mode.set(app->store(), b.level_mode);
    keys::levels.set(app->store(), b.level);
    app->start(b.scene);
    for (int i = 0; i < 2; ++i) app->run_frame(1.0f / 60.0f);
    ASSERT_EQ(app->scenes().current_index(), b.scene);
    EXPECT_GT(walk(app->scenes().current()), 10);
    app->shutdown();
  }
}

}  // namespace
}  // namespace bl
