#pragma once
// The menu scene's parts, each filling in the menu controller's fields for what it builds.
// Built in this order, which is also the panels' draw order (later ones on top).
namespace bl {

class GameObject;
class MainMenu;
struct MenuWidgets;

// The stage: ground, lights of the set, the seven bus models of both panels and the menu camera.
void build_garage_stage(MenuWidgets& w, MainMenu& menu);
// The main menu with its banner, play button and the row of garage, level and gift buttons.
void build_main_menu_panel(MenuWidgets& w, MainMenu& menu, GameObject& canvas);
// The first-start tour's hints and arrows over the main menu (under every other panel).
void build_menu_tour(MenuWidgets& w, MainMenu& menu, GameObject& canvas);
// The garage's buy panel and showroom, inside `level_Panel`.
void build_garage_panels(MenuWidgets& w, MainMenu& menu, GameObject& canvas);
// The level choice panel with its 20 level buttons, and the locked-mission message.
void build_level_choice(MenuWidgets& w, MainMenu& menu, GameObject& canvas);
void build_gift_panel(MenuWidgets& w, MainMenu& menu, GameObject& canvas);
// Start and instruction screens, the exit dialog and the loading overlays.
void build_menu_screens(MenuWidgets& w, MainMenu& menu, GameObject& canvas);

}  // namespace bl
