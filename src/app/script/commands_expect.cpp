/*
 * Registers the expectations a script can state about objects, the store, the log, sounds and the
 * app. Most handlers read one piece of state and hand Session::expect whether it held, what was
 * wanted and what was found. A lookup that makes no sense, such as text on an object without any,
 * throws ScriptError instead of counting as a failed expectation. Log and one-shot sound checks
 * cover only what came after the session's mark; the rest read the state as it stands. No handler
 * here runs a frame, so a script must first run those its expectation depends on.
 */
#include <cmath>
#include <cstdio>

#include "app/script/commands.h"
#include "app/script/lookup.h"
#include "engine/app.h"
#include "engine/log.h"
#include "platform/audio.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace bl::script {

namespace {
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// %g keeps six significant digits and drops trailing zeros: 1.0 gives "1" and 0.33333334 gives
// "0.333333". Two values that differ further down can therefore read the same in a message.
std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// The tolerance is absolute: 0.5 matches 0.50005 but not 0.5002. From 1024 up, neighbouring floats
// lie further apart than this, so only equal values match there. NaN matches nothing.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

// The name in `what` only words the error; the template argument decides which component is looked
// up.
template <class W>
W& widget_on(Session& s, const std::string& name, const char* what) {
  auto* w = s.find(name).get_component<W>();
  if (!w) throw ScriptError(name + " has no " + what);
  return *w;
}

std::vector<std::string> lines_since_mark(Session& s) { return s.app().engine_log().lines_since(s.log_mark()); }

std::vector<OneShotPlay> plays_since_mark(Session& s) {
  const auto& all = s.app().audio().plays();
  // With 5 plays and a mark of 3 this copies the last two. The min keeps a mark beyond the end of
  // the list from forming an invalid iterator; the result is then empty.
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(s.sound_mark(), all.size())), all.end()};
}

// The tail of the log for a failure message, three lines at most. Of five lines it shows the last
// three, and the leading "... " tells that earlier ones were left out.
std::string last_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return "no log lines";
  std::string out;
  const std::size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
  for (std::size_t i = from; i < lines.size(); ++i) out += (out.empty() ? "" : " | ") + quoted(lines[i]);
  return (from ? "... " : "") + out;
}
}  // namespace

