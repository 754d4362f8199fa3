#include "engine/store/checkpointer.h"

namespace bl {

Checkpointer::Checkpointer(std::filesystem::path path, int wal_pages)
    : path_(std::move(path)), wal_pages_(wal_pages), thread_([this] { run(); }) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Checkpointer::watch(sqlite3* db) { sqlite3_wal_hook(db, &Checkpointer::on_commit, this); }

int Checkpointer::checkpoints() const {
  std::lock_guard lock(mutex_);
  return done_;
}

void Checkpointer::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !requested_ && !running_; });
}

int Checkpointer::on_commit(void* self, sqlite3*, const char*, int pages) {
  auto* me = static_cast<Checkpointer*>(self);
  if (pages >= me->wal_pages_) {
    {
      std::lock_guard lock(me->mutex_);
      me->requested_ = true;
    }
    me->wake_.notify_one();
  }
  return SQLITE_OK;
}

void Checkpointer::run() {
  SqliteDb db;  // opened on first use, on this thread, and used by nobody else
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) return;
    requested_ = false;
    running_ = true;
    lock.unlock();
    if (!db) {
      std::string error;
      int rc = SQLITE_OK;
      db = open_store_connection(path_, error, rc);
      // A connection learns that the file is in WAL mode from its first read.
      if (db && sqlite3_exec(db.get(), "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        db.reset();
      }
    }
    // A passive checkpoint never waits for the writer; the next commit starts the log over once
    // every frame of it is back in the store file. A failed checkpoint only leaves the log longer.
    int log_frames = -1;
    const bool ok = db &&
                    sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, nullptr) ==
                        SQLITE_OK &&
                    log_frames >= 0;
    lock.lock();
    running_ = false;
    if (ok) ++done_;
    idle_.notify_all();
  }
}

}  // namespace bl
