#pragma once
// The Android bridge on the desktop: the installed packages are the reverse-DNS application ids
// of what the machine has installed (Flatpak apps, desktop entries), or the lines of an
// override file when it exists, or a list set by a script.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/android.h"

namespace bl {

class Log;

class DesktopAndroidBridge final : public AndroidBridge {
 public:
  // `override_file`: one package id a line; it replaces the scan of the machine when present.
  DesktopAndroidBridge(std::filesystem::path override_file, std::vector<std::filesystem::path> app_dirs,
                       std::vector<std::filesystem::path> desktop_dirs);

  bool attach() override { return true; }
  std::string package_list(std::string_view prefix) override;
  int density() override { return 160; }
  void display_toast(std::string_view text, int duration) override { toast_ = std::string(text); }
  void end_toast() override { toast_.clear(); }

  // Replaces everything else (the script command `installed`).
  void set_installed(std::vector<std::string> ids) { set_ = std::move(ids); }
  const std::string& toast() const { return toast_; }

  // A reverse-DNS application id: at least two dots, pieces of A-Z a-z 0-9 _ -, at most 255 bytes.
  static bool is_app_id(std::string_view id);
  // The installed ids, in a stable order without duplicates. The machine is scanned at most
  // once every 30 s: the game asks at every banner refresh.
  std::vector<std::string> installed();

 private:
  std::vector<std::string> scan() const;

  std::filesystem::path override_file_;
  std::vector<std::filesystem::path> app_dirs_;
  std::vector<std::filesystem::path> desktop_dirs_;
  std::optional<std::vector<std::string>> set_;
  std::optional<std::vector<std::string>> scanned_;
  std::chrono::steady_clock::time_point scanned_at_;
  std::string toast_;
};

// The places this machine keeps Flatpak apps and desktop entries (XDG rules).
std::vector<std::filesystem::path> flatpak_app_dirs();
std::vector<std::filesystem::path> desktop_entry_dirs();

}  // namespace bl
