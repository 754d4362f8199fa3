// The script runner as a player of scripts sees it: its report lines, totals and exit status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <filesystem>

#include "support/test_app.h"

namespace {

struct Outcome {
  std::string out;
  int status = -1;
};

Outcome run_busline(const std::string& args, const std::string& env = "") {
  Outcome r;
  const std::string cmd = env + " " + std::string(BUSLINE_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const std::string fixtures = std::string(BUSLINE_TEST_DIR) + "/app/fixtures/";

TEST(ScriptRunner, ReportsEachFailureAndGoesOn) {
  const Outcome r = run_busline("script " + fixtures + "mixed.scn");
  EXPECT_NE(r.out.find("mixed.scn:4: expected \"not this\", got \"busline\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 passed, 1 failed\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ScriptRunner, AnErrorStopsTheFileButNotTheRun) {
  const Outcome r = run_busline("script " + fixtures + "broken.scn " + fixtures + "mixed.scn");
  EXPECT_NE(r.out.find("broken.scn:3: error: unknown command frobnicate"), std::string::npos) << r.out;
  // One expectation of broken.scn ran before the error, which counts as a failure.
  EXPECT_NE(r.out.find("4 passed, 2 failed\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

TEST(ScriptRunner, CommandLineBasics) {
  EXPECT_EQ(run_busline("--version").out, "busline 0.1.0\n");
  const Outcome help = run_busline("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("busline script"), std::string::npos);
  EXPECT_EQ(run_busline("--no-such-flag").status, 2);
  EXPECT_EQ(run_busline("script").status, 2);
}

// A scene asked for in the last moment of an app (the file ends, or it restarts or crashes)
// is never built: teardown runs no game code, and the temporary data directory goes.
TEST(ScriptRunner, AnAppEndingWithASceneChangePendingEndsCleanly) {
  const char* endings[] = {"", "restart\n", "crash\n"};
  for (const char* ending : endings) {
    SCOPED_TRACE(std::string("ending: ") + (*ending ? ending : "end of file"));
    bl::test::TempDir dir;
    const auto script = dir.path() / "pending.scn";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "start\nstore set level_mode 1\nstore set levels 3\nload 1\nwait 0.5\n"
                    "call GameManager.BackToMainMenu\n%s", ending);
    std::fclose(f);
    const auto tmp = dir.path() / "tmp";
    std::filesystem::create_directory(tmp);
    const Outcome r = run_busline("script " + script.string(), "TMPDIR=" + tmp.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("0 passed, 0 failed\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the temporary data directory was left behind";
  }
}

}  // namespace
