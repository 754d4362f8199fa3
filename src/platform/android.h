#pragma once
// The Android package-list bridge: which applications are installed.
namespace bl {

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
};

}  // namespace bl
