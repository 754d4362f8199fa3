#include "engine/services.h"
#include "platform/store.h"

namespace bl {

std::unique_ptr<SettingsStore> make_settings_store(App&) { return nullptr; }

}  // namespace bl
