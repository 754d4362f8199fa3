/*
 * Lets the store tests judge results from outside the store under test. Disk contents are read
 * through a separate SQLite connection, so only committed values show up. Checks that need another
 * user or process-wide limits run in a forked child, whose verdict returns through a pipe as text,
 * empty meaning success.
 */
#include "store/store_fixture.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace bl::test {

std::map<std::string, StoreValue> read_disk(const std::filesystem::path& db_path) {
  std::map<std::string, StoreValue> out;
  sqlite3* db = nullptr;
  // A read-only open does not create a missing file. If opening or preparing fails, the map is
  // simply empty.
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
          out[key] = sqlite3_column_int(stmt, 1);
        } else {
          out[key] = static_cast<float>(sqlite3_column_double(stmt, 1));
        }
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

std::string in_child(const std::function<std::string()>& body, bool unprivileged) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    // The group has to change first, since after setuid the process no longer has the right to do
    // it.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      result = "could not become user nobody";
    } else {
      result = body();
    }
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  // The parent must close its write end, or the read loop would never see end of file. Reading
  // before waitpid also keeps a long result from blocking the child on a full pipe.
  close(fds[1]);
  std::string result;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child died, status " + std::to_string(status) + ")";
  return result;
}

int count_lines(const Log& log, const std::string& part) {
  int n = 0;
  for (const std::string& line : log.lines()) n += line.find(part) != std::string::npos;
  return n;
}

std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace bl::test
