// The twenty mission levels as the game builds them: each has what its kind of level needs, in
// the child order the stop and the boarding switch, with triggers deep enough for a fast bus
// and a route that goes through every gate, the stop and the finish.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "driving/checkpoint_course.h"
#include "driving/countdown_timer.h"
#include "platform/physics.h"
#include "scenes/level_file.h"
#include "scenes/mission_environment.h"
#include "support/test_app.h"
#include "world/followers.h"
#include "world/unfreeze.h"

namespace bl {
namespace {

// 25 m/s for one physics step of 0.02 s.
constexpr float step_travel = 25.0f * 0.02f;

float flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

template <class T>
std::vector<T*> all(GameObject& root) {
  std::vector<T*> out;
  root.get_components_in_children(out, true);
  return out;
}

bool gate_level(int level) { return gates_to_win(level) > 0; }

struct Built {
  test::TestApp app;
  LevelFile file;
  GameObject* env = nullptr;
  explicit Built(int level) {
    file = *load_level_file(level_path(level), app->log());
    env = build_mission_environment(app.scene(), level);
  }
};

// The route point that stops closest to a zone, or -1.
int stop_in(const LevelFile& f, const GameObject& zone) {
  for (std::size_t i = 0; i < f.autopilot.size(); ++i)
    if (f.autopilot[i].stop && flat(f.autopilot[i].position, zone.position()) < 1.0f) return static_cast<int>(i);
  return -1;
}

TEST(LevelData, EveryLevelHasWhatItsKindNeeds) {
  std::set<std::pair<int, int>> starts;
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Built b(level);
    ASSERT_NE(b.env, nullptr);
    EXPECT_EQ(b.file.level, level);
    EXPECT_TRUE(starts.insert({static_cast<int>(b.file.start_position.x), static_cast<int>(b.file.start_position.z)}).second)
        << "two levels start at the same place";

    // Triggers deeper than a bus at top speed travels in one step, in both flat directions.
    for (BoxCollider* box : all<BoxCollider>(*b.env)) {
      if (box->is_trigger()) {
        EXPECT_GT(std::min(box->size().x, box->size().z), step_travel) << box->object().name();
      }
    }

    auto managers = all<UnfreezeManager>(*b.env);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_FALSE(managers[0]->UnfreezeRigidbodies.empty());
    int hits = 0;
    for (BoxCollider* box : all<BoxCollider>(*b.env)) hits += !box->is_trigger() && box->object().has_tag("hits");
    EXPECT_GE(hits, 1);
    for (Timer* t : all<Timer>(*b.env)) EXPECT_GT(t->CountDown, 0);

    auto courses = all<Handle_checkPoint>(*b.env);
    if (gate_level(level) || level == 7) {
      ASSERT_EQ(courses.size(), 1u);
      const auto& gates = courses[0]->CheckPoints;
      ASSERT_EQ(gates.size(), level == 1 ? 5u : 10u);
      if (level != 7) {
        EXPECT_EQ(static_cast<int>(gates.size()), gates_to_win(level));
      }
      // The route passes through the gates in their order.
      std::size_t next = 0;
      for (GameObject* gate : gates) {
        ASSERT_NE(gate->get_component<checkPoint_course>(), nullptr);
        EXPECT_EQ(gate->get_component<checkPoint_course>()->hc, courses[0]);
        while (next < b.file.autopilot.size() && flat(b.file.autopilot[next].position, gate->position()) > 1.0f) ++next;
        EXPECT_LT(next, b.file.autopilot.size()) << gate->name() << " is not on the route, in order";
      }
      if (level == 7) {
        GameObject* finish = b.env->find_descendant("Finish");
        ASSERT_NE(finish, nullptr);
        EXPECT_TRUE(finish->active_self());
        EXPECT_EQ(finish->tag(), "finish");
        EXPECT_GE(stop_in(b.file, *finish), 0);
      }
      continue;
    }

    // A passenger run: 0 boarding passengers (hidden, walking), 1 the stop, 4 the finish
    // (hidden until boarding ends), 5 the waiting passengers.
    EXPECT_TRUE(courses.empty());
    GameObject* boarding = b.env->child(0);
    GameObject* stop = b.env->child(1);
    GameObject* finish = b.env->child(4);
    GameObject* waiting = b.env->child(5);
    ASSERT_TRUE(boarding && stop && finish && waiting);
    EXPECT_FALSE(boarding->active_self());
    EXPECT_GE(all<Moving>(*boarding).size() + all<Moving1>(*boarding).size(), 2u);
    for (GameObject* p : boarding->children()) EXPECT_EQ(p->tag(), "move");
    EXPECT_EQ(stop->tag(), "park");
    EXPECT_TRUE(stop->get_component<BoxCollider>()->is_trigger());
    EXPECT_EQ(finish->tag(), "finish");
    EXPECT_FALSE(finish->active_self());
    EXPECT_TRUE(waiting->active_self());
    const int at_stop = stop_in(b.file, *stop);
    const int at_finish = stop_in(b.file, *finish);
    EXPECT_GE(at_stop, 0);
    EXPECT_GT(at_finish, at_stop);
  }
}

TEST(LevelData, EachLevelLeavesItsOwnPassengersAtTheFinish) {
  test::TestApp app;
  for (int level = 1; level <= 20; ++level) {
    GameObject& people = app.scene().instantiate(finish_walk_for_level(level), {0, 0, 0}, identity_rotation());
    EXPECT_EQ(people.name(), "Walking_People");
    EXPECT_GE(people.child_count(), 2u);
  }
  EXPECT_NE(&finish_walk_for_level(3), &finish_walk_for_level(4));
}

}  // namespace
}  // namespace bl
