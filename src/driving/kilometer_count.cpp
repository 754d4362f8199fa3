#include "driving/kilometer_count.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "driving/game_manager.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/store.h"
#include "platform/vehicle.h"
#include "progress/keys.h"

namespace bl {

BL_REFLECT(KilometerCount) {
  b.field("Counter", &KilometerCount::counter)
      .field("v3", &KilometerCount::v3)
      .field("kmCounter", &KilometerCount::km_counter)
      .field("storeValue", &KilometerCount::store_value);
}

namespace {
constexpr float min_counted_kmh = 5.0f;
// The odometer's step is speed / 100000 for each frame of the game's reference rate; it is
// scaled by the frame's game time so the distance no longer depends on the frame rate and
// nothing is counted while the game is paused.
constexpr float reference_frame_time = 1.0f / 60.0f;
}  // namespace

std::string format_odometer(float km) {
  char text[32];
  std::snprintf(text, sizeof text, "%04.1f", static_cast<double>(km));
  return text;
}

void KilometerCount::start() {
  if (counter) counter->text = format_odometer(keys::km.get(engine().store()));
  v3 = GameManager::instance ? GameManager::instance->player : nullptr;
}

void KilometerCount::update() {
  SettingsStore& store = engine().store();
  store_value = keys::km.get(store);
  km_counter = store_value;
  const VehicleController* bus = bus_.of(v3);
  const float speed = bus ? bus->speed_kmh() : 0.0f;
  if (speed > min_counted_kmh) {
    const float frames = engine().clock().delta_time() / reference_frame_time;
    km_counter += speed / 100000.0f * frames;
    keys::km.set(store, km_counter);
  }
  if (!counter) return;
  // The text depends only on the value in tenths as the formatting rounds it (a float times ten
  // is exact in a double, and both round to nearest) and on its sign.
  const double tenths = std::nearbyint(static_cast<double>(store_value) * 10.0);
  if (tenths != shown_tenths_ || std::signbit(tenths) != std::signbit(shown_tenths_) || counter->text != shown_) {
    shown_tenths_ = tenths;
    shown_ = format_odometer(store_value);
    counter->text = shown_;
  }
}

}  // namespace bl
