#pragma once
// Every settings-store key of the game in one place: its name (case-sensitive, exactly as
// stored), its type and the default its readers use. A key never written reads as its default,
// and the game never deletes a key. Game code reads and writes progress only through these.
#include <array>
#include <string>
#include <string_view>

#include "platform/store.h"

namespace bl::keys {

struct IntKey {
  std::string_view name;
  int fallback;

  int get(const SettingsStore& store) const { return store.get_int(name, fallback); }
  void set(SettingsStore& store, int value) const { store.set_int(name, value); }
  // Read-modify-write with the reader's default ("GameScore" += reward starts from 100).
  int add(SettingsStore& store, int delta) const;
};

struct FloatKey {
  std::string_view name;
  float fallback;

  float get(const SettingsStore& store) const { return store.get_float(name, fallback); }
  void set(SettingsStore& store, float value) const { store.set_float(name, value); }
  float add(SettingsStore& store, float delta) const;
};

// Progress and choices.
inline constexpr IntKey game_score{"GameScore", 100};       // the player's cash
inline constexpr IntKey player_no{"PlayerNo", 0};           // index of the chosen bus
inline constexpr IntKey unlock{"Unlock", 0};                // highest bus index owned
inline constexpr IntKey unlocked_levels{"UnlockedLevels", 0};  // highest mission level open
inline constexpr IntKey levels{"levels", 0};                // mission level to play, 1-based
inline constexpr IntKey level_mode{"level_mode", 0};        // 1 mission levels, 0 free drive
inline constexpr FloatKey km{"km", 0.0f};                   // odometer over all drives
inline constexpr IntKey sound{"Sound", 1};                  // 1 sound on, 0 off
inline constexpr IntKey counts{"counts", 0};                // 1 once the free gifts are used up
inline constexpr IntKey tuto{"tuto", 0};                    // driving-scene tutorial finished
inline constexpr IntKey tutorial{"tutorial", 0};            // end of the menu's guided tour

// Rewarded videos: what the pending video is for (targets), and the one-shot flags that carry
// a payout back to the scene that polls them.
inline constexpr IntKey ad_target_fuel{"AdForFuel", 0};
inline constexpr IntKey ad_target_gift{"AdForgift", 0};
inline constexpr IntKey ad_target_car{"AdForCar", 0};
inline constexpr IntKey reward_fuel{"ads_for_fuel", 0};
inline constexpr IntKey reward_gift{"ad_for_gift", 0};
inline constexpr IntKey reward_car{"ad_for_car", 0};
inline constexpr IntKey total_watched_videos{"TotalWatchedVideos", 0};

// Advertising consent.
inline constexpr IntKey policy_check{"PolicyCheck", 0};  // consent panel answered
inline constexpr IntKey npa{"npa", 1};                   // 1 non-personalised ads

// Cross-promotion: the rotation position of one screen's main banner, under "IAS_ADSlot_"
// followed by the screen number minus 1 in decimal.
std::string ias_ad_slot_key(int slot);
int get_ias_ad_slot(const SettingsStore& store, int slot);
void set_ias_ad_slot(SettingsStore& store, int slot, int value);

// The best grade won on a mission level (0 never won, else 1-3 stars), under "LevelStars_"
// followed by the level number in decimal; a win only ever raises it.
int get_level_stars(const SettingsStore& store, int level);
void record_level_stars(SettingsStore& store, int level, int stars);

// The fixed integer keys, for dumps and tests ("km" is the one float).
inline constexpr std::array int_keys{
    &game_score,     &player_no,      &unlock,        &unlocked_levels, &levels,      &level_mode,
    &sound,          &counts,         &tuto,          &tutorial,        &ad_target_fuel,
    &ad_target_gift, &ad_target_car,  &reward_fuel,   &reward_gift,     &reward_car,
    &total_watched_videos, &policy_check, &npa};
inline constexpr std::array float_keys{&km};

}  // namespace bl::keys
