#pragma once
// The persistent settings store: 32-bit integers and floats under case-sensitive string keys.
// Values live in memory; flush() writes every pending value to disk in one atomic, durable
// transaction. The store also saves by itself (pause, focus loss, quit, and 1 s of unscaled app
// time after an unflushed change). Safe to call from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace bl {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual int get_int(std::string_view key, int fallback = 0) const = 0;
  virtual void set_int(std::string_view key, int value) = 0;
  virtual float get_float(std::string_view key, float fallback = 0.0f) const = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual bool has_key(std::string_view key) const = 0;
  // Writes all pending values at once. False (with a log line) when the disk refused them;
  // they then stay pending for the next try.
  virtual bool flush() = 0;
  // Why progress cannot be saved at the moment (a read-only folder, a full disk), for a notice
  // on screen; empty when saves land.
  virtual std::string save_problem() const { return {}; }
};

}  // namespace bl
