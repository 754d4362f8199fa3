// One copy of the game per data directory.
#include "engine/store/instance_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/store_fixture.h"

namespace bl {
namespace {

TEST(InstanceLock, SecondCopyIsRefusedUntilTheFirstEnds) {
  test::TempDir dir;
  {
    // The inner scope ends the holder's life before the last check, so that acquire succeeds only
    // if destroying the objects gave the lock up.
    InstanceLock first = InstanceLock::acquire(dir.path());
    ASSERT_TRUE(first.held());
    InstanceLock second = InstanceLock::acquire(dir.path());
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.refused());
    EXPECT_NE(second.message().find("Another copy of busline is already running"), std::string::npos);
    test::TempDir other;  // another data directory is another game
    EXPECT_TRUE(InstanceLock::acquire(other.path()).held());
    InstanceLock moved = std::move(first);  // moving keeps the one lock
    EXPECT_TRUE(InstanceLock::acquire(dir.path()).refused());
  }
  EXPECT_TRUE(InstanceLock::acquire(dir.path()).held());
}

TEST(InstanceLock, AKilledCopyLeavesNoStaleLock) {
  test::TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    InstanceLock lock = InstanceLock::acquire(dir.path());
    const char held = lock.held() ? 'y' : 'n';
    if (write(fds[1], &held, 1) != 1) _exit(1);
    // The child stays alive holding the lock until SIGKILL, which runs no destructor, so nothing
    // in the child can release it by hand.
    pause();
    _exit(0);
  }
  char held = 0;
  // This read blocks until the child has tried the lock, so the parent's acquire below cannot run
  // too early.
  ASSERT_EQ(read(fds[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  EXPECT_TRUE(InstanceLock::acquire(dir.path()).refused());  // across processes too
  kill(pid, SIGKILL);
  // kill only sends the signal; waiting makes sure the process is gone before the lock is tried
  // again.
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(InstanceLock::acquire(dir.path()).held());
}

TEST(InstanceLock, MissingFolderIsNotAnotherCopy) {
  const InstanceLock lock = InstanceLock::acquire("/nonexistent-busline-folder");
  EXPECT_FALSE(lock.held());
  // Not held and not refused is the third outcome: the lock failed for a reason other than a
  // running copy.
  EXPECT_FALSE(lock.refused());
  EXPECT_FALSE(lock.message().empty());
}

}  // namespace
}  // namespace bl
