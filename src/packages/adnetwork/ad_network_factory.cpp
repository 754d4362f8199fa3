#include "engine/services.h"
#include "platform/ad_network.h"

namespace bl {

std::unique_ptr<AdNetwork> make_ad_network(App&) { return nullptr; }

}  // namespace bl
