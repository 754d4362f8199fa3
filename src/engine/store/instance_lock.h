#pragma once
// One copy of the game per data directory: an advisory lock (flock) on a lock file beside the
// store, held for the life of this object. The kernel drops it when the process ends, however
// it ends, so a crash never leaves a stale lock behind.
#include <filesystem>
#include <string>

namespace bl {

class InstanceLock {
 public:
  // Takes the lock of `dir` (the folder that holds the store; it must exist).
  static InstanceLock acquire(const std::filesystem::path& dir);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  bool held() const { return fd_ >= 0; }
  // Another copy of the game holds the lock: this copy must exit (with message()).
  bool refused() const { return refused_; }
  // Why the lock is not held: another copy runs, or the lock file could not be made (then the
  // game may go on; it is merely unguarded). Empty when held.
  const std::string& message() const { return message_; }

 private:
  InstanceLock() = default;
  int fd_ = -1;
  bool refused_ = false;
  std::string message_;
};

}  // namespace bl
