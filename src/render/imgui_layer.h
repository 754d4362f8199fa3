#pragma once
// Dear ImGui over SDL2 and OpenGL 3: one context for the window's life. The game's widgets are
// drawn into ImGui's background list; ImGui's own windows (help, adverts) sit on top. ImGui
// hears of the pointer from the window's events alone: its stock SDL binding asked the X server
// where the pointer was every frame, a round trip the frame thread paid for, and set the cursor
// every frame, for windows that only need a position and the buttons.
#include <cstdint>
#include <memory>

struct SDL_Window;
union SDL_Event;
struct ImDrawList;

namespace bl {

class ImGuiRenderer;

class ImGuiLayer {
 public:
  explicit ImGuiLayer(SDL_Window* window);
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;
  ~ImGuiLayer();
  void process_event(const SDL_Event& event);
  // Begins a frame. With `windows` it is a whole ImGui frame, in which ImGui's own windows take
  // input and settle their layout; without, only the two lists below are begun, and ImGui's
  // frame (its input, windows and bookkeeping, cold data in every frame) is left out.
  void begin_frame(bool windows);
  // Drawn under ImGui's windows (the game's widgets) and over them (the adverts).
  ImDrawList& background();
  ImDrawList& foreground();
  // The window's size in points, as the lists are laid out for.
  float display_width() const { return display_w_; }
  float display_height() const { return display_h_; }
  // Ends the frame begun: lays out ImGui's windows and builds its vertex lists (no GL yet).
  void end_frame();
  // Draws the frame built last into the bound framebuffer.
  void render();

 private:
  std::unique_ptr<ImGuiRenderer> renderer_;  // made on the first frame, once the fonts are added
  SDL_Window* window_;
  float mouse_x_ = 0, mouse_y_ = 0;
  bool mouse_inside_ = false;
  bool held_[3] = {false, false, false};
  // Pressed since the last frame: a press and its release in one frame still reach ImGui.
  bool pressed_[3] = {false, false, false};
  float wheel_ = 0;
  std::uint64_t last_counter_ = 0;
  float display_w_ = 0, display_h_ = 0, scale_x_ = 1, scale_y_ = 1;
  bool windows_ = true;  // the frame built last was a whole ImGui frame
  // The lists of frames without ImGui windows; made with the first such frame.
  std::unique_ptr<ImDrawList> background_, foreground_;
};

}  // namespace bl
