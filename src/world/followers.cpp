/*
 * Moves a body toward a child marker of the player's object in each physics step. Both components
 * pass their child index to follow(), which looks the marker up afresh every time.
 */
#include "world/followers.h"

#include "driving/game_manager.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace bl {

BL_REFLECT(Moving) { (void)b; }
BL_REFLECT(Moving1) { (void)b; }

namespace {
constexpr float speed = 2.0f;  // units per second
constexpr float arrived = 0.00001f;

void follow(Component& self, std::size_t marker) {
  GameManager* gm = GameManager::instance.get();
  GameObject* point = gm && gm->player ? gm->player->child(marker) : nullptr;
  auto* body = self.object().get_component<Rigidbody>();
  // With no manager, player, marker or body the step does nothing, and the next one tries again.
  if (!point || !body) return;
  const Vec3 from = self.object().position();
  const Vec3 target = point->position();
  if (glm::length(target - from) < arrived) return;
  body->move_position(follower_step(from, target, self.engine().clock().fixed_delta_time()));
}
}  // namespace

// At dt = 0.02 a step covers at most 0.04 units.
Vec3 follower_step(Vec3 from, Vec3 target, float dt) { return move_towards(from, target, speed * dt); }

void Moving::fixed_update() { follow(*this, 0); }
void Moving1::fixed_update() { follow(*this, 1); }

}  // namespace bl
