// A transform watcher hears every change of its object's world pose, scale or layer, and
// nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"
#include "support/test_app.h"

namespace bl::test {
namespace {

// Records the names of the objects it is told about.
class Log final : public TransformWatcher {
 public:
  // Adds one entry per call, so the size of the list also shows how many registrations were told.
  void transform_changed(GameObject& object) override { calls.push_back(object.name()); }
  std::vector<std::string> calls;
};

// Parent > Child > Grandchild and a Stranger; Child and Stranger are watched.
struct Objects {
  GameObject& parent;
  GameObject& child;
  GameObject& grandchild;
  GameObject& stranger;
};

TEST(TransformWatcher, HearsEachChangeOfTheWatchedObjectsPoseScaleOrLayer) {
  using Names = std::set<std::string>;
  struct Case {
    const char* what;
    // Gets the log as well, for the cases that change the registrations themselves.
    std::function<void(Objects&, Log&)> act;
    // A set, so repeated calls for one object count once: the turn and the scale together give
    // just "Child". Cases that care about the number of calls check it inside act.
    Names heard;
  };
  const Case cases[] = {
      {"its own move", [](Objects& o, Log&) { o.child.set_local_position(Vec3(1, 0, 0)); }, {"Child"}},
      {"a turn and a scale", [](Objects& o, Log&) {
         o.child.rotate_local(Vec3(0, 1, 0), 30);
         o.child.set_local_scale(Vec3(2));
       }, {"Child"}},
      {"a parent's move", [](Objects& o, Log&) { o.parent.set_position(Vec3(0, 5, 0)); }, {"Child"}},
      {"a child's move is not its own", [](Objects& o, Log&) { o.grandchild.set_position(Vec3(3)); }, {}},
      {"a new parent", [](Objects& o, Log&) { o.child.set_parent(&o.stranger); }, {"Child"}},
      {"a new layer", [](Objects& o, Log&) { o.stranger.set_layer(4); }, {"Stranger"}},
      {"the same layer again", [](Objects& o, Log&) { o.stranger.set_layer(0); }, {}},
      {"unwatched", [](Objects& o, Log& log) {
         o.child.unwatch_transform(log);
         o.child.set_position(Vec3(1));
       }, {}},
      {"watched twice", [](Objects& o, Log& log) {
         // Stranger now has two registrations, so the first move makes 2 calls. After one unwatch
         // the second move adds a single call, which makes 3.
         o.stranger.watch_transform(log);
         o.stranger.set_position(Vec3(1));
         EXPECT_EQ(log.calls.size(), 2u) << "each registration is called";
         o.stranger.unwatch_transform(log);
         o.stranger.set_position(Vec3(2));
         EXPECT_EQ(log.calls.size(), 3u) << "one unwatch ends one registration";
       }, {"Stranger"}},
      {"destroyed", [](Objects& o, Log&) {
         // Destroying the parent takes the watched child with it. No frame runs before the next
         // two lines, which still use both objects through their references and must not reach the
         // log.
         o.child.scene().destroy(o.parent);
         o.parent.set_position(Vec3(1));
         o.child.set_layer(3);
       }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each case, since cases move, reparent and destroy the objects.
    TestApp app;
    Scene& scene = app.scene();
    GameObject& parent = scene.create("Parent");
    GameObject& child = scene.create("Child", &parent);
    // Braced initialisers are evaluated left to right, so Grandchild is created before Stranger.
    Objects o{parent, child, scene.create("Grandchild", &child), scene.create("Stranger")};
    Log log;
    o.child.watch_transform(log);
    o.stranger.watch_transform(log);
    c.act(o, log);
    EXPECT_EQ(Names(log.calls.begin(), log.calls.end()), c.heard);
    // The log is destroyed before the app, so its registrations end here first. In the "unwatched"
    // case the child has none left, so an extra unwatch must do no harm.
    o.child.unwatch_transform(log);
    o.stranger.unwatch_transform(log);
  }
}

}  // namespace
}  // namespace bl::test
