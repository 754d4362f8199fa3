#pragma once
// Services of the app: ending it, opening links in the system browser, keeping the screen
// awake and the folders where the game keeps its files.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/player_options.h"

namespace bl {

class AppServices {
 public:
  virtual ~AppServices() = default;
  virtual void quit() = 0;
  virtual bool quit_requested() const = 0;
  // Opens an http(s) link in the system browser (never through a shell). False when the link
  // was refused (other schemes, control characters, a leading '-').
  virtual bool open_url(std::string_view url) = 0;
  // The last link opened, empty if none.
  virtual const std::string& last_opened_url() const = 0;
  virtual void keep_screen_awake(bool on) = 0;
  // The persistent data directory: the banner cache and nothing else.
  virtual const std::filesystem::path& persistent_data_dir() const = 0;
  virtual const std::filesystem::path& screenshots_dir() const = 0;
  // A command-line option of the game ("feed-url" ...), empty when not given.
  virtual std::string option(std::string_view name) const = 0;
  // Whether the app is headless (no window, no sound device).
  virtual bool headless() const = 0;
  // The player's options (sound, display, controls...), kept in their own file.
  virtual PlayerOptionsService& player_options() = 0;
};

}  // namespace bl
