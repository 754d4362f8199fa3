#include "engine/store/store_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace bl {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderBytes = 100;

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Reads the first `n` bytes of a regular file without ever blocking on a FIFO or a device.
// Empty `why` and the bytes read, or what is wrong with the file.
std::string read_head(const fs::path& path, unsigned char* out, std::size_t n, std::size_t& got) {
  got = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return "it is a symbolic link to nothing";
    return std::string("it cannot be read (") + std::strerror(errno) + ")";
  }
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0) {
    why = std::string("it cannot be read (") + std::strerror(errno) + ")";
  } else if (!S_ISREG(st.st_mode)) {
    why = "it is " + kind_of(st.st_mode) + ", not a regular file";
  } else {
    while (got < n) {
      const ssize_t r = ::read(fd, out + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
  }
  ::close(fd);
  return why;
}

std::uint32_t page_size_of(const unsigned char* header) {
  const std::uint32_t size = std::uint32_t(header[16]) << 8 | header[17];
  return size == 1 ? 65536u : size;
}

// The write-ahead log starts with a 32-byte header: a magic number, the format version and a
// checksum over the first 24 bytes. SQLite quietly ignores a log whose header is wrong; we set
// it aside instead, so whatever it held is kept for inspection.
bool wal_header_valid(const std::array<unsigned char, 32>& h) {
  const std::uint32_t magic = be32(&h[0]);
  if ((magic & ~1u) != 0x377f0682u || be32(&h[4]) != 3007000u) return false;
  const bool big_endian_sums = magic & 1u;
  auto word = [&](std::size_t at) {
    if (big_endian_sums) return be32(&h[at]);
    return std::uint32_t(h[at + 3]) << 24 | std::uint32_t(h[at + 2]) << 16 | std::uint32_t(h[at + 1]) << 8 |
           std::uint32_t(h[at]);
  };
  std::uint32_t s0 = 0, s1 = 0;
  for (std::size_t at = 0; at < 24; at += 8) {
    s0 += word(at) + s1;
    s1 += word(at + 4) + s0;
  }
  return s0 == be32(&h[24]) && s1 == be32(&h[28]);
}

}  // namespace

bool something_at(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string store_file_problem(const fs::path& store) {
  std::array<unsigned char, kHeaderBytes> h{};
  std::size_t got = 0;
  if (std::string why = read_head(store, h.data(), h.size(), got); !why.empty()) return why;
  if (got == 0) return "the file is empty";
  if (got < h.size() || std::memcmp(h.data(), "SQLite format 3", 16) != 0) return "it is not a SQLite database";
  const std::uint32_t page = page_size_of(h.data());
  if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return "its header is damaged (page size)";
  // Versions above 2 make SQLite open the file read-only (or not at all) for good.
  if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2) return "its header is damaged (file format versions)";
  if (h[21] != 64 || h[22] != 32 || h[23] != 32) return "its header is damaged (payload fractions)";
  if (const std::uint32_t schema = be32(&h[44]); schema < 1 || schema > 4)
    return "its header is damaged (schema format " + std::to_string(schema) + ")";
  return {};
}

std::string companion_problem(const fs::path& companion) {
  struct stat st {};
  if (::lstat(companion.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) return "it is " + kind_of(st.st_mode) + ", not a regular file";
  if (::access(companion.c_str(), R_OK | W_OK) != 0)
    return "the game may not write it (owned by user " + std::to_string(st.st_uid) + ")";
  return {};
}

std::string wal_problem(const fs::path& store) {
  const fs::path wal = store.string() + "-wal";
  std::array<unsigned char, 32> w{};
  std::size_t got = 0;
  if (!something_at(wal)) return {};
  if (std::string why = read_head(wal, w.data(), w.size(), got); !why.empty()) return why;
  if (got == 0) return {};  // an empty log holds nothing to replay
  if (got < w.size() || !wal_header_valid(w)) return "not a write-ahead log";
  std::array<unsigned char, kHeaderBytes> h{};
  if (!read_head(store, h.data(), h.size(), got).empty() || got < h.size()) return {};
  // Our store file is always in write-ahead mode: a log beside a file that is not, or with
  // pages of another size, was written for another database.
  if (h[18] != 2 || h[19] != 2) return "the store file is not in write-ahead mode: the log belongs to another database";
  if (be32(&w[8]) != page_size_of(h.data())) return "its page size is not the store's: it belongs to another database";
  return {};
}

std::string one_line(std::string text) {
  constexpr std::size_t kMax = 200;
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  if (out.size() > kMax) out = out.substr(0, kMax) + "...";
  return out;
}

}  // namespace bl
