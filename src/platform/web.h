#pragma once
// Web requests (http, https and file) for the cross-promotion feed and its images.
namespace bl {

class WebClient {
 public:
  virtual ~WebClient() = default;
};

}  // namespace bl
