/*
 * Creates the traffic manager behind the TrafficSystem interface, its random picks seeded from the
 * app's config.
 */
#include "engine/app.h"
#include "engine/services.h"
#include "packages/traffic/traffic_manager.h"

namespace bl {

std::unique_ptr<TrafficSystem> make_traffic_system(App& app) {
  return std::make_unique<traffic::TrafficManager>(app, app.config().seed);
}

}  // namespace bl
