#pragma once
// Copies the write-ahead log back into the store file on a thread of its own, so that no
// checkpoint (several fsyncs, most of a frame) ever runs inside a commit on the frame thread.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/store/store_file.h"

namespace bl {

class Checkpointer {
 public:
  // `wal_pages`: the size of the log, in pages, from which a commit asks for a checkpoint.
  Checkpointer(std::filesystem::path path, int wal_pages);
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Hooks `db` so that each of its commits reports the log's size to this checkpointer.
  void watch(sqlite3* db);
  // Finished checkpoints so far (tests and benchmarks).
  int checkpoints() const;
  // Waits until no checkpoint is asked for or running (tests and benchmarks).
  void wait_idle();

 private:
  static int on_commit(void* self, sqlite3* db, const char* schema, int pages);
  void run();

  std::filesystem::path path_;
  int wal_pages_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool running_ = false;
  bool stopping_ = false;
  int done_ = 0;
  std::thread thread_;
};

}  // namespace bl