void register_expect_commands(Commands& c) {
  c.add({"expect shown", 1, 1, false, [](Session& s, const Args& a) {
           const bool showing = s.find(a[0]).showing();
           s.expect(showing, a[0] + " shown", showing ? "shown" : "hidden");
         }});
  c.add({"expect hidden", 1, 1, false, [](Session& s, const Args& a) {
           const bool showing = s.find(a[0]).showing();
           s.expect(!showing, a[0] + " hidden", showing ? "shown" : "hidden");
         }});
  c.add({"expect text", 2, 2, false, [](Session& s, const Args& a) {
           const auto& text = widget_on<Text>(s, a[0], "text").text;
           // The whole text must be equal. Both sides are quoted so that stray spaces and empty
           // text show in the message.
           s.expect(text == a[1], quoted(a[1]), quoted(text));
         }});
  c.add({"expect fill", 2, 2, false, [](Session& s, const Args& a) {
           const float fill = widget_on<Image>(s, a[0], "image").fill();
           s.expect(near(fill, parse_float(a[1])), "fill " + a[1], number_text(fill));
         }});
  c.add({"expect interactable", 2, 2, false, [](Session& s, const Args& a) {
           const bool want = parse_bool(a[1]);
           const bool is = widget_on<Button>(s, a[0], "button").interactable;
           s.expect(is == want, a[0] + (want ? " interactable" : " not interactable"), is ? "interactable" : "not interactable");
         }});
  c.add({"expect store", 2, 2, false, [](Session& s, const Args& a) {
           SettingsStore& store = s.app().store();
           // Tested before the value is read, so a missing key fails as "absent" and can't pass by
           // matching a default.
           const bool has = store.has_key(a[0]);
           if (a[1] == "absent") {
             s.expect(!has, a[0] + " absent", has ? "a value" : "absent");
           } else if (!has) {
             s.expect(false, a[0] + " = " + a[1], "absent");
           } else if (a[1].find_first_of(".eE") != std::string::npos) {
             const float v = store.get_float(a[0]);
             s.expect(near(v, parse_float(a[1])), a[0] + " = " + a[1], number_text(v));
           } else {
             const int v = store.get_int(a[0]);
             s.expect(v == parse_int(a[1]), a[0] + " = " + a[1], std::to_string(v));
           }
         }});
  c.add({"expect field", 2, 3, false, [](Session& s, const Args& a) {
           const Value v = field_value(s, a[0]);
           // Without a third word the tolerance is the same 1e-4 that near uses.
           const float tolerance = a.size() > 2 ? parse_float(a[2]) : 1e-4f;
           s.expect(value_matches(v, a[1], tolerance), a[0] + " = " + a[1], to_text(v));
         }});
  c.add({"expect count", 2, 2, false, [](Session& s, const Args& a) {
           auto [comp, field] = class_field(s, a[0]);
           const Value v = field->get(*comp);
           const std::size_t n = std::visit(
               [](const auto& x) -> std::size_t {
                 // A list is whatever held type has a size(), except std::string, which has one
                 // too but would give its number of characters.
                 if constexpr (requires { x.size(); } && !std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                   return x.size();
                 else
                   return static_cast<std::size_t>(-1);
               },
               v);
           // The largest size_t marks a value that is no list, so it stays distinct from an empty
           // list, which counts 0.
           if (n == static_cast<std::size_t>(-1)) throw ScriptError(a[0] + " is not a list");
           s.expect(n == static_cast<std::size_t>(parse_int(a[1])), a[1] + " entries in " + a[0], std::to_string(n));
         }});
  c.add({"expect log", 1, 1, false, [](Session& s, const Args& a) {
           const auto lines = lines_since_mark(s);
           // The whole line must be equal; a part of it does not match.
           const bool found = std::find(lines.begin(), lines.end(), a[0]) != lines.end();
           s.expect(found, "log " + quoted(a[0]), last_lines(lines));
         }});
  c.add({"expect nolog", 1, 1, false, [](Session& s, const Args& a) {
           const auto lines = lines_since_mark(s);
           const bool found = std::find(lines.begin(), lines.end(), a[0]) != lines.end();
           s.expect(!found, "no log " + quoted(a[0]), found ? "it was logged" : "");
         }});
  // Looks for the wanted lines in order, with other lines allowed between them. Wanting A then B,
  // the log A, X, B takes next through 1, 1, 2 and passes, while B, A stops at 1 and reports B
  // missing. A logged line serves one wanted line only, so a line asked for twice must be logged
  // twice.
  c.add({"expect logs", 1, -1, false, [](Session& s, const Args& a) {
           const auto lines = lines_since_mark(s);
           std::size_t next = 0;
           for (const auto& line : lines)
             if (next < a.size() && line == a[next]) ++next;
           // a[next] is read only when next is below a.size(); once everything is found it would
           // be past the end.
           s.expect(next == a.size(), "logs in order from " + quoted(a[0]),
                    next == a.size() ? "" : "missing " + quoted(a[next]) + " after the earlier ones; " + last_lines(lines));
         }});
  c.add({"expect sound", 2, 2, false, [](Session& s, const Args& a) {
           const float volume = parse_float(a[1]);
           const auto plays = plays_since_mark(s);
           bool found = false;
           std::string heard;
           for (auto& p : plays) {
             // One play at the wanted volume is enough. The loop goes on after a match so that
             // `heard` lists the volumes of all the clip's plays, such as "0.5, 1", for the
             // message.
             found = found || (p.clip == a[0] && near(p.volume_scale, volume));
             if (p.clip == a[0]) heard += (heard.empty() ? "" : ", ") + number_text(p.volume_scale);
           }
           s.expect(found, a[0] + " at " + a[1], heard.empty() ? "no play of " + a[0] : a[0] + " at " + heard);
         }});
  c.add({"expect plays", 2, 2, false, [](Session& s, const Args& a) {
           const auto plays = plays_since_mark(s);
           // Counts plays at whatever volume, so a wanted count of 0 states that the clip was not
           // played since the mark.
           const auto n = std::count_if(plays.begin(), plays.end(), [&](const OneShotPlay& p) { return p.clip == a[0]; });
           s.expect(n == parse_int(a[1]), a[1] + " plays of " + a[0], std::to_string(n));
         }});
  c.add({"expect timescale", 1, 1, false, [](Session& s, const Args& a) {
           const float v = s.app().clock().time_scale();
           s.expect(near(v, parse_float(a[0])), "time scale " + a[0], number_text(v));
         }});
  c.add({"expect volume", 1, 1, false, [](Session& s, const Args& a) {
           const float v = s.app().audio().master_volume();
           s.expect(near(v, parse_float(a[0])), "volume " + a[0], number_text(v));
         }});
  c.add({"expect scene", 1, 1, false, [](Session& s, const Args& a) {
           const int v = s.app().scenes().current_index();
           s.expect(v == parse_int(a[0]), "scene " + a[0], std::to_string(v));
         }});
  c.add({"expect opened", 1, 1, false, [](Session& s, const Args& a) {
           const std::string url = s.app().last_opened_url();
           // An empty address is turned into the word "none", so "expect opened none" states that
           // no link has been recorded.
           const std::string got = url.empty() ? "none" : url;
           s.expect(got == a[0], "opened " + a[0], got);
         }});
  c.add({"expect near", 3, 3, false, [](Session& s, const Args& a) {
           const float d = glm::length(s.find(a[0]).position() - s.find(a[1]).position());
           // Straight-line distance between the two positions; a distance equal to the limit
           // passes.
           s.expect(d <= parse_float(a[2]), a[0] + " within " + a[2] + " of " + a[1], "distance " + number_text(d));
         }});
  c.add({"expect file", 1, 1, false, [](Session& s, const Args& a) {
           // A directory at that path counts as existing too, here and in "expect nofile".
           const bool there = std::filesystem::exists(s.persistent_path(a[0]));
           s.expect(there, "file " + a[0], there ? "" : "no such file");
         }});
  c.add({"expect nofile", 1, 1, false, [](Session& s, const Args& a) {
           const bool there = std::filesystem::exists(s.persistent_path(a[0]));
           s.expect(!there, "no file " + a[0], there ? "the file exists" : "");
         }});
  c.add({"expect quit", 0, 0, false, [](Session& s, const Args&) {
           // Reads the request to quit, which is a flag on the app; the app object is still there
           // to be asked.
           const bool quit = s.app().quit_requested();
           s.expect(quit, "the app to quit", quit ? "" : "the app runs on");
         }});
}

}  // namespace bl::script
