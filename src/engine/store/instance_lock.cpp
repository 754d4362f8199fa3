/*
 * Takes an exclusive flock on a file in the data directory and keeps the descriptor for as long as
 * the lock should last. acquire returns the lock held, refused because it is taken elsewhere, or
 * neither when the file could not be opened or locked; message_ explains the last two. Moving
 * hands the descriptor on, so one object closes it.
 */
#include "engine/store/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace bl {

InstanceLock InstanceLock::acquire(const std::filesystem::path& dir) {
  InstanceLock lock;
  const std::filesystem::path file = dir / "busline.lock";
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and with it the
  // lock.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    lock.message_ = "Could not create the lock file " + file.string() + " (" + std::strerror(errno) +
                    "); a second copy of the game on this data directory would not be stopped";
    return lock;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first, because close may change errno.
    const int err = errno;
    ::close(fd);
    lock.refused_ = err == EWOULDBLOCK;
    lock.message_ = lock.refused_ ? "Another copy of busline is already running with the data directory " +
                                        dir.string() + "; close it first (two copies would overwrite each other's progress)"
                                  : "Could not lock " + file.string() + " (" + std::strerror(err) +
                                        "); a second copy of the game on this data directory would not be stopped";
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), refused_(other.refused_), message_(std::move(other.message_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is released before the other's is taken over.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    refused_ = other.refused_;
    message_ = std::move(other.message_);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace bl
