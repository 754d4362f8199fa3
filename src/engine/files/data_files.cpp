/*
 * Keeps files in one folder, reached by names that must pass a strict check. A write is staged in
 * a temporary file beside its target and then renamed onto it, so a reader meets the old contents
 * or the new, not a half-written file. Callers may run the two steps apart, and then owe each
 * staged file a commit or a discard.
 */
#include "platform/files.h"

#include <array>
#include <cctype>
#include <fstream>

#include <unistd.h>

namespace bl {

namespace fs = std::filesystem;

namespace {
// Returns false in every case, so a failing caller can set the text and return in one statement.
bool set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool reserved_device_name(std::string_view name) {
  // Only the part before the first dot counts, in upper case: "con.txt" gives "CON" and is
  // reserved, while "COM10" has five characters and passes.
  std::string base(name.substr(0, name.find('.')));
  for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
  for (auto p : plain)
    if (base == p) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
         base[3] <= '9';
}
}  // namespace

std::atomic<std::uint64_t>& DataFiles::counter() {
  static std::atomic<std::uint64_t> n{0};
  return n;
}

// Path separators fail the character test and a leading dot is refused, so an accepted name cannot
// lead out of the folder.
bool DataFiles::name_allowed(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.' || name.front() == '-' || name.back() == '.')
    return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  return !reserved_device_name(name);
}

// An empty path means the name was refused; callers test for that before touching the disk.
fs::path DataFiles::path(std::string_view name) const {
  if (!name_allowed(name)) return {};
  return dir_ / std::string(name);
}

bool DataFiles::exists(std::string_view name) const {
  ++counter();
  auto p = path(name);
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

bool DataFiles::write(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error) const {
  ++counter();
  // Uses the uncounted inner steps, so a whole write adds one to the counter, not three.
  const fs::path staged = stage_file(name, bytes, error);
  return !staged.empty() && commit_file(staged, name, error);
}

fs::path DataFiles::stage(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error) const {
  ++counter();
  return stage_file(name, bytes, error);
}

bool DataFiles::commit(const fs::path& staged, std::string_view name, std::string* error) const {
  ++counter();
  return commit_file(staged, name, error);
}

void DataFiles::discard(const fs::path& staged) {
  ++counter();
  std::error_code ec;
  fs::remove(staged, ec);
}

fs::path DataFiles::stage_file(std::string_view name, std::span<const std::uint8_t> bytes, std::string* error) const {
  auto p = path(name);
  if (p.empty()) {
    set_error(error, "file name not allowed");
    return {};
  }
  std::error_code ec;
  // An error here needs no check of its own: without the folder the open below fails and is
  // reported.
  fs::create_directories(dir_, ec);
  // The process and a count in the name keep writes of one name (two banners of one image, or
  // two games on one cache) from writing into each other's file.
  static std::atomic<std::uint64_t> staged_count{0};
  fs::path tmp = p;
  // For "a.png" in process 42 the first staged file is "a.png.42-1.part".
  tmp += "." + std::to_string(::getpid()) + "-" + std::to_string(++staged_count) + ".part";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, since buffered bytes may only fail to reach the disk at this point.
  out.close();
  if (!out) {
    fs::remove(tmp, ec);
    set_error(error, "cannot write " + p.string());
    return {};
  }
  return tmp;
}

bool DataFiles::commit_file(const fs::path& staged, std::string_view name, std::string* error) const {
  auto p = path(name);
  std::error_code ec;
  // The staged file is removed on failure too, so after a commit there is nothing left to discard.
  if (p.empty()) {
    fs::remove(staged, ec);
    return set_error(error, "file name not allowed");
  }
  fs::rename(staged, p, ec);
  if (ec) {
    // Copied first, because the removal below overwrites the error code.
    const std::string why = ec.message();
    fs::remove(staged, ec);
    return set_error(error, "cannot write " + p.string() + ": " + why);
  }
  return true;
}

bool DataFiles::remove(std::string_view name, std::string* error) const {
  ++counter();
  auto p = path(name);
  if (p.empty()) return set_error(error, "file name not allowed");
  std::error_code ec;
  // A file that is already gone sets no error, so removing it counts as success.
  fs::remove(p, ec);
  return ec ? set_error(error, ec.message()) : true;
}

bool DataFiles::set_last_write(std::string_view name, std::string* error,
                               std::optional<fs::file_time_type> when) const {
  ++counter();
  auto p = path(name);
  if (p.empty()) return set_error(error, "file name not allowed");
  std::error_code ec;
  fs::last_write_time(p, when.value_or(fs::file_time_type::clock::now()), ec);
  return ec ? set_error(error, ec.message()) : true;
}

std::optional<std::vector<DataFile>> DataFiles::list(std::string* error) const {
  ++counter();
  std::vector<DataFile> out;
  std::error_code ec;
  // A folder not made yet gives an empty list, which callers can tell from the null of a failed
  // read.
  if (!fs::exists(dir_, ec)) return out;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    // Separate from the loop's error code, so a file that vanishes during the walk is skipped
    // without ending it.
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    auto t = it->last_write_time(fec);
    if (!fec) out.push_back({it->path().filename().string(), t});
  }
  if (ec) {
    set_error(error, ec.message());
    return std::nullopt;
  }
  return out;
}

}  // namespace bl
