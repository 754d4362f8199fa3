#include "app/script/commands.h"

namespace bl::script {

void register_web_commands(Commands& c) {
  c.add({"serve", 1, 1, true, not_available});
  c.add({"age", 2, 2, true, not_available});
  c.add({"installed", 0, -1, true, not_available});
}

}  // namespace bl::script
