#include "app/script/commands.h"

namespace bl::script {

void register_vehicle_commands(Commands& c) {
  c.add({"drive", 3, 3, false, not_available});
  c.add({"bus at", 1, 1, false, not_available});
  c.add({"bus speed", 1, 1, false, not_available});
  c.add({"hit", 1, 2, false, not_available});
}

}  // namespace bl::script
