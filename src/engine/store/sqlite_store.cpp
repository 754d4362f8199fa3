#include "engine/store/sqlite_store.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/store/store_worker.h"

namespace bl {

namespace {

constexpr int kSyncNormal = 1;
constexpr int kSyncFull = 2;

// Equal as stored: same type and the same bits (a NaN equals itself, -0 differs from 0).
bool same(const StoreValue& a, const StoreValue& b) {
  if (a.index() != b.index()) return false;
  if (const int* i = std::get_if<int>(&a)) return *i == std::get<int>(b);
  return std::bit_cast<std::uint32_t>(std::get<float>(a)) == std::bit_cast<std::uint32_t>(std::get<float>(b));
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

SqliteStore::SqliteStore(std::filesystem::path path, Log& log, Options options)
    : path_(std::move(path)), log_(log), options_(options) {
  OpenedStoreFile opened = open_store_file(path_, log_);
  for (auto& [key, value] : opened.values) values_.insert_or_assign(std::move(key), value);
  db_ = std::move(opened.db);
  if (!db_) return;
  save_problem_ = std::move(opened.read_only_reason);
  failing_ = !save_problem_.empty();  // already said once
  reported_error_ = save_problem_;
  worker_ = std::make_unique<StoreWorker>(path_, options_.checkpoint_pages, [this] { save(Save::autosave); });
  if (save_problem_.empty()) use_writable(std::move(db_));
}

void SqliteStore::use_writable(SqliteDb db) {
  sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_wal_hook(db_.get(), nullptr, nullptr);
  db_ = std::move(db);
  synchronous_ = -1;
  const char* sql = "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
    upsert_ = nullptr;  // every save reports the failure
  }
  worker_->watch(db_.get());
}

std::string SqliteStore::save_problem() const {
  std::lock_guard lock(mutex_);
  return save_problem_;
}

SqliteStore::~SqliteStore() {
  worker_.reset();
  if (db_) sqlite3_wal_hook(db_.get(), nullptr, nullptr);
  sqlite3_finalize(upsert_);
  db_.reset();  // the last connection to close checkpoints the log into the file
}

int SqliteStore::get_int(std::string_view key, int fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : fallback;
}

float SqliteStore::get_float(std::string_view key, float fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : fallback;
}

bool SqliteStore::has_key(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void SqliteStore::set_int(std::string_view key, int value) { set(key, value); }
void SqliteStore::set_float(std::string_view key, float value) { set(key, value); }

void SqliteStore::set(std::string_view key, StoreValue value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else if (same(it->second, value)) {
    return;  // what is on disk, or already pending, stays right
  } else {
    it->second = value;
  }
  auto pending = pending_.find(key);
  if (pending == pending_.end()) {
    pending_.emplace(it->first, value);
  } else {
    pending->second = value;
  }
}

bool SqliteStore::flush() { return save(Save::durable); }

void SqliteStore::frame_end(float unscaled_dt) {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) {
      unsaved_for_ = 0.0;
      return;
    }
    unsaved_for_ += unscaled_dt;
    if (unsaved_for_ < options_.autosave_after - 1e-9) return;
    unsaved_for_ = 0.0;  // a failed autosave tries again a second later
    // The autosave writes what is pending at this frame, however late its thread runs, so a
    // headless run always saves the same values.
    if (autosave_batch_.empty()) {
      autosave_batch_.swap(pending_);
    } else {
      for (auto& [key, value] : pending_) autosave_batch_.insert_or_assign(key, value);
      pending_.clear();
    }
  }
  if (worker_) {
    worker_->request_autosave();
  } else {
    save(Save::autosave);  // no file: only reports the failure
  }
}

void SqliteStore::app_paused(bool paused) {
  if (paused) save(Save::durable);
}

void SqliteStore::app_quitting() { save(Save::durable); }

int SqliteStore::checkpoints() const { return worker_ ? worker_->checkpoints() : 0; }

void SqliteStore::wait_for_background() {
  if (worker_) worker_->wait_idle();
}

bool SqliteStore::save(Save kind) {
  // Taking the values and committing them happen under one lock, so saves reach the file in
  // the order their values were taken: an older batch never overwrites a newer one.
  std::lock_guard db_lock(db_mutex_);
  Values batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(autosave_batch_);
    if (kind == Save::durable) {
      for (auto& [key, value] : pending_) batch.insert_or_assign(key, value);
      pending_.clear();
      unsaved_for_ = 0.0;
    }
    // Nothing changed since an autosave that was not synced: rewriting one value makes this
    // commit sync the log, and with it that autosave.
    if (kind == Save::durable && batch.empty() && unsynced_ && !values_.empty()) batch.insert(*values_.begin());
  }
  if (batch.empty()) return true;

  std::string error = "no store file is open";
  // Opened read-only (a full disk, a read-only folder): each save first tries to write again.
  if (db_ && !upsert_) {
    if (SqliteDb writable = reopen_store_for_writing(path_, log_)) {
      use_writable(std::move(writable));
      std::lock_guard lock(mutex_);
      save_problem_.clear();
      log_.line("Settings store: " + path_.string() + " can be written again; saving");
    } else {
      std::lock_guard lock(mutex_);
      error = save_problem_;
    }
  }
  if (db_ && upsert_ && commit(batch, kind == Save::durable, error)) {
    failing_ = false;
    unsynced_ = kind == Save::autosave;
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : batch) pending_.try_emplace(key, value);  // a newer value wins
  }
  report_failure(kind, error);
  return false;
}

bool SqliteStore::commit(const Values& batch, bool durable, std::string& error) {
  sqlite3* db = db_.get();
  const int level = durable ? kSyncFull : kSyncNormal;
  bool ok = true;
  if (synchronous_ != level) {
    ok = exec(db, durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    synchronous_ = ok ? level : -1;
  }
  ok = ok && exec(db, "BEGIN IMMEDIATE");
  for (auto it = batch.begin(); ok && it != batch.end(); ++it) {
    sqlite3_bind_text(upsert_, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&it->second)) {
      sqlite3_bind_int(upsert_, 2, *i);
    } else if (std::isnan(std::get<float>(it->second))) {
      sqlite3_bind_null(upsert_, 2);  // SQLite stores a NaN as NULL; it reads back as NaN
    } else {
      sqlite3_bind_double(upsert_, 2, std::get<float>(it->second));
    }
    ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
  }
  ok = ok && exec(db, "COMMIT");
  if (ok) return true;
  error = sqlite3_errmsg(db);
  if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return false;
}

void SqliteStore::report_failure(Save kind, const std::string& error) {
  // An autosave that keeps failing retries every second: one line when the trouble starts, and
  // another only for a new cause.
  if (failing_ && (kind == Save::autosave || error == reported_error_)) return;
  failing_ = true;
  reported_error_ = error;
  log_.line("Settings store: could not save to " + path_.string() + " (" + error +
            "); the changes stay in memory for the next try");
}

}  // namespace bl
