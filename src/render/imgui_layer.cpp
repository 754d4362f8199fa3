#include "render/imgui_layer.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <cfloat>

#include "render/imgui_renderer.h"

namespace bl {

ImGuiLayer::ImGuiLayer(SDL_Window* window) : window_(window) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // never write imgui.ini into the working directory
  io.LogFilename = nullptr;
  io.BackendPlatformName = "busline_sdl2";
  // The game's own cursor stays; no window of ours is resized by dragging its edge.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  mouse_x_ = static_cast<float>(x);
  mouse_y_ = static_cast<float>(y);
  mouse_inside_ = SDL_GetMouseFocus() == window_;
}

ImGuiLayer::~ImGuiLayer() {
  renderer_.reset();
  ImGui::DestroyContext();
}

void ImGuiLayer::process_event(const SDL_Event& e) {
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      mouse_x_ = static_cast<float>(e.motion.x);
      mouse_y_ = static_cast<float>(e.motion.y);
      mouse_inside_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse_x_ = static_cast<float>(e.button.x);
      mouse_y_ = static_cast<float>(e.button.y);
      mouse_inside_ = true;
      if (int i = button(e.button.button); i >= 0) {
        held_[i] = e.type == SDL_MOUSEBUTTONDOWN;
        if (held_[i]) pressed_[i] = true;
      }
      break;
    case SDL_MOUSEWHEEL:
      wheel_ += static_cast<float>(e.wheel.y);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_ENTER) mouse_inside_ = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouse_inside_ = false;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ImGui::GetIO().AddFocusEvent(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ImGui::GetIO().AddFocusEvent(false);
      break;
    default:
      break;
  }
}

void ImGuiLayer::begin_frame() {
  if (!renderer_) renderer_ = std::make_unique<ImGuiRenderer>();
  ImGuiIO& io = ImGui::GetIO();
  int w = 0, h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) w = h = 0;
  SDL_GL_GetDrawableSize(window_, &pixels_w, &pixels_h);
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  if (w > 0 && h > 0)
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(pixels_w) / w, static_cast<float>(pixels_h) / h);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  io.DeltaTime = last_counter_ ? static_cast<float>(static_cast<double>(now - last_counter_) / SDL_GetPerformanceFrequency())
                               : 1.0f / 60.0f;
  if (io.DeltaTime <= 0.0f) io.DeltaTime = 1e-6f;  // ImGui asserts on a zero step
  last_counter_ = now;
  io.MousePos = mouse_inside_ ? ImVec2(mouse_x_, mouse_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = 0; i < 3; ++i) {
    io.MouseDown[i] = pressed_[i] || held_[i];
    pressed_[i] = false;
  }
  io.MouseWheel = wheel_;
  wheel_ = 0;
  ImGui::NewFrame();
}

void ImGuiLayer::end_frame() { ImGui::Render(); }

void ImGuiLayer::render() {
  if (const ImDrawData* data = ImGui::GetDrawData(); data && renderer_) renderer_->render(*data);
}

}  // namespace bl
