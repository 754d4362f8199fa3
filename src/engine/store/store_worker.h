#pragma once
// The store's own thread: it runs the autosave commits and copies the write-ahead log back into
// the store file (checkpoints: several fsyncs, most of a frame), so neither ever runs on the
// frame thread. The frame thread only asks, which costs a lock and a wake-up.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/store/store_file.h"

namespace bl {

class StoreWorker {
 public:
  // `wal_pages`: the size of the log, in pages, from which a commit asks for a checkpoint.
  // `autosave` runs on this thread for each request.
  StoreWorker(std::filesystem::path path, int wal_pages, std::function<void()> autosave);
  // Finishes an autosave that was asked for (it was due), then stops.
  ~StoreWorker();
  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  void request_autosave();
  // Hooks `db` so that each of its commits reports the log's size to this worker.
  void watch(sqlite3* db);
  // Waits until nothing is asked for or running (tests and benchmarks).
  void wait_idle();
  int checkpoints() const;

 private:
  static int on_commit(void* self, sqlite3* db, const char* schema, int pages);
  void run();
  bool checkpoint();

  std::filesystem::path path_;
  int wal_pages_;
  std::function<void()> autosave_;
  SqliteDb db_;  // the checkpoints' own connection, used on this thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool autosave_wanted_ = false;
  bool checkpoint_wanted_ = false;
  bool running_ = false;
  bool stopping_ = false;
  int checkpoints_ = 0;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace bl
