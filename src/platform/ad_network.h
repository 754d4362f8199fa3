#pragma once
// The ad network: banners, interstitials and a shared rewarded video, with events on its own thread.
namespace bl {

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
};

}  // namespace bl
