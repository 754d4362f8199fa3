// libFuzzer target: a feed document from the network through parsing, the reversal, the
// grouping and selection passes of a main fetch and the collection pass of a backscreen fetch.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "crosspromo/feed.h"
#include "crosspromo/package_list.h"

using namespace bl::crosspromo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first line, when there is one, stands for the plugin's package list.
  std::vector<std::string> installed;
  if (auto nl = text.find('\n'); nl != std::string_view::npos && nl < 256) {
    append_package_names(text.substr(0, nl), installed);
    text.remove_prefix(nl + 1);
  }
  auto feed = parse_feed(text, nullptr);
  if (!feed) return 0;
  Json main = reverse_slots(*feed);
  MainPassInput in{&main, &installed, "com.Marrowind.Vantorial", {}};
  std::map<int, int> positions;
  for (int run = 0; run < 2; ++run) {
    auto groups = group_slots(in, nullptr);
    if (!groups) break;
    for (const auto& g : *groups) in.skip_installed_check.push_back(g.SlotIDs.empty());
    select_banners(in, *groups, [&](int s) { return positions[s]; }, [&](int s, int v) { positions[s] = v; }, nullptr);
  }
  Selection back;
  for (bool skip : {false, true}) collect_backscreen(*feed, installed, skip, back, [](int) {}, nullptr);
  (void)main.dump();
  return 0;
}
