#pragma once
// Where failed checks are logged in Release: the running app's log (standard error without one).
#include "platform/log.h"

namespace bl {

void set_check_log(Log* log);
Log* check_log();

}  // namespace bl
