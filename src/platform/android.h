#pragma once
// The Android package-list bridge: which applications are installed. It answers in the
// plugin's format: matching package names separated by ",", with one trailing separator
// ("com.a.x,com.a.y,"), or an empty text when none match.
#include <string>
#include <string_view>

namespace bl {

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  // Attaches the calling thread to the Java side; false when it cannot be reached.
  virtual bool attach() = 0;
  // Installed packages whose names start with `prefix`.
  virtual std::string package_list(std::string_view prefix) = 0;
  virtual int density() = 0;
  virtual void display_toast(std::string_view text, int duration) = 0;
  virtual void end_toast() = 0;
};

}  // namespace bl
