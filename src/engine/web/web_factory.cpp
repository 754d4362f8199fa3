#include "engine/services.h"
#include "platform/web.h"

namespace bl {

std::unique_ptr<WebClient> make_web_client(App&) { return nullptr; }

}  // namespace bl
