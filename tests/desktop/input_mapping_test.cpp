/*
 * Checks how raw SDL keys and gamepad buttons become the game's keys, and how held keys and stick
 * values become drive axes. Lookups take the player's options, so a rebound input still reports
 * the action's usual key and the code behind it needs no knowledge of bindings. Held keys are
 * pressed into an input object, then combined with the pad's readings into throttle, steer and
 * brake. No window or event loop takes part.
 */
#include <gtest/gtest.h>

#include "app/desktop/desktop_input.h"
#include "engine/input_feed.h"

#include <map>
#include <string>

namespace bl {
namespace {

TEST(DesktopKeys, EscapeBackspaceAndDriveKeysMap) {
  EXPECT_EQ(key_from_sdl(SDLK_ESCAPE), Key::Escape);
  EXPECT_EQ(key_from_sdl(SDLK_BACKSPACE), Key::Back);
  EXPECT_EQ(key_from_gamepad(SDL_CONTROLLER_BUTTON_BACK), Key::Back);
  EXPECT_EQ(key_from_sdl(SDLK_AC_BACK), Key::Back);
  EXPECT_EQ(key_from_sdl(SDLK_w), Key::W);
  EXPECT_EQ(key_from_sdl(SDLK_LEFT), Key::Left);
  EXPECT_EQ(key_from_sdl(SDLK_F12), Key::F12);
  EXPECT_EQ(key_from_sdl(SDLK_KP_ENTER), Key::Enter);
  EXPECT_EQ(key_from_sdl(SDLK_m), std::nullopt);
  // A rebound action moves to its new key and leaves its old one free; fixed keys stay.
  PlayerOptions rebound;
  // Options map an action's name to a key's name. J then reports H, the horn's usual key, and H
  // itself reports nothing.
  rebound.keys["Horn"] = "J";
  EXPECT_EQ(key_from_sdl(SDLK_j, rebound), Key::H);
  EXPECT_EQ(key_from_sdl(SDLK_h, rebound), std::nullopt);
  EXPECT_EQ(key_from_sdl(SDLK_ESCAPE, rebound), Key::Escape);
}

TEST(DesktopKeys, GamepadButtonsReachTheirActionsAndReboundOnesMove) {
  struct Case {
    SDL_GameControllerButton button;
    std::map<std::string, std::string> rebound;
    std::optional<Key> expected;
  };
  // An empty map means the default buttons. A lookup that finds no action gives nullopt, as the
  // invalid button does.
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {}, Key::Space},
      {SDL_CONTROLLER_BUTTON_Y, {}, Key::H},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {}, Key::V},
      {SDL_CONTROLLER_BUTTON_B, {}, Key::Back},
      {SDL_CONTROLLER_BUTTON_START, {}, Key::Enter},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {}, std::nullopt},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {{"Horn", "D-pad right"}}, Key::H},
      {SDL_CONTROLLER_BUTTON_Y, {{"Horn", "D-pad right"}}, std::nullopt},  // the old button is free
      {SDL_CONTROLLER_BUTTON_B, {{"Drive on", "B"}}, Key::W},             // an action takes a menu button
      {SDL_CONTROLLER_BUTTON_INVALID, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " " + gamepad_button_name(c.button));
    PlayerOptions o;
    o.buttons = c.rebound;
    EXPECT_EQ(key_from_gamepad(c.button, o), c.expected);
  }
  EXPECT_EQ(gamepad_button_name(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "Left shoulder");
}

TEST(DesktopKeys, DriveAxesComeFromHeldKeysAndTheGamepad) {
  struct Case {
    const char* what;
    std::vector<Key> held;
    GamepadAxes pad;
    DriveAxes expected;
  };
  // Expected values are throttle, steer, brake. Opposite keys sum to 0, while doubled keys or key
  // plus stick are held to 1.
  const Case cases[] = {
      {"nothing", {}, {}, {0, 0, 0}},
      {"W drives on", {Key::W}, {}, {1, 0, 0}},
      {"Down reverses", {Key::Down}, {}, {-1, 0, 0}},
      {"W and Up do not add up", {Key::W, Key::Up}, {}, {1, 0, 0}},
      {"W and S cancel", {Key::W, Key::S}, {}, {0, 0, 0}},
      {"A steers left, Right right", {Key::A}, {}, {0, -1, 0}},
      {"space brakes", {Key::Space}, {}, {0, 0, 1}},
      {"stick inside the dead zone", {}, {0.1f, 0, 0}, {0, 0, 0}},
      {"stick fully right", {}, {1.0f, 0, 0}, {0, 1, 0}},
      {"triggers: right on, left back", {}, {0, 1.0f, 0.0f}, {-1, 0, 0}},
      {"key and stick never pass 1", {Key::D}, {1.0f, 0, 1.0f}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input input;
    // Each press goes through a temporary feed, so the held state has to live in the input itself.
    for (Key k : c.held) InputFeed(input).press(k);
    DriveAxes d = drive_axes(input, c.pad);
    EXPECT_FLOAT_EQ(d.throttle, c.expected.throttle);
    EXPECT_FLOAT_EQ(d.steer, c.expected.steer);
    EXPECT_FLOAT_EQ(d.brake, c.expected.brake);
  }
  // The player's steering feel: a lower sensitivity turns the wheel less, a wider dead zone
  // swallows more of the stick.
  Input left;
  InputFeed(left).press(Key::A);
  EXPECT_FLOAT_EQ(drive_axes(left, {}, {0.5f, 0.15f}).steer, -0.5f);
  EXPECT_FLOAT_EQ(drive_axes(Input{}, {0.25f, 0, 0}, {1.0f, 0.3f}).steer, 0.0f);
  // The travel beyond the dead zone is stretched back to the full range: (0.65 - 0.3) / (1 - 0.3)
  // = 0.5.
  EXPECT_FLOAT_EQ(drive_axes(Input{}, {0.65f, 0, 0}, {1.0f, 0.3f}).steer, 0.5f);
  // Held keys turn the wheel at the player's keyboard steering speed; a stick sets it directly.
  EXPECT_FLOAT_EQ(drive_axes(left, {}, {1.0f, 0.15f, 2.0f}).steer_speed, 2.0f);
  // The same speed setting of 2 is ignored here because no steering key is held.
  EXPECT_FLOAT_EQ(drive_axes(Input{}, {0.65f, 0, 0}, {1.0f, 0.3f, 2.0f}).steer_speed, 1.0f);
  Input released;
  InputFeed(released).press(Key::W);
  InputFeed(released).release(Key::W);
  EXPECT_FLOAT_EQ(drive_axes(released, {}).throttle, 0.0f);
}

}  // namespace
}  // namespace bl
