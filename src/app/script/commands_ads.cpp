// Script commands for the ad network: its fill and answer delay (also before `start`, for
// every app of the file), playing or closing the shown advert, and what the game requested.
#include <string>

#include "app/script/commands.h"
#include "engine/app.h"
#include "platform/ad_network.h"

namespace bl::script {

namespace {

void fill(Session& s, const Args& a) {
  const std::string& word = a.at(0);
  if (word != "on" && word != "off") throw ScriptError("ads fill takes on or off, not \"" + word + "\"");
  // Captured by value below, so the lambda stays valid after this handler and its words are gone.
  AdFill f = word == "on" ? AdFill::All : AdFill::None;
  s.configure("ads fill", [f](App& app) { app.ads().set_fill(f); });
}

void delay(Session& s, const Args& a) {
  float seconds = parse_float(a.at(0));
  // Written as a negated comparison so that NaN is refused too: it fails every comparison, and a
  // plain test for seconds below 0 would let it through.
  if (!(seconds >= 0.0f)) throw ScriptError("ads delay takes seconds of 0 or more, not " + a.at(0));
  s.configure("ads delay", [seconds](App& app) { app.ads().set_delay(seconds); });
}

// Shared by "ads watch" (true) and "ads close" (false). With no advert showing it is a script
// error, so a script can't pass over an advert that failed to appear.
void close_shown(Session& s, bool watched) {
  AdNetwork& net = s.app().ads();
  if (!net.current_shown()) throw ScriptError("no advert is being shown");
  net.close_shown(watched);
}

// Looks only at the latest request of the given kind. The unit may be "*" to accept whichever was
// asked for, but npa has no such wildcard and must match as text. No request at all fails the
// expectation instead of throwing.
void expect_ad(Session& s, const Args& a) {
  auto kind = parse_ad_kind(a.at(0));
  if (!kind) throw ScriptError("expect ad takes banner, interstitial or rewarded, not \"" + a.at(0) + "\"");
  const std::string& unit = a.at(1);
  const std::string& npa = a.at(2);
  auto last = s.app().ads().last_request(*kind);
  std::string got = last ? "unit " + last->unit + " npa " + last->request.extra("npa") : "no request";
  bool ok = last && (unit == "*" || last->unit == unit) && last->request.extra("npa") == npa;
  s.expect(ok, std::string(ad_kind_name(*kind)) + " request to unit " + unit + " npa " + npa,
           std::string(ad_kind_name(*kind)) + " " + got);
}

}  // namespace

void register_ad_commands(Commands& c) {
  c.add({"ads fill", 1, 1, true, fill});
  c.add({"ads delay", 1, 1, true, delay});
  c.add({"ads watch", 0, 0, false, [](Session& s, const Args&) { close_shown(s, true); }});
  c.add({"ads close", 0, 0, false, [](Session& s, const Args&) { close_shown(s, false); }});
  c.add({"expect ad", 3, 3, false, expect_ad});
}

}  // namespace bl::script
