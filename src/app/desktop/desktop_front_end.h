#pragma once
// The desktop front end (see desktop.h). Step 1 of a frame reads SDL's events into Input and
// sends clicks to the buttons under them; step 6 draws the 3D view from the main camera, the
// widgets and the overlays, takes the screenshots that are due and paces the frame.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>

#include "app/desktop/desktop_options.h"
#include "app/desktop/frame_pacing.h"
#include "engine/app.h"
#include "platform/ad_network.h"
#include "platform/object.h"
#include "render/draw_list.h"
#include "platform/ui_layout.h"

namespace bl {

class ImGuiLayer;
class SceneRenderer;
class TextureCache;
class UiPainter;
class Camera;
class FrameSignature;
struct Picture;

class DesktopFrontEnd final : public FrontEnd {
 public:
  // Use make_desktop_front_end; this throws nothing but leaves `ok()` false on failure.
  DesktopFrontEnd(App& app, DesktopOptions options);
  ~DesktopFrontEnd() override;
  bool ok() const { return window_ != nullptr && gl_ != nullptr; }

  void read_input(Input& input) override;
  void draw() override;

  // The next drawn frame is kept as a picture (tests check its pixels).
  void request_capture() { capture_requested_ = true; }
  const Picture* captured() const { return picture_.get(); }
  SDL_Window* window() const { return window_; }
  // Window pixels to the reference screen and back, as the last frame laid them out.
  const UiViewport& viewport() const { return viewport_; }
  // Frames actually drawn: a frame that would show what the window shows is skipped.
  std::uint64_t frames_drawn() const { return frames_drawn_; }
  // Drawn frames whose 2D layer was built again rather than kept from the frame before.
  std::uint64_t hud_frames_built() const { return hud_frames_built_; }
  // The frame pacing the player's options (or the command line) asked for.
  bool vsync() const { return vsync_; }
  double frame_cap() const { return frame_cap_; }
  // The F1 help window: whether it shows, and where it was last drawn (window points).
  bool help_shown() const { return help_; }
  Rect help_rect() const { return help_rect_; }

 private:
  void handle_event(const SDL_Event& e, Input& input);
  // Applies the player's display options: vsync, the frame cap and the display mode (each where
  // the command line did not set it for this run). Runs at start and after every change.
  void apply_player_options();
  void handle_click(Vec2 window_pos, bool down);
  // A key that stands for an on-screen control presses it.
  void press_shortcut(Key key);
  void draw_overlays();
  void collect_map_views();
  void add_advert_state(FrameSignature& sig) const;
  // Closes the shown advert; a rewarded video that has played to its end pays.
  void close_advert();
  void take_due_screenshots();
  void save_screenshot(const std::filesystem::path& path);
  // Paces and shows the drawn frame and, benchmarking, records it with the main thread's own
  // work by stage.
  void present(const StageTimes& stages);
  Vec2 to_reference(int x, int y) const;
  float overlay_scale() const;

  App& app_;
  DesktopOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  SDL_GameController* pad_ = nullptr;
  DriveAxes player_drive_;  // the inputs the keys and the pad gave last frame
  bool screen_awake_ = true;  // SDL keeps the screen saver off until told otherwise
  bool vsync_ = false;
  double frame_cap_ = 60.0;
  std::uint64_t options_revision_ = 0;
  std::optional<DisplayMode> display_;  // the player's display mode last seen
  std::optional<RenderQuality> quality_;  // the player's render quality last seen
  std::unique_ptr<ImGuiLayer> imgui_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<UiPainter> painter_;
  std::unique_ptr<FrameLimiter> limiter_;
  // The showing meshes' spheres, kept in step with the scene runtime's list.
  DrawCull cull_;
  std::uint64_t cull_version_ = ~std::uint64_t{0};
  std::vector<std::uint32_t> moved_meshes_;
  DrawList draw_list_;
  // A minimap view's camera picture for this frame.
  struct MapPass {
    const Widget* view = nullptr;
    const Camera* camera = nullptr;
    CameraView camera_view;
    DrawList list;
    int width = 0, height = 0;
  };
  std::vector<MapPass> map_passes_;
  std::vector<CullView> cull_views_;  // this frame's views to gather for: the main one, the maps
  std::unordered_map<const Widget*, unsigned> view_textures_;
  std::vector<UiItem> items_;
  UiViewport viewport_;
  int width_ = 0, height_ = 0;
  // The object of the button under the left button's press; null once it is gone.
  ObjectRef pressed_;
  Vec2 mouse_ref_{0, 0};
  bool help_ = false;
  // Where the help window was last drawn, in window points: clicks there are the window's own.
  Rect help_rect_;
  std::optional<ShownAd> shown_ad_;     // the advert shown this frame, if any
  std::vector<VisibleBanner> banners_;  // the banners showing this frame
  std::string save_notice_;  // why progress cannot be saved now, shown in a corner
  // The last drawn frame's outline (all but the draw lists) and its draw lists' hash, the
  // latter only where it was worked out.
  std::uint64_t drawn_outline_ = 0;
  std::optional<std::uint64_t> drawn_lists_;
  // The 2D layer of ImGui's last built frame; no frame is built yet.
  std::optional<std::uint64_t> painted_hud_;
  std::uint64_t hud_frames_built_ = 0;
  bool redraw_ = true;  // the window needs drawing whatever the signature says
  std::uint64_t frames_drawn_ = 0;
  bool screenshot_requested_ = false;
  std::size_t next_timed_shot_ = 0;
  std::unique_ptr<Picture> picture_;
  bool capture_requested_ = false;
  // The render benchmark.
  FrameStats stats_;
  std::chrono::steady_clock::time_point bench_start_{};
  std::chrono::steady_clock::time_point last_present_{};
  double last_frame_cpu_ = 0.0;  // this thread's CPU time when the last frame ended
};

}  // namespace bl
