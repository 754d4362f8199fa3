/*
 * Gathers the listed layer distances into one array and hands it to the camera in a single call,
 * made from awake() only.
 */
#include "world/limit_render_distance.h"

#include <array>

#include "platform/engine.h"
#include "platform/log.h"

namespace bl {

BL_REFLECT(LimitRenderDistance) { b.field("SelfCamera", &LimitRenderDistance::SelfCamera); }

void LimitRenderDistance::awake() {
  SelfCamera = object().get_component<Camera>();
  if (!SelfCamera) {
    engine().log().line("LimitRenderDistance was not attached to a camera!");
    return;
  }
  // Unlisted layers stay at 0, meaning no distance of their own; a layer listed twice takes its
  // last entry.
  std::array<float, layer_count> distances{};
  for (const LayerRenderLimitData& entry : RenderLimitData) {
    const int layer = layer_from_name(entry.LayerName);
    if (layer < 0 || layer >= layer_count) {
      // The camera keeps the distances it had.
      engine().log().line("LimitRenderDistance: no layer named \"" + entry.LayerName + "\" on " + object().name());
      return;
    }
    distances[static_cast<std::size_t>(layer)] = entry.RenderDistance;
  }
  SelfCamera->set_layer_cull_distances(distances);
}

}  // namespace bl
