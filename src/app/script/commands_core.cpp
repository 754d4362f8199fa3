/*
 * Registers the commands that drive an app from a script: its start and restart, store writes,
 * time, input, window state, and direct calls and writes on components. Handlers get the words
 * after the command's name as text, parse them and act through the Session or its App, throwing
 * ScriptError for what they can't accept. Keys and drags are only queued on the headless front end
 * and reach the game when a later frame reads its input, so a script must run frames after them. A
 * press or call acts at once.
 */
#include <cmath>

#include "app/headless_front_end.h"
#include "app/script/commands.h"
#include "app/script/lookup.h"
#include "app/wiring.h"
#include "engine/app.h"
#include "engine/scene_runtime.h"
#include "platform/ad_network.h"
#include "platform/ui_layout.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace bl::script {

namespace {
// Names are compared in lower case, so "F11" and "f11" give the same key. An unknown name gives
// nullopt, which the caller turns into a script error.
std::optional<Key> key_named(std::string name) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  static const std::pair<const char*, Key> keys[] = {
      {"back", Key::Back}, {"backspace", Key::Back}, {"escape", Key::Escape}, {"g", Key::G}, {"e", Key::E}, {"h", Key::H},
      {"q", Key::Q}, {"r", Key::R}, {"z", Key::Z}, {"c", Key::C}, {"v", Key::V}, {"f1", Key::F1}, {"f11", Key::F11},
      {"f12", Key::F12}, {"space", Key::Space}, {"up", Key::Up}, {"down", Key::Down},
      {"left", Key::Left}, {"right", Key::Right}, {"w", Key::W}, {"a", Key::A}, {"s", Key::S},
      {"d", Key::D}, {"enter", Key::Enter}};
  for (auto& [n, k] : keys)
    if (name == n) return k;
  return std::nullopt;
}

// A click at the middle of the button, as a player's: it must reach this button, not a panel or
// cover drawn over it.
void check_not_covered(Session& s, const std::string& name, const Button& button) {
  std::vector<UiItem> items;
  App& app = s.app();
  // Lists the widgets afresh for each press, so the test uses the layout as it is now.
  collect_widgets(app.scene_runtime().ui_tree(), app.clock().unscaled_time(), items);
  for (const UiItem& item : items) {
    // Found by the component's address, not its name, so another button with the same name can't
    // stand in for it.
    if (item.widget != &button) continue;
    // A rect at x 100 with width 40 is tested at x 120.
    Vec2 middle(item.rect.x + item.rect.w * 0.5f, item.rect.y + item.rect.h * 0.5f);
    // Banners come from the ad network, so they are tested apart from the widgets, and first: a
    // banner over the middle is reported even if a widget covers the button as well.
    if (under_banner(app.ads().visible_banners(), middle)) throw ScriptError(name + " is covered by the advert banner");
    if (button_at(items, middle) == &button) return;
    // Looked up only to name the culprit in the message; it may find no item at all.
    const UiItem* top = item_at(items, middle);
    throw ScriptError(name + " is covered by " + (top ? top->widget->object().name() : std::string("nothing")));
  }
  // Reached when the button is not among the collected widgets, so it has no rect to click.
  throw ScriptError(name + " is not drawn");
}

HeadlessFrontEnd& front_end(Session& s) {
  auto* fe = headless_front_end(s.app());
  if (!fe) throw ScriptError("this app takes no scripted input");
  return *fe;
}

}  // namespace

