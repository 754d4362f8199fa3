// An ObjectRef reads null once its object is gone, whatever ends it; run under AddressSanitizer
// a reference that still pointed at a freed object fails these tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "recorder.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Takes references to objects that end in different ways, by being destroyed, with a parent, as
// part of a spawned tree, with their scene or with the whole app, and checks that each then reads
// null. Destruction waits for the end of the frame, so the tests run one frame between the request
// and the check. After that the plain C++ references to those objects dangle, and only the
// ObjectRefs may be asked.
TEST(ObjectRef, ReadsNullOnceItsObjectIsGone) {
  TestApp app;
  app->scenes().register_scene(1, "Next", [](Scene& s) { s.create("There"); });
  Scene& scene = app.scene();
  GameObject& kept = scene.create("Kept");
  GameObject& destroyed = scene.create("Destroyed");
  GameObject& parent = scene.create("Parent");
  GameObject& child = scene.create("Child", &parent);
  Template spawn{"Spawned", [](GameObject& root) { root.scene().create("Part", &root); }};
  GameObject& spawned = scene.instantiate(spawn, Vec3(0), identity_rotation());
  GameObject& survivor = scene.create("Survivor");
  app->scenes().keep_across_scenes(survivor);

  // r_copy is made from another reference, not from the object, and has to go null with it.
  ObjectRef r_kept = kept, r_destroyed = destroyed, r_child = child, r_part = spawned.child(0),
            r_survivor = survivor, r_copy = r_destroyed, r_empty;
  EXPECT_EQ(r_empty.get(), nullptr);
  EXPECT_EQ(r_part->name(), "Part");

  scene.destroy(destroyed);
  scene.destroy(parent);
  scene.destroy(spawned);
  EXPECT_EQ(r_destroyed.get(), &destroyed) << "a destroyed object lives to the end of its frame";
  app.frames(1);
  EXPECT_EQ(r_destroyed.get(), nullptr);
  EXPECT_EQ(r_copy.get(), nullptr);
  EXPECT_EQ(r_child.get(), nullptr) << "a child goes with its parent";
  EXPECT_EQ(r_part.get(), nullptr) << "a spawned tree goes whole";
  EXPECT_EQ(r_kept.get(), &kept);

  ObjectRef r_late = kept;  // taken after others: the same anchor
  app->scenes().load(1);
  app.frames(1);
  EXPECT_EQ(r_kept.get(), nullptr) << "a scene change ends the old scene's objects";
  EXPECT_EQ(r_late.get(), nullptr);
  // The same scene change that ended Kept leaves this object at its old address.
  EXPECT_EQ(r_survivor.get(), &survivor);
  EXPECT_NE(app.scene().find("There"), nullptr);
}

TEST(ObjectRef, AComponentRefAndAButtonsTargetGoWithTheirObject) {
  TestApp app;
  Scene& scene = app.scene();
  std::vector<std::string> calls;
  auto& target = scene.create("Target").add_component<Recorder>(calls);
  auto& button = scene.create("Button").add_component<Button>();
  button.bind(target, "Ping");
  ComponentRef<Recorder> ref = target;
  button.press();
  EXPECT_EQ(target.pings, 1);
  scene.destroy(target.object());
  app.frames(1);
  EXPECT_EQ(ref.get(), nullptr);
  button.press();  // bound to a component that is gone: nothing runs
  // Counted in the list, which outlives the component; target.pings can't be read once the target
  // is destroyed. One entry means the second press added nothing.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "r.ping"), 1);
}

TEST(ObjectRef, OutlivesTheWholeApp) {
  // Declared outside the block so that the app is destroyed first and the reference is read
  // afterwards.
  ObjectRef ref;
  {
    TestApp app;
    ref = app.scene().create("Thing");
    // Without this, a reference that was never set would pass the final check.
    ASSERT_NE(ref.get(), nullptr);
  }
  EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
}  // namespace bl::test
