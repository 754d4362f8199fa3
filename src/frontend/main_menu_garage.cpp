// The garage of the menu: the buy panel with one bus at a time, the showroom of owned buses, and
// purchases and the choice of bus. Ownership is the one number "Unlock": every bus up to it is
// owned.
#include <string>

#include "frontend/bus_catalogue.h"
#include "frontend/cross_promo_hook.h"
#include "frontend/main_menu.h"
#include "frontend/water_flow_orbit_camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "progress/keys.h"

namespace bl {

namespace {


// Unset widgets are skipped here and in set_fill, so a panel can leave out a bar or a text and the
// rest still fills in.
void set_text(Text* t, const std::string& s) {
  if (t) t->text = s;
}

void set_fill(Image* i, float f) {
  if (i) i->set_fill(f);
}

// An index outside the list gives null instead of a read past its end, so callers can pass
// player_no or a loop index without checking it first.
GameObject* at(const std::vector<ObjectRef>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)].get() : nullptr;
}

// Gives a pointer rather than a copy so that "no such entry" can be told from an empty text;
// lock_check relies on this when bus 0 asks for entry -1.
const std::string* entry(const std::vector<std::string>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}

// The three rating bars and texts of one panel.
struct RatingWidgets {
  Image *passenger, *comfort, *fuel;
  Text *passenger_text, *comfort_text, *fuel_text;
};

// Serves both the buy panel and the showroom: lock_check and choose_bus each pass their own set of
// widgets and the bus to rate.
void show_ratings(const RatingWidgets& w, int bus) {
  const BusRatings r = bus_ratings(bus);
  set_fill(w.passenger, r.passenger_fill);
  set_fill(w.comfort, r.comfort_fill);
  set_fill(w.fuel, r.fuel_fill);
  set_text(w.passenger_text, r.passenger_text);
  set_text(w.comfort_text, r.comfort_text);
  set_text(w.fuel_text, r.fuel_text);
}

// The highest showroom index whose buttons "Unlock" opens: buses 0 to 7 at most.
constexpr int last_showroom_unlock = 7;

}  // namespace

// Sets the target before switching the orbit on. A camera object without the orbit component is
// left as it is.
void MainMenu::point_camera_at(GameObject* target) {
  if (!main_camera) return;
  if (auto* orbit = main_camera->get_component<WaterFlowOrbitCamera>()) {
    orbit->target_look_at = target;
    orbit->set_enabled(true);
  }
}

// Brings the buy panel in line with player_no, so it has to run after each change of that number.
// With "Unlock" at 2, buses 0 to 2 offer the select button, while bus 3 shows the lock, the price
// bar and the buy button.
void MainMenu::lock_check() {
  const int i = player_no;
  const bool owned = i <= keys::unlock.get(store());
  set_shown(lock_btn, !owned);
  set_shown(select_button, owned);
  set_shown(price_bar, !owned);
  set_shown(buy_button, !owned);
  show_ratings({passenger, comfort, fuel, passenger_text, comfort_text, fuel_text}, i);
  if (const auto* name = entry(new_name, i)) set_text(bus_name, *name);
  if (lock_btn && lock_btn->showing()) {
    // Bus 0 has no price label, so the list starts with bus 1: bus 3 reads entry 2.
    const std::string* label = entry(price_text_string, i - 1);
    if (bus_price_text && label) {
      if (auto* t = bus_price_text->get_component<Text>()) t->text = *label;
    }
    if (const auto* name = entry(new_name, i)) set_text(bus_name, *name);
  }
}

void MainMenu::buy_player() {
  click(0.7f);
  overlay_then("on_Car_Buy", 0.5);
  reset_main_banners();
}

void MainMenu::on_car_buy() {
  set_shown(play_button, false);
  set_shown(ias_image, false);
  // Hides the whole row first and then shows the one bus at player_no, whichever bus was visible
  // before.
  for (GameObject* car : cars) set_shown(car, false);
  set_shown(at(cars, player_no), true);
  set_shown(buy_panel, true);
  // The orbit is aimed at the first bus's object whichever bus is showing; next and previous swap
  // the buses without moving the target.
  point_camera_at(at(cars, 0));
}

