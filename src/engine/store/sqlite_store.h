#pragma once
// The settings store over one SQLite file in WAL mode. Values live in memory; a flush writes
// every changed value in one transaction, so after a crash the file holds exactly the values
// of some completed save, never part of one.
//
// Saves: flush() and the saves on pause and quit are durable (the log is synced: they survive
// a power loss). The autosave, 1 s of unscaled app time after an unflushed change (counted by
// frame_end, so headless runs stay deterministic), commits without a sync on the store's own
// thread: the frame thread only asks for it. It survives the game crashing; the next
// checkpoint or durable save syncs it. Checkpoints run on that thread too.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/store/store_file.h"
#include "engine/subsystem.h"
#include "platform/log.h"
#include "platform/store.h"

namespace bl {

class StoreWorker;

class SqliteStore final : public SettingsStore, public EngineSubsystem {
 public:
  struct Options {
    double autosave_after = 1.0;  // seconds of unscaled app time after an unflushed change
    // Log size, in pages, from which a checkpoint is asked for. A short log is rewritten in place
    // once it starts over, so a durable flush syncs no change of file size (about 1.5x faster).
    int checkpoint_pages = 64;
  };
  SqliteStore(std::filesystem::path path, Log& log, Options options);
  SqliteStore(std::filesystem::path path, Log& log) : SqliteStore(std::move(path), log, Options{}) {}
  // Finishes an autosave already asked for, then closes the file without saving anything else,
  // as a killed game would: the app saves on quit (app_quitting), and scripts rely on
  // destroying the app to play a crash.
  ~SqliteStore() override;

  int get_int(std::string_view key, int fallback = 0) const override;
  void set_int(std::string_view key, int value) override;
  float get_float(std::string_view key, float fallback = 0.0f) const override;
  void set_float(std::string_view key, float value) override;
  bool has_key(std::string_view key) const override;
  bool flush() override;

  void frame_end(float unscaled_dt) override;
  void app_paused(bool paused) override;
  // Values the ad network's events write under an advert are autosaved as on any frame.
  void paused_frame(float unscaled_dt) override { frame_end(unscaled_dt); }
  void app_quitting() override;

  // Whether a file is open (false: the store runs in memory only and every save fails).
  bool persistent() const { return db_ != nullptr; }
  // Why progress cannot be saved now (the file could only be read), empty when it can.
  std::string save_problem() const override;
  // Checkpoints finished by the store's thread (tests and benchmarks).
  int checkpoints() const;
  // Waits until the store's thread has no autosave or checkpoint to do (tests and benchmarks).
  void wait_for_background();

 private:
  using Values = std::map<std::string, StoreValue, std::less<>>;
  enum class Save { durable, autosave };

  void set(std::string_view key, StoreValue value);
  bool save(Save kind);
  bool commit(const Values& batch, bool durable, std::string& error);
  void report_failure(Save kind, const std::string& error);
  // Saves go through `db` from now on.
  void use_writable(SqliteDb db);

  std::filesystem::path path_;
  Log& log_;
  Options options_;

  // Lock order: db_mutex_ before mutex_. mutex_ guards the values and is held only briefly, so
  // other threads never wait for a disk write to read or set a value.
  mutable std::mutex mutex_;
  Values values_;
  Values pending_;         // changed since the last save was asked for, with their current values
  Values autosave_batch_;  // taken by a due autosave, not yet committed
  double unsaved_for_ = 0.0;  // unscaled seconds with something pending

  std::mutex db_mutex_;
  SqliteDb db_;
  std::unique_ptr<StoreWorker> worker_;
  sqlite3_stmt* upsert_ = nullptr;
  int synchronous_ = -1;      // the connection's current synchronous level
  bool unsynced_ = false;     // an autosave committed without a sync since the last durable save
  bool failing_ = false;      // the last save failed (autosaves log only the first failure)
  std::string reported_error_;  // the cause of the last failure line
  std::string save_problem_;  // guarded by mutex_
};

}  // namespace bl
