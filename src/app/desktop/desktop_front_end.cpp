#include "app/desktop/desktop_front_end.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include <time.h>

#include "app/desktop/desktop.h"
#include "app/desktop/desktop_input.h"
#include "app/desktop/frame_signature.h"
#include "app/desktop/keyboard_shortcuts.h"
#include "app/desktop/audio_on_first_sound.h"
#include "app/desktop/ad_overlay.h"
#include "engine/audio_system.h"
#include "engine/input_feed.h"
#include "engine/log.h"
#include "engine/scene_runtime.h"
#include "platform/ad_network.h"
#include "platform/camera.h"
#include "platform/minimap.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "render/gl.h"
#include "render/gl_program.h"
#include "render/imgui_layer.h"
#include "render/scene_renderer.h"
#include "render/screenshot.h"
#include "render/texture_cache.h"
#include "render/ui_painter.h"

namespace bl {
namespace {

using SteadyClock = std::chrono::steady_clock;

// CPU time of the calling thread: unlike wall time it does not count the moments the thread
// waits for the driver's threads or for other programs.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

// A 32 x 32 window icon drawn in code: a yellow bus on a blue tile.
SDL_Surface* make_icon() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto fill = [&](int x0, int y0, int x1, int y1, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, 255));
  };
  fill(0, 0, 32, 32, 40, 90, 160);
  fill(3, 9, 29, 24, 245, 190, 40);
  for (int x = 6; x < 26; x += 6) fill(x, 12, x + 4, 17, 30, 40, 60);
  fill(6, 22, 11, 27, 20, 20, 20);
  fill(21, 22, 26, 27, 20, 20, 20);
  return s;
}

const char* help_keys[][2] = {
    {"Arrows or WASD", "drive and steer"},
    {"Space", "brake"},
    {"E", "engine on / off"},
    {"H", "horn"},
    {"Q / R", "left / right indicator"},
    {"Z", "hazard lights"},
    {"C", "reset the bus"},
    {"V", "the driver's view"},
    {"Escape", "pause a drive; back in the menu"},
    {"Backspace", "back (the quit prompt in a drive)"},
    {"Enter / Space", "a dialog's default button (Continue, Yes)"},
    {"Mouse", "click panels; drag and wheel in the garage"},
    {"F1", "this help"},
    {"F11", "full screen"},
    {"F12", "screenshot"},
};

}  // namespace

DesktopFrontEnd::DesktopFrontEnd(App& app, DesktopOptions options)
    : app_(app), options_(std::move(options)) {
  Log& log = app_.log();
  for (const std::string& e : options_.errors) log.line("Ignored option: " + e);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log.line(std::string("Desktop: no display (") + SDL_GetError() + ")");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log.line(std::string("Desktop: no gamepad support (") + SDL_GetError() + ")");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Busline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(reference_width), static_cast<int>(reference_height), flags);
  if (!window_) {
    log.line(std::string("Desktop: cannot open a window (") + SDL_GetError() + ")");
    return;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    log.line(std::string("Desktop: no OpenGL 3.3 context (") + SDL_GetError() + ")");
    return;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  if (SDL_Surface* icon = make_icon()) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  // The benchmark draws uncapped; otherwise vsync paces frames, or our own cap where the
  // display grants none (Xvfb never does).
  apply_player_options();
  // The picture's quality: --quality for this run, else the GL renderer decides at start
  // (software renderers start on low); the player's option applies once they change it.

  // Linked shader programs are kept beside the banner cache, never in it (its clean-up deletes
  // every old file there): from the second start on, no shader is compiled.
  if (!app_.persistent_data_dir().empty())
    GlProgram::keep_binaries_in(app_.persistent_data_dir().parent_path() / "shaders");
  imgui_ = std::make_unique<ImGuiLayer>(window_);
  painter_ = std::make_unique<UiPainter>(log);
  const auto* gl_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string quality_error;
  const RenderQuality quality = choose_quality(options_.quality, gl_renderer ? gl_renderer : "", &quality_error);
  if (!quality_error.empty()) log.line("Ignored option: " + quality_error);
  log.line(std::string("Renderer: ") + (gl_renderer ? gl_renderer : "unknown") + ", quality " + quality_name(quality));
  renderer_ = std::make_unique<SceneRenderer>(log, quality);
  quality_ = app_.options().quality;
  textures_ = std::make_unique<TextureCache>();
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  viewport_ = fit_reference_screen(width_, height_, app_.options().ui_scale);
}

