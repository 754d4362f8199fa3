/*
 * Turns a failed check into one line of text, then either aborts the process or logs the line and
 * returns false so the caller can carry on.
 */
#include "engine/check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/check.h"

namespace bl {

namespace {
// Not owned: a log must be unregistered, by setting null, before it is destroyed.
std::atomic<Log*> current_log{nullptr};
}  // namespace

void set_check_log(Log* log) { current_log.store(log); }
Log* check_log() { return current_log.load(); }

bool checks_abort() {
#if BUSLINE_CHECKS_ABORT
  return true;
#else
  return false;
#endif
}

bool check_failed(std::string_view condition, std::string_view message, std::source_location where) {
  std::string line = "Check failed: " + std::string(message);
  if (!condition.empty()) line += " (" + std::string(condition) + ")";
  line += " at " + std::string(where.file_name()) + ":" + std::to_string(where.line()) + " in " +
          where.function_name();
  if (checks_abort()) {
    // Written straight to standard error, because abort runs no destructors.
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
  }
  if (Log* log = check_log())
    log->line(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
  return false;
}

}  // namespace bl
