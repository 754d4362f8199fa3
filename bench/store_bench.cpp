// The settings store's saves against the disk's own floor, measured side by side in one run:
//  BM_RawFdatasync     4 KiB written over the same place of a file, then fdatasync
//  BM_StoreFlush       a durable flush of 20 changed keys (goal: p99 <= 3x the raw floor)
//  BM_StoreAutosave    the autosave on the frame thread (goal: p50 <= 0.25x); the frame thread
//                      only asks, the commit itself runs on the store's thread (commit_*)
//  BM_PrefsFileRewrite the mobile platform's way: the whole preferences file rewritten, synced
//                      and renamed into place
// Each flush and autosave sample is paired with a raw sample taken right after it, so the
// ratios compare the same disk at the same moment. Files go to a folder under the current
// directory (not /tmp, which may live in memory).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kChangedKeys = 20;
constexpr int kIterations = 1000;

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::current_path() / "store-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The disk's floor: one 4 KiB block rewritten in place and synced.
class RawSync {
 public:
  explicit RawSync(const fs::path& dir)
      : fd_(::open((dir / "raw.bin").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)), block_(4096, 'x') {
    sample();  // the block exists before the first timed write
  }
  ~RawSync() { ::close(fd_); }
  double sample() {
    block_[0] = static_cast<char>(block_[0] + 1);
    const auto start = Clock::now();
    if (::pwrite(fd_, block_.data(), block_.size(), 0) != static_cast<ssize_t>(block_.size())) return -1;
    ::fdatasync(fd_);
    return seconds_since(start);
  }
  static double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  int fd_;
  std::string block_;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void report(benchmark::State& state, const std::vector<double>& samples, const std::vector<double>& raw) {
  const double p50 = percentile(samples, 0.5), p99 = percentile(samples, 0.99);
  state.counters["p50_us"] = p50 * 1e6;
  state.counters["p99_us"] = p99 * 1e6;
  if (raw.empty()) return;
  const double raw50 = percentile(raw, 0.5), raw99 = percentile(raw, 0.99);
  state.counters["raw_p50_us"] = raw50 * 1e6;
  state.counters["raw_p99_us"] = raw99 * 1e6;
  state.counters["p50_ratio"] = p50 / raw50;
  state.counters["p99_ratio"] = p99 / raw99;
}

// A store already holding every key the game writes, with 20 of them changed before each save.
struct StoreRig {
  BenchDir dir;
  bl::EngineLog log{[] {
    bl::EngineLog::Options o;
    o.to_stderr = false;
    return o;
  }()};
  bl::SqliteStore store{dir.path() / "settings.sqlite3", log};
  RawSync raw{dir.path()};
  int round = 0;

  StoreRig() {
    change_keys();
    store.flush();
  }
  void change_keys() {
    ++round;
    for (int k = 0; k < kChangedKeys; ++k) store.set_int("key_" + std::to_string(k), round);
    store.set_float("km", static_cast<float>(round) * 0.5f);
  }
};

void BM_RawFdatasync(benchmark::State& state) {
  BenchDir dir;
  RawSync raw(dir.path());
  std::vector<double> samples;
  for (auto _ : state) {
    const double t = raw.sample();
    state.SetIterationTime(t);
    samples.push_back(t);
  }
  report(state, samples, {});
}
BENCHMARK(BM_RawFdatasync)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

void BM_StoreFlush(benchmark::State& state) {
  StoreRig rig;
  std::vector<double> samples, raw;
  for (auto _ : state) {
    rig.change_keys();
    const auto start = Clock::now();
    if (!rig.store.flush()) state.SkipWithError("flush failed");
    const double t = RawSync::seconds_since(start);
    state.SetIterationTime(t);
    samples.push_back(t);
    raw.push_back(rig.raw.sample());
  }
  report(state, samples, raw);
}
BENCHMARK(BM_StoreFlush)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

void BM_StoreAutosave(benchmark::State& state) {
  StoreRig rig;
  std::vector<double> samples, commits, raw;
  for (auto _ : state) {
    rig.change_keys();
    const auto start = Clock::now();
    rig.store.frame_end(1.0f);  // one second of app time since the change: the autosave is due
    const double t = RawSync::seconds_since(start);
    rig.store.wait_for_background();
    commits.push_back(RawSync::seconds_since(start));
    state.SetIterationTime(t);
    samples.push_back(t);
    raw.push_back(rig.raw.sample());
  }
  report(state, samples, raw);
  state.counters["commit_p50_us"] = percentile(commits, 0.5) * 1e6;
  state.counters["commit_p99_us"] = percentile(commits, 0.99) * 1e6;
  state.counters["checkpoints"] = rig.store.checkpoints();
}
BENCHMARK(BM_StoreAutosave)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

void BM_PrefsFileRewrite(benchmark::State& state) {
  BenchDir dir;
  RawSync raw(dir.path());
  const fs::path file = dir.path() / "prefs.xml", tmp = dir.path() / "prefs.xml.new";
  std::vector<double> samples, raws;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const auto start = Clock::now();
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << "<?xml version=\"1.0\"?>\n<map>\n";
      for (int k = 0; k < 25; ++k) out << "  <int name=\"key_" << k << "\" value=\"" << round << "\" />\n";
      out << "</map>\n";
    }
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    fs::rename(tmp, file);
    const int dfd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dfd);
    ::close(dfd);
    const double t = RawSync::seconds_since(start);
    state.SetIterationTime(t);
    samples.push_back(t);
    raws.push_back(raw.sample());
  }
  report(state, samples, raws);
}
BENCHMARK(BM_PrefsFileRewrite)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMicrosecond);

}  // namespace
