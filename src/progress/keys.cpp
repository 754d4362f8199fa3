/*
 * Holds no state: each helper forms or takes a key name and goes straight to the caller's store,
 * so adding to a value or recording stars is a read followed by a write.
 */
#include "progress/keys.h"

#include <algorithm>
#include <limits>

namespace bl::keys {

int IntKey::add(SettingsStore& store, int delta) const {
  // Saturates instead of overflowing: cash near the limit stays at the limit.
  const long long sum = static_cast<long long>(get(store)) + delta;
  // Clamping the wider sum before the cast keeps it in range: 2147483600 plus 100 stores
  // 2147483647.
  const int value = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                           std::numeric_limits<int>::max()));
  set(store, value);
  return value;
}

float FloatKey::add(SettingsStore& store, float delta) const {
  const float value = get(store) + delta;
  set(store, value);
  return value;
}

std::string ias_ad_slot_key(int slot) { return "IAS_ADSlot_" + std::to_string(slot); }

int get_ias_ad_slot(const SettingsStore& store, int slot) { return store.get_int(ias_ad_slot_key(slot), 0); }

void set_ias_ad_slot(SettingsStore& store, int slot, int value) { store.set_int(ias_ad_slot_key(slot), value); }

int get_level_stars(const SettingsStore& store, int level) {
  return store.get_int("LevelStars_" + std::to_string(level), 0);
}

void record_level_stars(SettingsStore& store, int level, int stars) {
  // An unwritten level reads as 0, so a grade of 0 creates no key, and a tie writes nothing.
  if (stars > get_level_stars(store, level)) store.set_int("LevelStars_" + std::to_string(level), stars);
}

}  // namespace bl::keys
