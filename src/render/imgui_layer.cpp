/*
 * Collects pointer input from SDL events and runs each frame in one of two modes. Events only
 * update stored state; begin_frame either hands that state to ImGui in a whole frame, or drops
 * pending presses and wheel steps and opens two draw lists owned by the layer. The choice is kept
 * in windows_, which background(), foreground(), end_frame and render all follow, so a frame runs
 * begin_frame, drawing, end_frame, render. Both modes end in the same ImGuiRenderer.
 */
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
  // Events tell only of changes, so a pointer already resting over the window has to be asked for
  // once here.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  mouse_x_ = static_cast<float>(x);
  mouse_y_ = static_cast<float>(y);
  mouse_inside_ = SDL_GetMouseFocus() == window_;
}

ImGuiLayer::~ImGuiLayer() {
  // The renderer's destructor writes to ImGui's IO, so it must run while the context still exists.
  renderer_.reset();
  // The lists point at the context's shared data: they go first.
  background_.reset();
  foreground_.reset();
  ImGui::DestroyContext();
}

void ImGuiLayer::process_event(const SDL_Event& e) {
  // SDL numbers the middle button 2 and the right one 3; ImGui has right as 1 and middle as 2.
  // Other buttons give -1 and are dropped, which keeps the index within the three-element arrays.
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

void ImGuiLayer::begin_frame(bool windows) {
  if (!renderer_) renderer_ = std::make_unique<ImGuiRenderer>();
  int w = 0, h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A minimised window counts as empty. The scales then keep their last values, which also avoids
  // dividing by zero, and the renderer returns early on the zero size.
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) w = h = 0;
  SDL_GL_GetDrawableSize(window_, &pixels_w, &pixels_h);
  display_w_ = static_cast<float>(w);
  display_h_ = static_cast<float>(h);
  if (w > 0 && h > 0) {
    scale_x_ = static_cast<float>(pixels_w) / w;
    scale_y_ = static_cast<float>(pixels_h) / h;
  }
  // The very first frame is a whole one, so the lists' shared data (the font's white pixel,
  // the curve tessellation) is set up before any list of our own uses it.
  windows_ = windows || !ImGui::GetDrawData();
  if (!windows_) {
    // ImGui sees no press made while none of its windows shows.
    for (bool& p : pressed_) p = false;
    // Dropped too, or scrolling done meanwhile would arrive in one jump with the next whole frame.
    // held_ stays, as the button may still be down by then.
    wheel_ = 0;
    if (!background_) {
      background_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
      foreground_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    }
    // Draw commands take their texture and clip rectangle from these stacks, so both are pushed
    // before anything is drawn.
    for (ImDrawList* list : {background_.get(), foreground_.get()}) {
      list->_ResetForNewFrame();
      list->PushTextureID(ImGui::GetIO().Fonts->TexID);
      list->PushClipRect(ImVec2(0, 0), ImVec2(display_w_, display_h_));
    }
    return;
  }
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(display_w_, display_h_);
  io.DisplayFramebufferScale = ImVec2(scale_x_, scale_y_);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  // Seconds since the last whole frame: 16,000,000 ticks at 1,000,000,000 a second give 0.016.
  // Frames without windows leave last_counter_ alone, so the step spans them.
  io.DeltaTime = last_counter_ ? static_cast<float>(static_cast<double>(now - last_counter_) / SDL_GetPerformanceFrequency())
                               : 1.0f / 60.0f;
  if (io.DeltaTime <= 0.0f) io.DeltaTime = 1e-6f;  // ImGui asserts on a zero step
  last_counter_ = now;
  // ImGui reads -FLT_MAX as no pointer at all, so nothing stays hovered once it leaves.
  io.MousePos = mouse_inside_ ? ImVec2(mouse_x_, mouse_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int i = 0; i < 3; ++i) {
    // After a press and release between two frames, pressed_ is true and held_ false: the button
    // reads down now and up in the next whole frame.
    io.MouseDown[i] = pressed_[i] || held_[i];
    pressed_[i] = false;
  }
  io.MouseWheel = wheel_;
  wheel_ = 0;
  ImGui::NewFrame();
}

ImDrawList& ImGuiLayer::background() { return windows_ ? *ImGui::GetBackgroundDrawList() : *background_; }

ImDrawList& ImGuiLayer::foreground() { return windows_ ? *ImGui::GetForegroundDrawList() : *foreground_; }

void ImGuiLayer::end_frame() {
  if (windows_) {
    ImGui::Render();
    return;
  }
  // Removes the empty command a list may end with, as ImGui::Render does for its own lists.
  for (ImDrawList* list : {background_.get(), foreground_.get()}) list->_PopUnusedDrawCmd();
}

void ImGuiLayer::render() {
  if (!renderer_) return;
  if (windows_) {
    if (const ImDrawData* data = ImGui::GetDrawData()) renderer_->render(*data);
    return;
  }
  // Lists are drawn in array order, so the foreground covers the background. The draw data only
  // borrows them for this call.
  ImDrawList* lists[2] = {background_.get(), foreground_.get()};
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 2;
  for (const ImDrawList* list : lists) {
    data.TotalVtxCount += list->VtxBuffer.Size;
    data.TotalIdxCount += list->IdxBuffer.Size;
  }
  data.DisplayPos = ImVec2(0, 0);
  data.DisplaySize = ImVec2(display_w_, display_h_);
  data.FramebufferScale = ImVec2(scale_x_, scale_y_);
  renderer_->render(data);
}

}  // namespace bl
