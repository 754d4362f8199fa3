// The garage: a stage with the seven bus models, the menu camera with its orbit camera, and the
// buy panel and showroom over it.
#include <array>
#include <string>

#include "driving/bus_templates.h"
#include "frontend/main_menu.h"
#include "frontend/water_flow_orbit_camera.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_widgets.h"

namespace bl {

namespace {

struct BusLook {
  const char* name;
  const char* price_label;  // none for bus 0
};

const std::array<BusLook, 7> buses{{
    {"Town Runner", ""},
    {"City Shuttle", "1000"},
    {"Metro Liner", "1500"},
    {"Express Coach", "3000"},
    {"Intercity", "6000"},
    {"Night Star", "8000"},
    {"Grand Tourer", "10000"},
}};

// Two turntables: the showroom's in front of the camera's home pose (the main view shows its
// first bus), the buy panel's beside it, so a bus bought and a bus shown never stand together.
const Vec3 show_spot{3.0f, 0.0f, 3.3f};
const Vec3 buy_spot{11.8f, 0.0f, -1.3f};
// The buses face the camera's first orbit position, a little turned.
constexpr float bus_yaw = 150.0f;

// Each bus as the drive shows it: the same model, paint and size.
GameObject& bus_model(Scene& scene, GameObject& parent, std::string name, int bus, bool shown) {
  GameObject& o = scene.create(std::move(name), &parent);
  auto& mesh = o.add_component<MeshRenderer>();
  const BusAppearance look = bus_appearance(bus);
  mesh.mesh = look.model;
  mesh.size = look.size;
  // The model's origin is the middle of the bus, which the orbit camera circles.
  o.set_local_position(Vec3(0, look.size.y * 0.5f, 0));
  mesh.color = look.color;
  o.set_active(shown);
  return o;
}

// The rating bars and texts of one panel, top to bottom: passengers, comfort, fuel.
struct RatingRow {
  Image* bar;
  Text* text;
};
RatingRow rating_row(MenuWidgets& w, GameObject& panel, const std::string& bar_name, const std::string& text_name,
                     const char* caption, float x, float y) {
  w.label(panel, bar_name + "_caption", Rect{x, y, 150, 32}, caption, 22, Text::Align::Left);
  Image& bar = w.bar(panel, bar_name, Rect{x + 150, y + 6, 200, 20}, menu_accent);
  Text& text = w.label(panel, text_name, Rect{x + 360, y, 80, 32}, "", 22, Text::Align::Left);
  return {&bar, &text};
}

// The three ratings of the buy panel (suffix "") or of the showroom ("_show").
void rating_rows(MenuWidgets& w, GameObject& panel, const std::string& suffix, Image*& passenger,
                 Text*& passenger_text, Image*& comfort, Text*& comfort_text, Image*& fuel, Text*& fuel_text) {
  const RatingRow p = rating_row(w, panel, "passenger" + suffix, "passenger_Text" + suffix, "Passengers", 60, 190);
  const RatingRow c = rating_row(w, panel, "comfort" + suffix, "comfort_Text" + suffix, "Comfort", 60, 235);
  const RatingRow f = rating_row(w, panel, "fuel" + suffix, "fuel_Text" + suffix, "Fuel", 60, 280);
  passenger = p.bar;
  passenger_text = p.text;
  comfort = c.bar;
  comfort_text = c.text;
  fuel = f.bar;
  fuel_text = f.text;
}

// A garage panel's way back: the scene's wiring closes the panel with a click, then the menu
// returns to the main view.
void back_to_main_view(Button& back, MainMenu& menu, GameObject& panel) {
  back.listeners.push_back([&menu, &panel] {
    panel.hide();
    menu.click(0.7f);
  });
}

}  // namespace

void build_garage_stage(MenuWidgets& w, MainMenu& menu) {
  Scene& scene = w.scene;
  GameObject& floor = scene.create("Floor");
  auto& ground = floor.add_component<MeshRenderer>();
  ground.mesh = "box";
  ground.size = Vec3(80, 0.2f, 80);
  ground.color = Color{0.30f, 0.32f, 0.36f, 1};
  floor.set_position(Vec3(show_spot.x, -0.2f, show_spot.z));

  auto turntable = [&scene](const char* name, Vec3 spot) -> GameObject& {
    GameObject& table = scene.create(std::string(name) + "_table");
    auto& disc = table.add_component<MeshRenderer>();
    disc.mesh = "cylinder";
    disc.size = Vec3(15, 0.2f, 15);
    disc.color = Color{0.42f, 0.44f, 0.5f, 1};
    table.set_position(spot - Vec3(0, 0.1f, 0));
    GameObject& stage = scene.create(name);
    stage.set_pose(spot, euler_deg(0, bus_yaw, 0));
    return stage;
  };
  GameObject& buy_models = turntable("BuyStage", buy_spot);
  GameObject& show_models = turntable("ShowStage", show_spot);
  for (std::size_t i = 0; i < buses.size(); ++i) {
    // Nothing is on the stage until a garage panel opens.
    menu.cars.push_back(&bus_model(scene, buy_models, "cars_" + std::to_string(i), i, false));
    menu.unlock_cars.push_back(&bus_model(scene, show_models, "unlock_Cars_" + std::to_string(i), i, false));
    menu.new_name.emplace_back(buses[i].name);
    if (i > 0) menu.price_text_string.emplace_back(buses[i].price_label);
  }
  // The main view shows the first showroom model, as On_Main leaves it.
  menu.unlock_cars[0]->show();

  GameObject& cam = scene.create("mainCamera");
  cam.set_pose(Vec3(-3.449985f, 2.176874f, -9.016046f), euler_deg(4.831f, 27.695f, -0.413f));
  auto& camera = cam.add_component<Camera>();
  camera.field_of_view = 60.0f;
  // The orbit camera waits for a garage panel to give it a bus to circle.
  cam.add_component<WaterFlowOrbitCamera>().set_enabled(false);
  menu.main_camera = &cam;
}

void build_garage_panels(MenuWidgets& w, MainMenu& menu, GameObject& canvas) {
  GameObject& garage = canvas;
  // Buy panel: one bus at a time, browsed with Next and Previous.
  GameObject& buy = w.panel(garage, "buy_Panel", Rect{40, 110, 470, 470}, menu_panel, false);
  menu.buy_panel = &buy;
  menu.bus_name = &w.label(buy, "busName", Rect{60, 120, 430, 50}, "", 34);
  rating_rows(w, buy, "", menu.passenger, menu.passenger_text, menu.comfort, menu.comfort_text, menu.fuel,
              menu.fuel_text);
  w.button(buy, "Previous_button", Rect{60, 340, 90, 60}, "<", menu, "Previous");
  w.button(buy, "Next_button", Rect{400, 340, 90, 60}, ">", menu, "Next");
  GameObject& lock = w.panel(buy, "LockBtn", Rect{215, 340, 120, 60}, Color{0.5f, 0.1f, 0.1f, 0.9f});
  w.label(lock, "LockBtn_text", Rect{215, 350, 120, 40}, "Locked", 24);
  menu.lock_btn = &lock;
  GameObject& price = w.panel(buy, "price_bar", Rect{60, 420, 200, 60}, menu_dark);
  menu.bus_price_text = &w.label(price, "busPrice_text", Rect{60, 430, 200, 40}, "", 28).object();
  menu.price_bar = &price;
  menu.buy_button = &w.button(buy, "buyButton", Rect{290, 420, 200, 60}, "Buy", menu, "Purchase_vehical").object();
  GameObject& select = w.panel(buy, "selectButton", Rect{60, 420, 430, 140}, Color{0, 0, 0, 0});
  w.button(select, "Select_button", Rect{60, 420, 200, 60}, "Select", menu, "Select_Bus");
  w.button(select, "SelectPlay_button", Rect{290, 420, 200, 60}, "Drive", menu, "Select_Bus2");
  menu.select_button = &select;
  back_to_main_view(w.button(buy, "BuyBack_button", Rect{60, 500, 160, 56}, "Back", menu, "On_Main"), menu, buy);
  GameObject& arrow = w.panel(buy, "arrow_image", Rect{290, 490, 200, 40}, Color{0.1f, 0.5f, 0.2f, 0.9f}, false);
  w.label(arrow, "arrow_text", Rect{290, 490, 200, 40}, "Selected!", 24);
  menu.arrow_image = &arrow;

  // Showroom: a button for each owned bus.
  GameObject& show = w.panel(garage, "show_Panel", Rect{40, 110, 470, 470}, menu_panel, false);
  menu.show_panel = &show;
  menu.bus_name_show = &w.label(show, "busName_show", Rect{60, 120, 430, 50}, buses[0].name, 34);
  rating_rows(w, show, "_show", menu.passenger_show, menu.passenger_text_show, menu.comfort_show,
              menu.comfort_text_show, menu.fuel_show, menu.fuel_text_show);
  for (std::size_t i = 0; i < buses.size(); ++i) {
    const float x = 60.0f + static_cast<float>(i % 4) * 108.0f;
    const float y = 340.0f + static_cast<float>(i / 4) * 70.0f;
    Button& b = w.button(show, "choose_Button_" + std::to_string(i), Rect{x, y, 100, 60}, std::to_string(i + 1),
                         menu, "Choose_Bus", static_cast<int>(i));
    b.object().hide();
    menu.choose_button.push_back(&b.object());
  }
  back_to_main_view(w.button(show, "ShowBack_button", Rect{60, 500, 160, 56}, "Back", menu, "On_Main"), menu, show);

  // Messages over the garage, beside the buy panel so they never hide the button that opened them.
  GameObject& coins = w.dialog(garage, "enoughCoins", Rect{640, 250, 500, 200}, menu_dark);
  w.label(coins, "enoughCoins_text", Rect{660, 270, 460, 80}, "Not enough cash to buy this bus.", 28);
  w.button(coins, "EnoughOff_button", Rect{790, 370, 200, 60}, "OK", menu, "Enough_Off").is_default = true;
  menu.enough_coins = &coins;
  GameObject& failed = w.dialog(garage, "failed", Rect{640, 250, 500, 200}, menu_dark);
  w.label(failed, "failed_text", Rect{660, 270, 460, 80}, "Something went wrong. Please try again.", 28);
  w.button(failed, "TransOff_button", Rect{790, 370, 200, 60}, "OK", menu, "Trans_off");
  menu.failed = &failed;
}

}  // namespace bl
