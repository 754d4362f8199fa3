/*
 * Reads feed documents and chooses the banners to show. A main fetch reverses the parsed feed,
 * then runs group_slots and select_banners over the same input; both filter through eligible, so
 * the group sizes agree with the slots that the selection counts. A backscreen fetch runs
 * collect_backscreen on the feed in its own order. Nothing is remembered between calls: rotation
 * positions pass through callbacks, and a malformed slot ends the pass with an error text.
 */
#include "crosspromo/feed.h"

#include "platform/json.h"

namespace bl::crosspromo {

namespace {
// Returns false so that a bool pass can return the call directly. A null error pointer drops the
// text.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The slotid and adurl of a slot with its screen: what both main passes read first.
struct SlotHead {
  std::string slotid, adurl;
  int screen = 0;
};

std::optional<SlotHead> read_head(const Json& slot, std::size_t index, std::string* error) {
  auto slotid = slot_text(slot, "slotid");
  auto adurl = slot_text(slot, "adurl");
  if (!slotid || !adurl) {
    fail(error, "slot " + std::to_string(index) + " lacks \"slotid\" or \"adurl\"");
    return std::nullopt;
  }
  auto screen = slot_screen(*slotid);
  if (!screen) {
    fail(error, "slot " + std::to_string(index) + " has a bad slotid");
    return std::nullopt;
  }
  return SlotHead{*slotid, *adurl, *screen};
}

// Rules 3.3 and 3.4 of a main fetch: the game's own app never shows; installed apps show only
// on screens whose flag says so.
bool eligible(const MainPassInput& in, const SlotHead& h) {
  // bundle_id must not be empty: an empty text is found in every link, which would leave no slot
  // eligible.
  if (h.adurl.find(in.bundle_id) != std::string::npos) return false;
  if (!is_installed(h.adurl, *in.installed)) return true;
  // slot_screen yields 1 to 9, so the index cannot go below zero. On a first run the flags are
  // empty and installed apps are left out.
  auto i = static_cast<std::size_t>(h.screen - 1);
  return i < in.skip_installed_check.size() && in.skip_installed_check[i];
}

// The app id of a store link: after its first "=", up to the next "=".
std::optional<std::string> link_id(const std::string& link) {
  auto eq = link.find('=');
  if (eq == std::string::npos) return std::nullopt;
  auto end = link.find('=', eq + 1);
  return link.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
}
}  // namespace

std::optional<Json> parse_feed(std::string_view text, std::string* error) {
  auto doc = parse_json_limited(text, JsonLimits{kFeedMaxBytes, kFeedMaxDepth}, error);
  if (!doc) return std::nullopt;
  if (!doc->is_object()) {
    fail(error, "the feed is not a JSON object");
    return std::nullopt;
  }
  auto it = doc->find("slots");
  // A missing "slots" is accepted here, and slots_of then supplies an empty array.
  if (it != doc->end() && !it->is_array()) {
    fail(error, "the feed's \"slots\" is not an array");
    return std::nullopt;
  }
  return doc;
}

const Json& slots_of(const Json& feed) {
  // Static, so the returned reference outlives the call. Otherwise the reference points into the
  // feed, which must stay alive while it is used.
  static const Json empty = Json::array();
  auto it = feed.find("slots");
  return it != feed.end() && it->is_array() ? *it : empty;
}

Json reverse_slots(const Json& feed) {
  Json reversed = Json::array();
  const Json& slots = slots_of(feed);
  // Later passes see this order, so the slot numbers in main feed errors count from the end of the
  // original list, without its nulls.
  for (auto it = slots.rbegin(); it != slots.rend(); ++it)
    if (!it->is_null()) reversed.push_back(*it);
  return Json{{"slots", std::move(reversed)}};
}

std::optional<std::string> slot_text(const Json& slot, const char* member) {
  if (!slot.is_object()) return std::nullopt;
  auto it = slot.find(member);
  if (it == slot.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<int> slot_screen(std::string_view slotid) {
  if (slotid.size() < 2) return std::nullopt;
  // "2b" gives screen 2; "b" is too short and "0b" is out of range, so both give nothing.
  char c = slotid[slotid.size() - 2];
  if (c < '1' || c > '9') return std::nullopt;
  return c - '0';
}

// Empty names are skipped because they would match every link.
bool is_installed(std::string_view adurl, const std::vector<std::string>& installed) {
  for (const auto& name : installed)
    if (!name.empty() && adurl.find(name) != std::string_view::npos) return true;
  return false;
}

std::optional<std::vector<IAS_Grouping>> group_slots(const MainPassInput& in, std::string* error) {
  std::vector<IAS_Grouping> groups;
  const Json& slots = slots_of(*in.feed);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto head = read_head(slots[i], i, error);
    if (!head) return std::nullopt;
    auto screen = static_cast<std::size_t>(head->screen);
    if (groups.size() < screen) {
      std::size_t first_new = groups.size();
      groups.resize(screen);
      // Groups grow up to the highest screen met. If the first slot is on screen 3, groups 1 to 3
      // are made at once, and a later slot of screen 1 finds its group waiting.
      for (std::size_t g = first_new; g < screen; ++g) groups[g].ScreenID = static_cast<int>(g + 1);
    }
    // The group exists even if this slot is not eligible. A screen with nothing eligible thus
    // shows up as an empty group, which is what makes FetchMainBanners start its re-run.
    if (eligible(in, *head)) groups[screen - 1].SlotIDs.push_back(head->slotid.substr(head->slotid.size() - 1));
  }
  return groups;
}

std::optional<Selection> select_banners(const MainPassInput& in, const std::vector<IAS_Grouping>& groups,
                                        const std::function<int(int)>& position,
                                        const std::function<void(int, int)>& store_position,
                                        std::string* error) {
  Selection out;
  // No slot has screen 0, so the first eligible slot opens a new screen.
  int current = 0, rank = 0, chosen = 0;
  const Json& slots = slots_of(*in.feed);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto head = read_head(slots[i], i, error);
    if (!head) return std::nullopt;
    auto imgurl = slot_text(slots[i], "imgurl");
    if (!imgurl) {
      fail(error, "slot " + std::to_string(i) + " lacks \"imgurl\"");
      return std::nullopt;
    }
    if (!eligible(in, *head)) continue;
    // The eligible slots of one screen must be adjacent. A screen that returns after another one
    // would be opened, and its position advanced, a second time.
    if (head->screen == current) {
      ++rank;
    } else {
      if (static_cast<std::size_t>(head->screen) > groups.size()) {
        fail(error, "slot " + std::to_string(i) + " is on a screen without a group");
        return std::nullopt;
      }
      int stored = position(head->screen);
      auto count = static_cast<int>(groups[static_cast<std::size_t>(head->screen - 1)].SlotIDs.size());
      // Moves one step on and wraps: with 3 eligible slots, a stored 0 becomes 1 and a stored 2
      // becomes 0. A stored value beyond a group that has since shrunk also goes back to 0.
      chosen = stored + 1 < count ? stored + 1 : 0;
      store_position(head->screen, chosen);
      current = head->screen;
      rank = 0;
    }
    // rank counts only eligible slots, from 0, just as the group size does, so chosen falls on one
    // of them.
    if (rank == chosen) {
      out.urls.push_back(head->adurl);
      out.image_urls.push_back(*imgurl);
    }
  }
  return out;
}

bool collect_backscreen(const Json& feed, const std::vector<std::string>& installed,
                                       bool skip_installed_check, Selection& out,
                                       const std::function<void(int)>& screen_line, std::string* error) {
  const Json& slots = slots_of(feed);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto adurl = slot_text(slots[i], "adurl");
    auto imgurl = slot_text(slots[i], "imgurl");
    auto slotid = slot_text(slots[i], "slotid");
    if (!adurl || !imgurl || !slotid) {
      return fail(error, "slot " + std::to_string(i) + " lacks \"slotid\", \"adurl\" or \"imgurl\"");
    }
    auto screen = slot_screen(*slotid);
    if (!screen) {
      return fail(error, "slot " + std::to_string(i) + " has a bad slotid");
    }
    // Called before the installed test, so slots that are then passed over are reported too.
    screen_line(*screen);
    if (!skip_installed_check && is_installed(*adurl, installed)) continue;
    bool listed = false;
    // out may already hold the links of an earlier pass. A re-run therefore adds only what is
    // missing, and the same check drops duplicates within the feed.
    for (const auto& link : out.urls) {
      auto id = link_id(link);
      if (!id) {
        return fail(error, "a listed link has no \"=\": " + link.substr(0, 200));
      }
      // An empty id is ignored, since it would mark every app as listed.
      if (!id->empty() && adurl->find(*id) != std::string::npos) listed = true;
    }
    if (listed) continue;
    out.urls.push_back(*adurl);
    out.image_urls.push_back(*imgurl);
  }
  return true;
}

}  // namespace bl::crosspromo
