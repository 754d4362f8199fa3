#pragma once
// Checks of our own invariants. A failed check is a bug in the game or the engine, never bad
// outside input (files, feeds and the store keep their log-and-fall-back handling). In dev and
// sanitizer builds it stops the program at once, naming the place of the check; in Release it
// logs one line and the caller takes its safe fallback, so a player never sees a crash for it.
#include <source_location>
#include <string_view>

namespace bl {

// Reports a failed check: aborts, or (in Release) logs and returns false.
bool check_failed(std::string_view condition, std::string_view message, std::source_location where);
// True in the builds where a failed check aborts (all but Release).
bool checks_abort();

}  // namespace bl

// Evaluates to the condition, so the fallback reads `if (!BL_CHECK(ok, "...")) return;`.
#define BL_CHECK(cond, message) \
  (static_cast<bool>(cond) || ::bl::check_failed(#cond, message, std::source_location::current()))
