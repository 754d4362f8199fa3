#pragma once
// The folder of the game's own data (levels, the city, the bundled feed): found at run time
// next to the binary, so the build tree and an installed game both work.
#include <filesystem>

namespace bl {

// $BUSLINE_DATA_DIR when set; else the `assets` folder beside the binary when there is one (the
// build tree links it there); else the installed data folder relative to the binary
// (../share/busline beside bin/), whose missing files the loaders report in the log.
// Computed once; safe from any thread.
const std::filesystem::path& asset_dir();

// The same search from a given binary folder and override, for tests.
std::filesystem::path find_asset_dir(const std::filesystem::path& binary_dir, const char* override_dir);

}  // namespace bl
