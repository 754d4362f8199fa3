// The script runner as a player of scripts sees it: its report lines, totals and exit status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/reliability.h"
#include "support/test_app.h"

namespace {

// The status stays -1 when the program could not be started or did not exit normally, so it
// matches none of the expected codes.
struct Outcome {
  std::string out;
  int status = -1;
};

// Runs the game through the shell and collects its output and error text together. The env text
// goes in front of the program, so it may be a variable such as TMPDIR=... or a whole launching
// command such as setpriv. The shell also splits args, which is how '' in a case reaches the game
// as an empty argument.
Outcome run_busline(const std::string& args, const std::string& env = "") {
  Outcome r;
  const std::string cmd = env + " " + std::string(BUSLINE_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  // The pipe has been read to its end before this wait, so the game cannot be stuck writing to a
  // full pipe. An end by a signal has no exit code and becomes -1.
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const std::string fixtures = std::string(BUSLINE_TEST_DIR) + "/app/fixtures/";

// The failed expectation is reported with its file and line, the others still count, and the
// single failure makes the exit status 1.
TEST(ScriptRunner, ReportsEachFailureAndGoesOn) {
  const Outcome r = run_busline("script " + fixtures + "mixed.scn");
  EXPECT_NE(r.out.find("mixed.scn:4: expected \"not this\", got \"busline\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 passed, 1 failed\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

// As the test above shows, mixed.scn alone gives 3 passed and 1 failed. With 1 and 1 from
// broken.scn the totals are 4 and 2, which proves that the second file still ran.
TEST(ScriptRunner, AnErrorStopsTheFileButNotTheRun) {
  const Outcome r = run_busline("script " + fixtures + "broken.scn " + fixtures + "mixed.scn");
  EXPECT_NE(r.out.find("broken.scn:3: error: unknown command frobnicate"), std::string::npos) << r.out;
  // One expectation of broken.scn ran before the error, which counts as a failure.
  EXPECT_NE(r.out.find("4 passed, 2 failed\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1);
}

// Status 2 means the command line itself was wrong, including a script command without a file.
// Status 1 is kept for scripts that ran and failed.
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
  bl::test::TableReport report("apps ending with a scene change pending");
  for (const char* ending : endings) {
    SCOPED_TRACE(std::string("ending: ") + (*ending ? ending : "end of file"));
    report.begin();
    bl::test::TempDir dir;
    const auto script = dir.path() / "pending.scn";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The ending follows the call directly, with no wait between them, so no frame gets the chance
    // to build the requested scene.
    std::fprintf(f, "start\nstore set level_mode 1\nstore set levels 3\nload 1\nwait 0.5\n"
                    "call GameManager.BackToMainMenu\n%s", ending);
    std::fclose(f);
    // The run is given no data directory, so it makes a temporary one. Pointing TMPDIR at a new
    // empty folder means that anything found there afterwards was left by this run.
    const auto tmp = dir.path() / "tmp";
    std::filesystem::create_directory(tmp);
    const Outcome r = run_busline("script " + script.string(), "TMPDIR=" + tmp.string());
    EXPECT_EQ(r.status, 0) << r.out;
    // The script holds no expectations, so both totals are 0, and a teardown that went wrong would
    // show in the status or the totals.
    EXPECT_NE(r.out.find("0 passed, 0 failed\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the temporary data directory was left behind";
    report.end();
  }
}

// Every bad option value is a clear error and status 2 before anything runs, headless too.
TEST(ScriptRunner, BadCommandLineValuesAreErrors) {
  bl::test::TempDir dir;
  const auto file = dir.path() / "a-file";
  std::fclose(std::fopen(file.c_str(), "w"));
  struct Case {
    std::string args;
    const char* says;
  };
  // Several rows sit just past a limit: 51 vehicles, level 21, and seed 4294967296, which is one
  // more than an unsigned 32-bit number holds. The bare --frames row works because the case goes
  // last on the command line, so no value follows it.
  std::vector<Case> cases = {
      {"--data-dir ''", "--data-dir \"\": the folder name is empty"},
      {"script --data-dir '' x.scn", "the folder name is empty"},
      {"--data-dir " + file.string(), "it is not a folder"},
      {"--data-dir " + file.string() + "/sub", "Not a directory"},
      {"--frames 99999999999999999999", "--frames needs a positive whole number"},
      {"--frames 0", "--frames needs"},
      {"--frames 12x", "--frames needs"},
      {"--max-fps 0", "--max-fps 0 is not a valid value"},
      {"--max-fps nan", "--max-fps nan is not"},
      {"--quit-at soon", "--quit-at soon is not"},
      {"--screenshot-at 3", "--screenshot-at 3 is not"},
      {"--screenshot-at inf:x.png", "--screenshot-at inf:x.png is not"},
      {"--bench-render 0", "--bench-render 0 is not"},
      {"--traffic 51", "--traffic needs a number of vehicles from 0 to 50"},
      {"--ad-fill some", "--ad-fill \"some\" is not a valid value"},
      {"--ad-delay -1", "--ad-delay \"-1\" is not"},
      {"--ad-auto-close always", "--ad-auto-close \"always\" is not"},
      {"--autopilot 21", "--autopilot needs a level from 1 to 20"},
      {"--seed -1", "--seed needs a whole number"},
      {"--seed 4294967296", "--seed needs a whole number"},
      {"--frames", "--frames needs"},
      {"--feed-url feed.json", "--feed-url needs an http://, https:// or file:// address"},
      {"--feed-url HTTPS://", "--feed-url needs"},
  };
  // The help text tells whether this build knows the desktop options. For those two rows the
  // option text itself is what the error must contain.
  if (run_busline("--help").out.find("--quality") != std::string::npos)  // a build with the desktop
    for (const char* desktop : {"--quality ultra", "--bench-scene park"}) cases.push_back({desktop, desktop});
  // A folder the game may not write in; the superuser may write anywhere, so it plays as nobody.
  namespace fs = std::filesystem;
  const auto locked = dir.path() / "locked";
  fs::create_directory(locked);
  // The outer folder is opened to everyone, so that the unprivileged user can reach the locked
  // folder inside it. Without this the refusal could come from the wrong folder.
  fs::permissions(dir.path(), fs::perms::all);
  // Read and enter, but no write, for both owner and others: an ordinary user running the test is
  // the owner, while the substitute for the superuser falls under others.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string as_player = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  cases.push_back({"--data-dir " + (locked / "game").string(), "Permission denied"});
  bl::test::TableReport report("bad command-line values");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    report.begin();
    // A valid data folder comes first, so a row fails only for its own option. A --data-dir row
    // then gives the option a second time, and that value must be checked too.
    const std::string game = "--headless --data-dir " + (dir.path() / "data").string() + " ";
    const bool locked_case = c.args.find("locked") != std::string::npos;
    // The locked row runs as the unprivileged user and names only its own folder. Rows starting
    // with script go in unchanged, since that word has to come first.
    const Outcome r = locked_case ? run_busline("--headless " + c.args, as_player)
                                  : run_busline(c.args.starts_with("script") ? c.args : game + c.args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("played"), std::string::npos) << "the game ran: " << r.out;
    report.end();
  }
}

// Script values that cannot be played, and paths outside the data folder and the script's own
// folder, stop the file as errors.
TEST(ScriptRunner, BadScriptValuesAndForeignPathsAreErrors) {
  bl::test::TempDir dir;
  const auto outside = dir.path() / "outside.txt";
  std::fclose(std::fopen(outside.c_str(), "w"));
  const auto scripts = dir.path() / "scripts";
  std::filesystem::create_directory(scripts);
  struct Case {
    const char* body;
    const char* says;
  };
  // Each body is a whole script. In the row with dt 0.0000001, both numbers are valid alone, but
  // 1000 s in such steps would take ten billion frames, so the wait is refused.
  const Case cases[] = {
      {"start\nwait inf\n", "not a number: inf"},
      {"start\nwait nan\n", "not a number: nan"},
      {"start\nwait 1e30\n", "cannot wait"},
      {"start\nwait -1\n", "cannot wait"},
      {"start\ndt 0.0000001\nwait 1000\n", "cannot wait"},
      {"dt inf\n", "not a number: inf"},
      {"age old.png nan\n", "not a number: nan"},
      {"age old.png 1e30\n", "out of range"},
      {"age ../../outside.txt 10\n", "is outside the data folder"},
      {"serve /\n", "serve: / is outside the data folder"},
      {"serve ..\n", "is outside the data folder"},
      {"option traffic 99\n", "--traffic needs"},
  };
  int n = 0;
  bl::test::TableReport report("bad script values and foreign paths");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    report.begin();
    // The counter gives each case its own file name, and the files stay in the folder for the last
    // check.
    const auto script = scripts / ("case" + std::to_string(n++) + ".scn");
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(c.body, f);
    std::fclose(f);
    // Comparing the file's time before and after the run catches a script that changed it and
    // still printed the right error.
    const auto before = std::filesystem::last_write_time(outside);
    const Outcome r = run_busline("script --data-dir " + (dir.path() / "data").string() + " " + script.string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0 passed, 1 failed"), std::string::npos) << r.out;
    EXPECT_EQ(std::filesystem::last_write_time(outside), before);
    report.end();
  }
  // A folder given as a script counts as a failed script with status 1, not as a command-line
  // error with status 2.
  const Outcome folder = run_busline("script " + scripts.string());
  EXPECT_EQ(folder.status, 1) << folder.out;
  EXPECT_NE(folder.out.find("this is a folder, not a script"), std::string::npos) << folder.out;
}

}  // namespace
