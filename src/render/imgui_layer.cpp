#include "render/imgui_layer.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "render/imgui_renderer.h"

namespace bl {

ImGuiLayer::ImGuiLayer(SDL_Window* window, void* gl_context) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // never write imgui.ini into the working directory
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
}

ImGuiLayer::~ImGuiLayer() {
  renderer_.reset();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiLayer::process_event(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void ImGuiLayer::begin_frame() {
  if (!renderer_) renderer_ = std::make_unique<ImGuiRenderer>();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void ImGuiLayer::end_frame() { ImGui::Render(); }

void ImGuiLayer::render() {
  if (const ImDrawData* data = ImGui::GetDrawData(); data && renderer_) renderer_->render(*data);
}

}  // namespace bl