void register_core_commands(Commands& c) {
  c.add({"start", 0, 0, true, [](Session& s, const Args&) { s.start(); }});
  c.add({"load", 1, 1, false, [](Session& s, const Args& a) {
           s.app().scenes().load(parse_int(a[0]));
           s.run_frames(2);  // the change takes effect at the end of one frame; then its first frame
         }});
  c.add({"restart", 0, 0, false, [](Session& s, const Args&) { s.restart(); }});
  c.add({"crash", 0, 0, false, [](Session& s, const Args&) { s.crash(); }});
  c.add({"store set", 2, 2, true, [](Session& s, const Args& a) {
           // The number is parsed before the lambda is made, so a bad one fails at this command.
           // Key and value are captured as copies, so the lambda does not depend on the words
           // staying alive.
           std::string key = a[0];
           int v = parse_int(a[1]);
           s.with_app([key, v](App& app) { app.store().set_int(key, v); });
         }});
  c.add({"store setf", 2, 2, true, [](Session& s, const Args& a) {
           std::string key = a[0];
           float v = parse_float(a[1]);
           s.with_app([key, v](App& app) { app.store().set_float(key, v); });
         }});
  c.add({"store flush", 0, 0, true, [](Session& s, const Args&) {
           s.with_app([](App& app) { app.store().flush(); });
         }});
  c.add({"seed", 1, 1, true, [](Session& s, const Args& a) { s.set_seed(static_cast<std::uint32_t>(parse_int(a[0]))); }});
  c.add({"mark", 0, 0, false, [](Session& s, const Args&) { s.mark(); }});
  c.add({"option", 2, 2, true, [](Session& s, const Args& a) { s.set_option(a[0], a[1]); }});
  c.add({"frames", 1, 1, false, [](Session& s, const Args& a) { s.run_frames(parse_int(a[0])); }});
  c.add({"wait", 1, 1, false, [](Session& s, const Args& a) {
           // Counted with the frame time in force now, so an earlier "dt" changes how many frames
           // the same wait runs.
           s.run_frames(frames_for(parse_float(a[0]), s.frame_time()));
         }});
  c.add({"dt", 1, 1, true, [](Session& s, const Args& a) {
           const float dt = parse_float(a[0]);
           // The negated range also refuses NaN, which fails both comparisons.
           if (!(dt > 0.0f && dt <= 1.0f)) throw ScriptError("dt must be above 0 and at most 1 s");
           s.set_frame_time(dt);
         }});
  c.add({"press", 1, 1, false, [](Session& s, const Args& a) {
           // The checks run from the most basic to the most particular, so the error names the
           // first reason a player could not click: no button, not showing, not interactable, then
           // covered. Only after all of them is the button pressed directly, without a touch.
           GameObject& o = s.find(a[0]);
           auto* button = o.get_component<Button>();
           if (!button) throw ScriptError(a[0] + " has no button");
           if (!widget_visible(*button)) throw ScriptError(a[0] + " is not showing");
           if (!button->interactable) throw ScriptError(a[0] + " is not interactable");
           check_not_covered(s, a[0], *button);
           button->press();
         }});
  c.add({"call", 1, 2, false, [](Session& s, const Args& a) {
           // Splits at the first dot: "A.b.c" means operation "b.c" on class A.
           const auto dot = a[0].find('.');
           if (dot == std::string::npos) throw ScriptError("expected CLASS.OP, got " + a[0]);
           Component& comp = s.live_component(a[0].substr(0, dot));
           const OpInfo* op = find_op(comp.class_info(), a[0].substr(dot + 1));
           if (!op) throw ScriptError(comp.class_info().name + " has no operation " + a[0].substr(dot + 1));
           // The table allows one or two words because the need for an argument depends on the
           // operation, known only once it is found.
           if (op->arg != ArgKind::None && a.size() < 2) throw ScriptError(a[0] + " needs an argument");
           op->call(comp, a.size() > 1 ? value_of_kind(op->arg, a[1]) : Value{});
         }});
  c.add({"key", 1, 1, false, [](Session& s, const Args& a) {
           auto k = key_named(a[0]);
           if (!k) throw ScriptError("unknown key " + a[0]);
           // Keys queued before the same frame go down together, and are released at the next
           // read.
           front_end(s).queue_key(*k);
         }});
  // The desktop window's state, as the window system reports it.
  c.add({"window blur", 0, 0, false, [](Session& s, const Args&) { s.app().set_focused(false); }});
  c.add({"window focus", 0, 0, false, [](Session& s, const Args&) { s.app().set_focused(true); }});
  c.add({"window minimise", 0, 0, false, [](Session& s, const Args&) {
           // Focus goes before the window is minimised, and "window restore" undoes the two in
           // reverse, so the app is not both minimised and focused in between.
           s.app().set_focused(false);
           s.app().set_minimised(true);
         }});
  c.add({"window restore", 0, 0, false, [](Session& s, const Args&) {
           s.app().set_minimised(false);
           s.app().set_focused(true);
         }});
  c.add({"drag", 2, 2, false, [](Session& s, const Args& a) {
           // Two drags queued before one frame become two touches in that frame, with ids 0 and 1,
           // not one longer drag.
           front_end(s).queue_drag(Vec2(parse_float(a[0]), parse_float(a[1])));
         }});
  c.add({"set", 2, 2, false, [](Session& s, const Args& a) {
           // The field's present value sets the kind that the text is parsed as. A field that
           // refuses the new value returns false, which becomes a script error.
           auto [comp, field] = class_field(s, a[0]);
           if (!field->set(*comp, value_like(field->get(*comp), a[1])))
             throw ScriptError(a[0] + " cannot be set to " + a[1]);
         }});
}

}  // namespace bl::script
