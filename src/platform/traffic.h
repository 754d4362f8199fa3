#pragma once
// Lane traffic: vehicles that follow the lanes of the roads and keep their distance.
namespace bl {

class TrafficSystem {
 public:
  virtual ~TrafficSystem() = default;
};

}  // namespace bl
