/*
 * Feeds made-up SDL events to the desktop and checks what the game's Input reports once a frame
 * has read them: keys, wheel, gamepad, a mouse drag as a touch, and the window's closing. The
 * number of frames run matters, since a press counts as new for one frame while a held key lasts
 * until its release. Driving keys are also checked to press on-screen buttons, which are found by
 * the operation they are bound to.
 */
#include "desktop/desktop_fixture.h"

#include "platform/object.h"
#include "platform/ui.h"

namespace bl::test {
namespace {

// A stand-in for the bus controls: the operations the driving keys look for.
class Controls : public Component {
  BL_COMPONENT(Controls)
 public:
  void nothing() {}
};
// Registers the names that bind() is given below. All three lead to the same empty method, because
// the buttons' own listeners do the counting.
BL_REFLECT(Controls) {
  b.op("Start_Engine", &Controls::nothing).op("Kill_Engine", &Controls::nothing).op("Horn", &Controls::nothing);
}

SDL_Event key_event(Uint32 type, SDL_Keycode key) {
  // The braces zero the remaining fields, so the event is a first press and not a key repeat.
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

TEST_F(DesktopTest, KeysMouseAndWheelReachTheGamesInput) {
  start([](Scene&) {});
  push(key_event(SDL_KEYDOWN, SDLK_ESCAPE));
  push(key_event(SDL_KEYDOWN, SDLK_w));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  push(wheel);
  frames(1);
  const Input& in = app().input();
  EXPECT_TRUE(in.back_down());
  EXPECT_FLOAT_EQ(in.drive().throttle, 1.0f);
  // Two notches give 0.2, so one notch is worth 0.1.
  EXPECT_FLOAT_EQ(in.scroll_wheel(), 0.2f);

  frames(1);
  EXPECT_FALSE(in.back_down()) << "down only in the frame it went down";
  EXPECT_FLOAT_EQ(in.drive().throttle, 1.0f) << "still held";
  EXPECT_FLOAT_EQ(in.scroll_wheel(), 0.0f);

  push(key_event(SDL_KEYUP, SDLK_w));
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  push(pad);
  frames(1);
  EXPECT_FLOAT_EQ(in.drive().throttle, 0.0f);
  EXPECT_TRUE(in.back_down()) << "the gamepad's B is the back key";
}

TEST_F(DesktopTest, ALeftButtonDragIsATouchInReferencePixels) {
  start([](Scene&) {});
  // The display's own pointer moves there first, so its motion events agree with ours.
  SDL_WarpMouseInWindow(desktop().window(), 400, 300);
  frames(2);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 400;
  e.button.y = 300;
  push(e);
  frames(1);
  const Input& in = app().input();
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_TRUE(in.mouse_down(0));

  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 430;
  m.motion.y = 290;
  push(m);
  frames(1);
  ASSERT_EQ(in.touches().size(), 1u);
  // The movement since the last frame: 430 - 400 = 30 and 290 - 300 = -10. Window and reference
  // pixels agree here because the viewport maps them one to one.
  EXPECT_EQ(in.touches()[0].delta, Vec2(30, -10));
  EXPECT_EQ(in.touches()[0].position, Vec2(430, 290));
  EXPECT_TRUE(in.mouse_held(0));

  // The event is reused and still holds the point 400, 300; the release ends the touch all the
  // same.
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  frames(1);
  EXPECT_TRUE(in.touches().empty());
}

// The keys for the driving controls press the on-screen control wired to the same operation,
// and only while it shows.
TEST_F(DesktopTest, DrivingKeysPressTheShownControlWiredToTheirOperation) {
  int engine_on = 0, engine_off = 0, horn = 0;
  Button* start_engine = nullptr;
  Button* stop_engine = nullptr;
  Button* horn_button = nullptr;
  start([&](Scene& s) {
    auto& controls = s.create("Controls").add_component<Controls>();
    auto button = [&](const char* name, const char* op, int& count) {
      GameObject& o = s.create(name);
      auto& b = o.add_component<Button>();
      // All three buttons share one rectangle, so their position cannot decide which of them a key
      // presses.
      b.rect = {1140, 400, 120, 60};
      b.bind(controls, op);
      b.listeners.push_back([&count] { ++count; });
      return &b;
    };
    // The object names say the opposite of the operations: OnstopEngine starts the engine and
    // onStartEngine kills it. A search by name would press the wrong one.
    start_engine = button("OnstopEngine", "Start_Engine", engine_on);
    stop_engine = button("onStartEngine", "Kill_Engine", engine_off);
    horn_button = button("HornButton", "Horn", horn);
  });
  stop_engine->object().hide();
  push(key_event(SDL_KEYDOWN, SDLK_e));
  push(key_event(SDL_KEYDOWN, SDLK_h));
  frames(1);
  EXPECT_EQ(engine_on, 1);
  EXPECT_EQ(horn, 1);
  EXPECT_TRUE(app().input().key_down(Key::E)) << "the game still sees the key";

  start_engine->object().hide();
  stop_engine->object().show();
  horn_button->interactable = false;
  // Both keys are released first, because a key that is still held would not count as a new press.
  push(key_event(SDL_KEYUP, SDLK_e));
  push(key_event(SDL_KEYDOWN, SDLK_e));
  push(key_event(SDL_KEYUP, SDLK_h));
  push(key_event(SDL_KEYDOWN, SDLK_h));
  frames(1);
  EXPECT_EQ(engine_on, 1);
  EXPECT_EQ(engine_off, 1) << "E is the button that shows";
  EXPECT_EQ(horn, 1) << "a control that is not interactable ignores its key";
}

TEST_F(DesktopTest, ClosingTheWindowQuitsTheAppTheNormalWay) {
  start([](Scene&) {});
  SDL_Event e{};
  e.type = SDL_QUIT;
  push(e);
  frames(1);
  // Quitting is a request at this point, so the app is still there to be asked about it.
  EXPECT_TRUE(app().quit_requested());
}

}  // namespace
}  // namespace bl::test
