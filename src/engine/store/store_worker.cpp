#include "engine/store/store_worker.h"

namespace bl {

StoreWorker::StoreWorker(std::filesystem::path path, int wal_pages, std::function<void()> autosave)
    : path_(std::move(path)), wal_pages_(wal_pages), autosave_(std::move(autosave)), thread_([this] { run(); }) {}

StoreWorker::~StoreWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void StoreWorker::request_autosave() {
  {
    std::lock_guard lock(mutex_);
    autosave_wanted_ = true;
  }
  wake_.notify_one();
}

void StoreWorker::watch(sqlite3* db) { sqlite3_wal_hook(db, &StoreWorker::on_commit, this); }

void StoreWorker::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !autosave_wanted_ && !checkpoint_wanted_ && !running_; });
}

int StoreWorker::checkpoints() const {
  std::lock_guard lock(mutex_);
  return checkpoints_;
}

int StoreWorker::on_commit(void* self, sqlite3*, const char*, int pages) {
  auto* me = static_cast<StoreWorker*>(self);
  if (pages >= me->wal_pages_) {
    {
      std::lock_guard lock(me->mutex_);
      me->checkpoint_wanted_ = true;
    }
    me->wake_.notify_one();
  }
  return SQLITE_OK;
}

void StoreWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return autosave_wanted_ || checkpoint_wanted_ || stopping_; });
    if (autosave_wanted_) {
      autosave_wanted_ = false;
      running_ = true;
      lock.unlock();
      autosave_();
      lock.lock();
    } else if (checkpoint_wanted_ && !stopping_) {
      checkpoint_wanted_ = false;
      running_ = true;
      lock.unlock();
      const bool ok = checkpoint();
      lock.lock();
      if (ok) ++checkpoints_;
    } else if (stopping_) {
      return;  // closing the last connection checkpoints anyway
    }
    running_ = false;
    idle_.notify_all();
  }
}

bool StoreWorker::checkpoint() {
  if (!db_) {
    std::string error;
    int rc = SQLITE_OK;
    db_ = open_store_connection(path_, error, rc);
    // A connection learns that the file is in WAL mode from its first read.
    if (db_ && sqlite3_exec(db_.get(), "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
      db_.reset();
    }
    if (!db_) return false;
  }
  // A passive checkpoint never waits for the writer; the next commit starts the log over once
  // every frame of it is back in the store file. A failed checkpoint only leaves the log longer.
  int log_frames = -1;
  return sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, nullptr) == SQLITE_OK &&
         log_frames >= 0;
}

}  // namespace bl
