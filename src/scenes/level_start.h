#pragma once
// A level's "start" value, read the same way by the whole file's reading and by the start-only
// reading the levels not played get.
#include "scenes/data_file.h"
#include "scenes/level_file.h"

namespace bl {

// Throws DataError naming the value that is wrong.
LevelStart read_level_start(const DataNode& start);

}  // namespace bl
