#pragma once
// Scene data both scenes share: the game's identity in the app store and the words that
// describe each mission level, so the level choice and the drive read alike.
#include <array>

namespace bl {

inline constexpr int mission_level_count = 20;

// The game's own package id (defined once by the build, shared with its desktop entry), and its
// page in the app store.
inline constexpr const char* bundle_id = BUSLINE_APP_ID;
// The id of the game's desktop entry and AppStream component (the package id lower-cased): the
// page software centres open for an `appstream:` link, which matches ids exactly.
inline constexpr const char* desktop_id = BUSLINE_DESKTOP_ID;
// The game's page in the desktop's software centre, by its AppStream id.
inline constexpr const char* store_page_url = "appstream:" BUSLINE_DESKTOP_ID;

// One line for each level, level 1 first.
inline constexpr std::array<const char*, mission_level_count> mission_descriptions{{
    "Warm up: drive through the 5 checkpoints.",
    "Collect all 10 stars along the harbour.",
    "Pick up the passengers at the stop and take them to the station.",
    "Morning rush: the market stop, then the depot.",
    "Take the shoppers from Mill Street across town.",
    "A school run: the children wait at the chapel.",
    "Collect the gifts on the way, then park at the finish.",
    "The late shift: passengers wait by the quay.",
    "Follow the 10 checkpoints through the old town.",
    "A longer course of 10 checkpoints: keep an eye on the fuel.",
    "Market day: the stop is busy and the roads are full.",
    "Take the commuters to the far side of the city.",
    "Roadworks ahead: pick your way to the stop.",
    "A tight stop between parked cars.",
    "Evening passengers bound for the quay.",
    "Ten checkpoints against the clock.",
    "Rush hour across every district.",
    "A narrow route with obstacles on both sides.",
    "Ten checkpoints through the busiest junctions.",
    "The final course: ten checkpoints, no mistakes.",
}};

}  // namespace bl
