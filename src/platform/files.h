#pragma once
// Files directly inside one directory (the persistent data directory: the banner cache).
// Every name is checked against an allow-list of characters, so no name can leave the
// directory or be one a file system refuses.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

struct DataFile {
  std::string name;
  std::filesystem::file_time_type last_write;
};

class DataFiles {
 public:
  explicit DataFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // 1 to 128 of A-Z a-z 0-9 . _ -, not starting with '.' or '-', not ending with '.', and not a
  // device name some systems reserve (CON, NUL, COM1...).
  static bool name_allowed(std::string_view name);

  const std::filesystem::path& dir() const { return dir_; }
  // The full path of an allowed name; empty for a name that is not allowed.
  std::filesystem::path path(std::string_view name) const;
  bool exists(std::string_view name) const;
  // Creates or replaces the file (written beside it first, then renamed over it).
  bool write(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error = nullptr) const;
  // The same write in two steps, for a body that is kept only once it has been checked: `stage`
  // writes it beside `name` under a name no other write uses (so writes of one name at once never
  // meet) and returns that file's path, empty on failure; `commit` puts it in place of `name`
  // (dropping it when that fails); `discard` drops it.
  std::filesystem::path stage(std::string_view name, std::span<const std::uint8_t> bytes,
                              std::string* error = nullptr) const;
  bool commit(const std::filesystem::path& staged, std::string_view name, std::string* error = nullptr) const;
  static void discard(const std::filesystem::path& staged);
  // Deleting a file that is not there succeeds.
  bool remove(std::string_view name, std::string* error = nullptr) const;
  // Sets the file's last-write time (to now by default).
  bool set_last_write(std::string_view name, std::string* error = nullptr,
                      std::optional<std::filesystem::file_time_type> when = std::nullopt) const;
  // The regular files directly in the directory (none when it does not exist yet).
  std::optional<std::vector<DataFile>> list(std::string* error = nullptr) const;

  // Every file operation above counts once (tests and benchmarks check that none happen).
  static std::uint64_t operations() { return counter().load(); }

 private:
  static std::atomic<std::uint64_t>& counter();
  std::filesystem::path stage_file(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error) const;
  bool commit_file(const std::filesystem::path& staged, std::string_view name, std::string* error) const;
  std::filesystem::path dir_;
};

}  // namespace bl
