#pragma once
// The driving scene of a mission level, with the tutorial already seen, 1.5 s in.
#include <string>

#include "driving/game_manager.h"
#include "engine/app.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "progress/keys.h"
#include "support/test_app.h"
#include "world/colliders.h"

namespace bl::test {

struct MissionDrive {
  test::TestApp app;
  GameManager* gm = nullptr;
  Colliders* zone = nullptr;
  explicit MissionDrive(int level = 3) {
    keys::tuto.set(app->store(), 1);
    keys::level_mode.set(app->store(), 1);
    keys::levels.set(app->store(), level);
    app->scenes().load(1);
    seconds(1.5);
    gm = GameManager::instance.get();
    zone = gm->player->get_component_in_children<Colliders>(true);
  }
  void seconds(double s) { app.frames(static_cast<int>(s * 60.0 + 0.5)); }
  // A collider on a new object with that tag.
  Collider& walker(const char* tag) {
    GameObject& o = app.scene().create(std::string("Walker") + tag);
    o.set_tag(tag);
    return o.add_component<BoxCollider>();
  }
  bool black() const { return gm->black_screen->showing(); }
};

}  // namespace bl::test
