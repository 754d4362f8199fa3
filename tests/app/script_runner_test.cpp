// The script runner as a player of scripts sees it: its report lines, totals and exit status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
  std::string out;
  int status = -1;
};

Outcome run_busline(const std::string& args) {
  Outcome r;
  const std::string cmd = std::string(BUSLINE_BINARY) + " " + args + " 2>&1";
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

}  // namespace
