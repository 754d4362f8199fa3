#include "app/script/commands.h"

namespace bl::script {

void register_ad_commands(Commands& c) {
  c.add({"ads fill", 1, 1, true, not_available});
  c.add({"ads delay", 1, 1, true, not_available});
  c.add({"ads watch", 0, 0, false, not_available});
  c.add({"ads close", 0, 0, false, not_available});
  c.add({"expect ad", 3, 3, false, not_available});
}

}  // namespace bl::script
