#include "engine/services.h"
#include "platform/android.h"

namespace bl {

std::unique_ptr<AndroidBridge> make_android_bridge(App&) { return nullptr; }

}  // namespace bl
