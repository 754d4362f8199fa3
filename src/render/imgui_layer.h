#pragma once
// Dear ImGui over SDL2 and OpenGL 3: one context for the window's life. The game's widgets are
// drawn into ImGui's background list; ImGui's own windows (help, adverts) sit on top.
#include <memory>

struct SDL_Window;
union SDL_Event;

namespace bl {

class ImGuiRenderer;

class ImGuiLayer {
 public:
  // `gl_context` is the window's current SDL_GLContext.
  ImGuiLayer(SDL_Window* window, void* gl_context);
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;
  ~ImGuiLayer();
  void process_event(const SDL_Event& event);
  void begin_frame();
  // Ends the frame begun: lays out ImGui's windows and builds its vertex lists (no GL yet).
  void end_frame();
  // Draws what end_frame built into the bound framebuffer.
  void render();

 private:
  std::unique_ptr<ImGuiRenderer> renderer_;  // made on the first frame, once the fonts are added
};

}  // namespace bl
