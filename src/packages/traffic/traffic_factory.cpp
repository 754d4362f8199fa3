#include "engine/services.h"
#include "platform/traffic.h"

namespace bl {

std::unique_ptr<TrafficSystem> make_traffic_system(App&) { return nullptr; }

}  // namespace bl