void MainMenu::show_player() {
  click(0.7f);
  overlay_then("on_Car_Show", 0.5);
}

// Swaps the buy panel's bus for the showroom's own objects, starting with the first one whatever
// player_no is.
void MainMenu::on_car_show() {
  set_shown(show_panel, true);
  set_shown(at(cars, player_no), false);
  for (std::size_t i = 0; i < unlock_cars.size(); ++i) set_shown(unlock_cars[i], i == 0);
  point_camera_at(at(unlock_cars, 0));
  const int u = keys::unlock.get(store());
  if (u < 0 || u > last_showroom_unlock) return;
  // Opens one button per owned bus, both ends included: "Unlock" at 3 shows buttons 0 to 3.
  for (int b = 0; b <= u; ++b) set_shown(at(choose_button, b), true);
}

void MainMenu::next() {
  click(0.75f);
  const int count = static_cast<int>(cars.size());
  set_shown(at(cars, player_no), false);
  // Wraps from the last bus to the first: with five buses, 4 is followed by 0. The old bus is
  // hidden before this line and the new one shown after it, as both look up player_no.
  player_no = player_no >= count - 1 ? 0 : player_no + 1;
  set_shown(at(cars, player_no), true);
  lock_check();
  engine().log().line(std::to_string(player_no));
}

void MainMenu::previous() {
  click(0.75f);
  const int count = static_cast<int>(cars.size());
  set_shown(at(cars, player_no), false);
  // The mirror of next: with five buses, stepping back from 0 gives 4.
  player_no = player_no <= 0 ? count - 1 : player_no - 1;
  set_shown(at(cars, player_no), true);
  lock_check();
  engine().log().line(std::to_string(player_no));
}

// Buys the bus at player_no if it has a price and isn't owned yet. With 500 cash and a price of
// 300, the bus's number goes into "Unlock" and 200 cash stays; with 200 cash only the enough_coins
// message appears and nothing is stored.
void MainMenu::purchase_vehical() {
  click(0.75f);
  const auto price = bus_price(player_no);
  SettingsStore& s = store();
  // An owned bus has no buy button; a stray request must never lower "Unlock".
  if (price && player_no > keys::unlock.get(s)) {
    const int cash = keys::game_score.get(s);
    if (cash < *price) {
      set_shown(enough_coins, true);
    } else {
      set_shown(select_button, true);
      set_shown(buy_button, false);
      set_shown(lock_btn, false);
      // As ownership is a single number, this also makes the buses below this one owned: going
      // from 1 to 4 opens 2 and 3 too.
      keys::unlock.set(s, player_no);
      keys::game_score.set(s, cash - *price);
    }
  }
  show_cash();
}

void MainMenu::enough_off() { set_shown(enough_coins, false); }

// Stores the choice and stays in the garage, with the arrow as a sign for three seconds;
// select_bus2 stores the same key but goes on to the level panel.
void MainMenu::select_bus() {
  click(0.75f);
  engine().log().line(std::to_string(player_no));
  keys::player_no.set(store(), player_no);
  set_shown(arrow_image, true);
  invoke("Off_arrow", 3.0);
}

void MainMenu::off_arrow() { set_shown(arrow_image, false); }

void MainMenu::select_bus2() {
  click(0.75f);
  engine().log().line(std::to_string(player_no));
  keys::player_no.set(store(), player_no);
  open_level_panel();
}

// Only a look at a bus: neither player_no nor the stored choice changes, so select_bus still acts
// on the buy panel's bus.
void MainMenu::choose_bus(int a) {
  click(0.75f);
  show_ratings({passenger_show, comfort_show, fuel_show, passenger_text_show, comfort_text_show, fuel_text_show}, a);
  if (const auto* name = entry(new_name, a)) set_text(bus_name_show, *name);
  if (a >= 0 && a <= 6)
    for (std::size_t i = 0; i < unlock_cars.size(); ++i) set_shown(unlock_cars[i], static_cast<int>(i) == a);
  engine().log().line("show value" + std::to_string(a));
}

void MainMenu::trans_off() { set_shown(failed, false); }

}  // namespace bl
