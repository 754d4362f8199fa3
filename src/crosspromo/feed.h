#pragma once
// The cross-promotion feed: reading its slots, the reversal of the main feed, the grouping and
// selection passes of a main fetch and the collection pass of a backscreen fetch. Plain
// functions over a parsed document, so they can be tested and fuzzed without a scene. Any
// malformed entry ends the pass with an error text; nothing here throws.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "crosspromo/ias_grouping.h"

namespace bl::crosspromo {

using Json = nlohmann::json;

// The feed is at most 1 MiB and its documents nest only a few levels.
constexpr std::size_t kFeedMaxBytes = 1u << 20;
constexpr int kFeedMaxDepth = 16;

// Parses a feed text; nothing (with `error`) when it is too large, too deep, not JSON, not an
// object, or its "slots" member is there and not an array.
std::optional<Json> parse_feed(std::string_view text, std::string* error);
// {"slots": [the elements from last to first, nulls left out]}; no "slots" gives an empty array.
Json reverse_slots(const Json& feed);
// The slots of a parsed feed (empty when it has none).
const Json& slots_of(const Json& feed);

// A string member of a slot; nothing when the slot is not an object or the member is missing or
// not a string.
std::optional<std::string> slot_text(const Json& slot, const char* member);
// The screen number: the second-to-last character of a slotid, a digit 1 to 9.
std::optional<int> slot_screen(std::string_view slotid);
// Whether a store link belongs to an installed app: it contains one of the names.
bool is_installed(std::string_view adurl, const std::vector<std::string>& installed);

struct MainPassInput {
  const Json* feed = nullptr;  // the reversed main feed
  const std::vector<std::string>* installed = nullptr;
  std::string bundle_id;
  // Empty on a first run; on a re-run, true at screen - 1 means no installed test there.
  std::vector<bool> skip_installed_check;
};

// The grouping pass: one group per screen, in screen order, holding its eligible slots. Gaps
// in the screen numbers leave empty groups.
std::optional<std::vector<IAS_Grouping>> group_slots(const MainPassInput& in, std::string* error);

// The selection pass: one banner per screen, at its rotation position. `position` reads the
// stored position of a screen and returns it; `store_position` writes the new one.
struct Selection {
  std::vector<std::string> urls;
  std::vector<std::string> image_urls;
};
std::optional<Selection> select_banners(const MainPassInput& in, const std::vector<IAS_Grouping>& groups,
                                        const std::function<int(int screen)>& position,
                                        const std::function<void(int screen, int value)>& store_position,
                                        std::string* error);

// The collection pass of a backscreen fetch: adds the feed's apps not yet listed to `out`
// (installed ones only when `skip_installed_check`). `screen_line` receives each slot's screen.
// False (with `error`) on a malformed entry.
bool collect_backscreen(const Json& feed, const std::vector<std::string>& installed,
                                       bool skip_installed_check, Selection& out,
                                       const std::function<void(int screen)>& screen_line, std::string* error);

}  // namespace bl::crosspromo
