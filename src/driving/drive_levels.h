#pragma once
// Which bus and which level a drive uses when the stored choice lies outside the scene's tables
// (levels 21 to 24 reached by the next-level button, or a damaged or edited store).
namespace bl {

class Log;

// The bus index to create: the stored one when the table has it, else bus 0 (one log line);
// -1 for an empty table.
int drive_bus_index(int stored, int count, Log& log);

// The mission level to play: the stored one when it has a start point, else the nearest level
// that has one (levels past the last replay the last, 0 and below play level 1); 0 for an empty
// table.
int drive_level(int stored, int count);

}  // namespace bl