DesktopFrontEnd::~DesktopFrontEnd() {
  textures_.reset();
  renderer_.reset();
  painter_.reset();
  imgui_.reset();
  GlProgram::keep_binaries_in({});
  if (pad_) SDL_GameControllerClose(pad_);
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

Vec2 DesktopFrontEnd::to_reference(int x, int y) const {
  // Mouse events come in window points; the drawable may be larger on high-density screens.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(width_) / ww : 1.0f;
  float sy = wh > 0 ? static_cast<float>(height_) / wh : 1.0f;
  return viewport_.to_reference(Vec2(x * sx, y * sy));
}

void DesktopFrontEnd::read_input(Input& input) {
  if (app_.options_revision() != options_revision_) apply_player_options();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    imgui_->process_event(e);
    handle_event(e, input);
  }
  // A minimised window runs no frames at all: the app sleeps until the window comes back.
  while (app_.minimised() && !app_.quit_requested()) {
    if (!SDL_WaitEventTimeout(&e, 500)) continue;
    imgui_->process_event(e);
    handle_event(e, input);
  }
  // A drag with the left button is the desktop's touch.
  auto& touches = InputFeed(input).touches();
  if (input.mouse_held(0)) {
    if (touches.empty()) touches.push_back(Touch{0, mouse_ref_, Vec2(0, 0)});
    touches[0].delta = mouse_ref_ - touches[0].position;
    touches[0].position = mouse_ref_;
  } else {
    touches.clear();
  }
  // The screen saver stays off while the game asks to keep the screen awake.
  if (app_.screen_kept_awake() != screen_awake_) {
    screen_awake_ = app_.screen_kept_awake();
    if (screen_awake_)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
  // The keys and the pad set the bus inputs when they change, so a drive set by the game (the
  // autopilot) goes on while the player touches nothing.
  const PlayerOptions& o = app_.options();
  const DriveAxes player = drive_axes(input, read_gamepad(pad_), {o.steering_sensitivity, o.gamepad_dead_zone, o.keyboard_steering_speed});
  if (!(player == player_drive_)) {
    InputFeed(input).set_drive(player);
    player_drive_ = player;
  }
}

void DesktopFrontEnd::handle_event(const SDL_Event& e, Input& input) {
  InputFeed feed(input);
  switch (e.type) {
    case SDL_QUIT:
      app_.quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: app_.quit(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
        // The game hears of a lost focus (a drive pauses) only when the player wants it to.
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (app_.options().pause_on_focus_loss) app_.set_focused(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: app_.set_focused(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: app_.set_minimised(true); break;
        case SDL_WINDOWEVENT_RESTORED:
          app_.set_minimised(false);
          redraw_ = true;
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      // A "press a key" prompt takes the key by its name, and the game sees no key.
      if (input.key_capture()) {
        feed.type_key(SDL_GetKeyName(e.key.keysym.sym));
        break;
      }
      auto key = key_from_sdl(e.key.keysym.sym, app_.options());
      if (!key) break;
      // The back key closes a shown advert, as on a phone, and the game does not see it.
      if ((*key == Key::Back || *key == Key::Escape) && app_.ads().current_shown()) {
        close_advert();
        break;
      }
      feed.press(*key);
      press_shortcut(*key);
      if ((*key == Key::Enter || *key == Key::Space) && !app_.ads().current_shown()) {
        collect_widgets(app_.scene_runtime().ui_tree(), app_.clock().unscaled_time(), items_);
        if (Button* b = default_button(items_)) b->press();
      }
      if (*key == Key::F1) help_ = !help_;
      if (*key == Key::F12) screenshot_requested_ = true;
      if (*key == Key::F11) {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      break;
    }
    case SDL_KEYUP:
      if (auto key = key_from_sdl(e.key.keysym.sym, app_.options())) feed.release(*key);
      break;
    case SDL_MOUSEMOTION:
      mouse_ref_ = to_reference(e.motion.x, e.motion.y);
      feed.set_mouse(mouse_ref_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A press on the help window (its X, its title bar) is the window's, never the game's;
      // releases always reach the game, so no button stays held.
      if (e.type == SDL_MOUSEBUTTONDOWN && help_ &&
          help_rect_.contains(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))))
        break;
      // Unity's order: 0 left, 1 right, 2 middle.
      int index = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      mouse_ref_ = to_reference(e.button.x, e.button.y);
      feed.set_mouse(mouse_ref_);
      feed.mouse_button(index, e.type == SDL_MOUSEBUTTONDOWN);
      if (index == 0) handle_click(mouse_ref_, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL:
      // One notch is 0.1, as the "Mouse ScrollWheel" axis reads.
      feed.add_wheel(0.1f * e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      // A "press a button" prompt takes the button by its name, and the game sees none.
      if (input.key_capture() && e.type == SDL_CONTROLLERBUTTONDOWN) {
        feed.type_button(gamepad_button_name(button));
        break;
      }
      if (auto key = key_from_gamepad(button, app_.options())) {
        if (e.type == SDL_CONTROLLERBUTTONDOWN) feed.press(*key);
        else feed.release(*key);
      }
      break;
    }
    default:
      break;
  }
}

// A click presses the button it went down on when it comes up over the same button, as UI
// toolkits do. Widgets are gathered afresh: the last frame may have destroyed some.
void DesktopFrontEnd::handle_click(Vec2 point, bool down) {
  if (app_.ads().current_shown()) {
    pressed_ = nullptr;
    if (down) return;
    AdClick click = ad_click_at(point);
    if (click == AdClick::Close) close_advert();
    if (click == AdClick::LearnMore) app_.ads().click_shown();
    return;
  }
  collect_widgets(app_.scene_runtime().ui_tree(), app_.clock().unscaled_time(), items_);
  Button* hit = under_banner(app_.ads().visible_banners(), point) ? nullptr : button_at(items_, point);
  if (down) {
    pressed_ = hit ? &hit->object() : nullptr;
    return;
  }
  bool same = hit && &hit->object() == pressed_.get();
  pressed_ = nullptr;
  if (same && hit->clickable()) hit->press();
}

void DesktopFrontEnd::press_shortcut(Key key) {
  if (shortcut_operations(key).empty() || app_.ads().current_shown()) return;
  collect_widgets(app_.scene_runtime().ui_tree(), app_.clock().unscaled_time(), items_);
  if (Button* b = shortcut_button(items_, key)) b->press();
}


void DesktopFrontEnd::draw() {
  // The main thread's own work is timed by stage; what the GL driver does on this thread and
  // the pacing's wait are left out.
  double t = thread_cpu_ms();
  StageTimes stages{};
  stages[static_cast<std::size_t>(FrameStage::Game)] = t - last_frame_cpu_;
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  viewport_ = fit_reference_screen(width_, height_, app_.options().ui_scale);
  SceneRuntime& runtime = app_.scene_runtime();
  const std::vector<MeshRenderer*>& meshes = runtime.showing_meshes();
  runtime.take_moved_meshes(moved_meshes_);
  cull_.update(meshes, std::exchange(cull_version_, runtime.showing_meshes_version()) != cull_version_, moved_meshes_);

  // What the frame would show, gathered first: when it is what the window already shows, the
  // frame is not drawn again.
  // The runtime keeps its cameras in a list: no search of the object tree every frame.
  Camera* camera = runtime.main_camera();
  if (camera) app_.audio_system().backend().set_listener(camera->object().position(), camera->object().rotation());
  CameraView view;
  if (camera) view = camera_view(*camera, height_ > 0 ? static_cast<float>(width_) / height_ : 1.0f);
  collect_widgets(runtime.ui_tree(), app_.clock().unscaled_time(), items_);
  // The main view and the minimaps' are gathered in one walk of the kept spheres.
  cull_views_.clear();
  draw_list_.clear();
  if (camera) cull_views_.push_back({camera, &view, &draw_list_});
  collect_map_views();
  cull_.collect(cull_views_, renderer_->lookup());
  // The adverts' state sits behind the ad network's lock: read once a frame.
  shown_ad_ = app_.ads().current_shown();
  banners_ = app_.ads().visible_banners();
  Button* hovered = shown_ad_ ? nullptr : button_at(items_, mouse_ref_);
  const Button* held = nullptr;
  if (pressed_)
    for (const UiItem& item : items_)
      if (auto* b = component_cast<const Button>(item.widget); b && &b->object() == pressed_.get()) held = b;

  save_notice_ = app_.store().save_problem();
  // The 2D layer as it would be painted: widgets, the button under the mouse, the help, the
  // notice, the adverts and the minimaps' views.
  FrameSignature hud;
  hud.add(width_).add(height_).add(viewport_.scale).add(viewport_.origin.x).add(viewport_.origin.y);
  hud.add(items_).add(hovered).add(held).add(help_);
  hud.add(std::string_view(save_notice_));
  for (const MapPass& m : map_passes_) hud.add(m.view).add(m.camera_view).add(m.width).add(m.height);
  add_advert_state(hud);
  // Everything else but the draw lists. When this outline differs from the last drawn frame's,
  // the frame is drawn whatever the lists hold, so hashing them (tens of kilobytes while
  // anything moves) is left out; the frame after the view stops is then drawn once more.
  FrameSignature outline;
  outline.add(hud.value()).add(camera != nullptr);
  if (camera) outline.add(view);
  std::optional<std::uint64_t> lists;
  if (outline.value() == drawn_outline_) {
    FrameSignature sig;
    sig.add(draw_list_);
    for (const MapPass& m : map_passes_) sig.add(m.list);
    lists = sig.value();
  }
  const bool due = screenshot_requested_ || capture_requested_ ||
                   (next_timed_shot_ < options_.screenshots.size() &&
                    options_.screenshots[next_timed_shot_].time <= app_.clock().unscaled_time());
  // The help window is drawn every frame while it shows, so its close button and its title bar
  // see each press and release.
  if (!options_.bench_seconds && !due && !redraw_ && !help_ && lists && lists == drawn_lists_) {
    take_due_screenshots();  // the quit time still counts
    // No present to pace: a plain sleep keeps the idle window's CPU low.
    if (limiter_) limiter_->wait(false);
    last_frame_cpu_ = thread_cpu_ms();
    return;
  }
  drawn_outline_ = outline.value();
  drawn_lists_ = lists;
  redraw_ = false;
  ++frames_drawn_;
  stages[static_cast<std::size_t>(FrameStage::Gather)] = thread_cpu_ms() - t;

  if (camera) renderer_->draw(draw_list_, view, width_, height_);
  else renderer_->clear(Color{0.08f, 0.09f, 0.11f, 1}, width_, height_);
  view_textures_.clear();
  for (const MapPass& m : map_passes_)
    if (unsigned tex = renderer_->draw_offscreen(m.view, m.list, m.camera_view, m.width, m.height))
      view_textures_[m.view] = tex;
  renderer_->drop_unused_offscreen();

  t = thread_cpu_ms();
  // A 2D layer painted as it was last time keeps its lists from then, drawn again. ImGui's own
  // windows (the help, the notice) take input and settle their size over frames, so they are
  // built every frame, in a whole ImGui frame; without them only the lists are built.
  FrameSignature painted;
  painted.add(hud.value());
  for (const MapPass& m : map_passes_) {
    const auto tex = view_textures_.find(m.view);
    painted.add(tex == view_textures_.end() ? 0u : tex->second);
  }
  const bool imgui_windows = help_ || !save_notice_.empty();
  if (imgui_windows || painted.value() != painted_hud_) {
    imgui_->begin_frame(imgui_windows);
    painter_->paint(imgui_->background(), items_, viewport_, hovered, held, *textures_, view_textures_);
    draw_overlays();
    imgui_->end_frame();
    painted_hud_ = painted.value();
    ++hud_frames_built_;
  }
  stages[static_cast<std::size_t>(FrameStage::Paint)] = thread_cpu_ms() - t;
  imgui_->render();
  textures_->collect();

  take_due_screenshots();
  present(stages);
}

// Each shown minimap view gets its camera's picture, drawn offscreen at the view's window size;
// its gathering joins the frame's list of views.
void DesktopFrontEnd::collect_map_views() {
  std::size_t n = 0;
  for (const UiItem& item : items_) {
    auto* view = component_cast<const MinimapView>(item.widget);
    if (!view || !view->camera || !view->camera->active_and_enabled()) continue;
    if (n == map_passes_.size()) map_passes_.emplace_back();
    MapPass& m = map_passes_[n++];
    Rect r = viewport_.to_window(item.rect);
    m.view = view;
    m.camera = view->camera;
    m.width = std::clamp(static_cast<int>(r.w), 1, 1024);
    m.height = std::clamp(static_cast<int>(r.h), 1, 1024);
    m.camera_view = camera_view(*view->camera, static_cast<float>(m.width) / m.height);
  }
  map_passes_.resize(n);
  // Listed once the passes have stopped growing, so the pointers stay good.
  for (MapPass& m : map_passes_) cull_views_.push_back({m.camera, &m.camera_view, &m.list});
}

void DesktopFrontEnd::add_advert_state(FrameSignature& sig) const {
  if (shown_ad_)
    sig.add(shown_ad_->kind).add(std::string_view(shown_ad_->unit)).add(static_cast<int>(std::ceil(shown_ad_->seconds_until_reward)));
  for (const VisibleBanner& b : banners_) {
    Rect r = banner_rect(b);
    sig.add(r.x).add(r.y).add(r.w).add(r.h);
  }
}

void DesktopFrontEnd::close_advert() {
  auto shown = app_.ads().current_shown();
  if (shown) app_.ads().close_shown(shown->seconds_until_reward <= 0.0);
}

// The notices and the keys' help grow with the player's UI scale past the reference screen's.
float DesktopFrontEnd::overlay_scale() const {
  return viewport_.scale * std::max(app_.options().ui_scale, 1.0f);
}

void DesktopFrontEnd::draw_overlays() {
  draw_ad_overlay(imgui_->foreground(), ImVec2(imgui_->display_width(), imgui_->display_height()), banners_, shown_ad_,
                  viewport_, painter_->font());
  if (!save_notice_.empty()) {
    // A small notice in the top corner (banners take the bottom) while the store can only be
    // read; it goes once a save lands.
    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.7f);
    ImGui::Begin("##save_notice", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::SetWindowFontScale(0.35f * overlay_scale());
    ImGui::TextUnformatted(("Progress cannot be saved: " + save_notice_).c_str());
    ImGui::End();
  }
  if (!help_) return;
  ImGui::SetNextWindowPos(ImVec2(width_ * 0.5f, height_ * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Keys", &help_, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
  ImGui::SetWindowFontScale(0.45f * overlay_scale());
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  help_rect_ = Rect{at.x, at.y, size.x, size.y};
  if (ImGui::BeginTable("keys", 2)) {
    for (const auto& [key, what] : help_keys) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(key);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(what);
    }
    ImGui::EndTable();
  }
  ImGui::End();
}

void DesktopFrontEnd::take_due_screenshots() {
  // App time, not game time: a paused game (time scale 0) must still reach its screenshots.
  double now = app_.clock().unscaled_time();
  while (next_timed_shot_ < options_.screenshots.size() && options_.screenshots[next_timed_shot_].time <= now)
    save_screenshot(options_.screenshots[next_timed_shot_++].file);
  if (screenshot_requested_) {
    screenshot_requested_ = false;
    char name[64];
    std::time_t wall = std::time(nullptr);
    std::tm local{};
    localtime_r(&wall, &local);
    std::strftime(name, sizeof name, "busline-%Y%m%d-%H%M%S", &local);
    std::filesystem::path dir = app_.screenshots_dir();
    std::filesystem::path path = dir / (std::string(name) + ".png");
    for (int n = 2; std::filesystem::exists(path); ++n) path = dir / (std::string(name) + "-" + std::to_string(n) + ".png");
    save_screenshot(path);
  }
  if (capture_requested_) {
    capture_requested_ = false;
    picture_ = std::make_unique<Picture>(read_framebuffer(width_, height_));
  }
  if (options_.quit_at && now >= *options_.quit_at) app_.quit();
}

void DesktopFrontEnd::save_screenshot(const std::filesystem::path& path) {
  std::string error;
  if (write_png(path, read_framebuffer(width_, height_), error))
    app_.log().line("Screenshot saved to " + path.string());
  else
    app_.log().line("Screenshot failed: " + error);
}

void DesktopFrontEnd::present(const StageTimes& stages) {
  // The driver starts drawing the frame while the pacing waits, and the swap shows it at the
  // frame's moment rather than whenever its drawing happened to end.
  if (limiter_ && !vsync_) {
    glFlush();
    limiter_->wait(true);
  }
  SDL_GL_SwapWindow(window_);
  const SteadyClock::time_point now = SteadyClock::now();
  last_frame_cpu_ = thread_cpu_ms();
  if (!options_.bench_seconds) return;
  // The first second warms caches and the driver's shader compiles up; it is not counted.
  if (bench_start_ == SteadyClock::time_point{}) bench_start_ = now + std::chrono::seconds(1);
  if (now > bench_start_ && last_present_ > bench_start_)
    stats_.add(std::chrono::duration<double, std::milli>(now - last_present_).count(), stages);
  last_present_ = now;
  if (std::chrono::duration<double>(now - bench_start_).count() >= *options_.bench_seconds) {
    std::printf("render bench: %s\n%s\n", stats_.summary().c_str(), stats_.stage_summary().c_str());
    std::fflush(stdout);
    options_.bench_seconds.reset();
    app_.quit();
  }
}

std::unique_ptr<FrontEnd> make_desktop_front_end(App& app) {
  auto front = std::make_unique<DesktopFrontEnd>(app, read_desktop_options(app.config().options));
  if (!front->ok()) return nullptr;
  app.audio_system().set_backend(make_desktop_audio_backend(app.log()));
  return front;
}

}  // namespace bl
