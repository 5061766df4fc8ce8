// A fault at every step: each mode of bulletin, and setup's draw and save,
// run once with each of their file operations in turn made to fail (and
// once with each interrupted where a retry is right). Every run ends with
// a documented status and line; the host files stay unchanged; the former
// output is intact or completely replaced; nothing is left behind.
#include <gtest/gtest.h>

#include <set>

#include "tests/bulletin_fixture.h"

namespace {

const std::string kFormer = "former";
const std::set<int> kDocumented = {2, 3, 4, 5, 100, 101, 150, 160, 161, 162};

std::vector<std::string> stepSettings(long long step, const char* mode, const std::string& countFile = "") {
  std::vector<std::string> settings = {"LD_PRELOAD=" FAULT_INJECT_LIBRARY,
                                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
  if (step > 0) settings.push_back("FAULT_STEP=" + std::to_string(step));
  settings.push_back(std::string("FAULT_STEP_MODE=") + mode);
  if (!countFile.empty()) settings.push_back("FAULT_COUNT_FILE=" + countFile);
  return settings;
}

struct Scenario {
  const char* what;
  bool setup;  // else bulletin
  std::vector<std::string> args;
  std::string keys;
  std::string target;  // the file written, relative to the host
};

const Scenario kScenarios[] = {
    {"bulletin mode", false, {"t.ans", "o.ans"}, "", "out/o.ans"},
    {"user list mode", false, {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}, "", "out/o.ans"},
    {"setup, draw and save", true, {}, "1NEW\r5", "top10.cfg"},
};

struct StepHost {
  BulletinHost host{standardHost()};
  std::string users, config;
  StepHost() {
    host.templateFile("t.ans", "%N1 %U1 %E1 %TP %L1");
    host.templateFile("h.ans", "head");
    host.templateFile("b.ans", "\xF1 \xFD");
    host.templateFile("f.ans", "foot");
    writeFileBytes(host.dir / "install.ans", "\x1b[1;31mMENU\x1b[0m 1 2 3 4 5");
    users = readFileBytes(host.dir / "data/Users.dat");
    config = readFileBytes(host.dir / "top10.cfg");
  }
  void reset(const Scenario& s) const {
    writeFileBytes(host.dir / "top10.cfg", config);
    if (!s.setup) writeFileBytes(host.dir / s.target, kFormer);
  }
  std::string former(const Scenario& s) const { return s.setup ? config : kFormer; }
  // hideProc: in a mount namespace without /proc, where the new file is a named one.
  RunResult run(const Scenario& s, const std::vector<std::string>& settings, bool hideProc = false) const {
    std::string program = s.setup ? setupProgram() : bulletinProgram();
    if (hideProc) return runWithoutProc(program, s.args, host.dir.path, s.keys, settings);
    return runProgram(program, s.args, host.dir.path, s.keys, settings);
  }
};

long long countSteps(const StepHost& h, const Scenario& s, bool hideProc = false) {
  std::string countFile = h.host.dir.path + ".count";
  h.reset(s);
  RunResult r = h.run(s, stepSettings(0, "fail", countFile), hideProc);
  EXPECT_EQ(r.status, 0) << s.what << r.out << r.err;
  long long steps = std::atoll(readFileBytes(countFile).c_str());
  std::remove(countFile.c_str());
  return steps;
}

void failEachOperationInTurn(bool hideProc) {
  for (const Scenario& s : kScenarios) {
    StepHost h;
    h.reset(s);
    ASSERT_EQ(h.run(s, {}, hideProc).status, 0) << s.what;
    std::string complete = readFileBytes(h.host.dir / s.target);
    long long steps = countSteps(h, s, hideProc);
    ASSERT_GT(steps, 5) << s.what;
    std::vector<std::string> expectedFiles = listDirectory(h.host.dir / (s.setup ? "." : "out"));
    for (long long k = 1; k <= steps; ++k) {
      h.reset(s);
      RunResult r = h.run(s, stepSettings(k, "fail"), hideProc);
      std::string at = std::string(s.what) + ", operation " + std::to_string(k) + " of " + std::to_string(steps);
      std::string now = readFileBytes(h.host.dir / s.target);
      EXPECT_TRUE(now == h.former(s) || now == complete) << at;
      EXPECT_EQ(readFileBytes(h.host.dir / "data/Users.dat"), h.users) << at;
      EXPECT_EQ(listDirectory(h.host.dir / (s.setup ? "." : "out")), expectedFiles) << at << ": status " << r.status << " " << r.err;
      if (r.status == 0) {
        EXPECT_EQ(now, complete) << at;
        if (!s.setup) {
          EXPECT_EQ(r.out, "") << at;
        }
        continue;
      }
      if (s.setup && r.status == 255) {
        // The key read failed: the end of the keys, as a break.
        EXPECT_NE(r.out.find("^C"), std::string::npos) << at;
        continue;
      }
      EXPECT_TRUE(kDocumented.count(r.status)) << at << ": status " << r.status;
      std::string line = "Runtime error ";
      EXPECT_NE(r.out.find(line), std::string::npos) << at << ": " << r.out;
      // The one reason line: the program's name, what could not be done, why.
      std::string name = s.setup ? "setup: cannot " : "bulletin: cannot ";
      EXPECT_EQ(r.err.rfind(name, 0), 0u) << at << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
    }
  }
}

TEST(FaultSteps, EachOperationFailingInTurn) { failEachOperationInTurn(false); }

// The same where the new file has a name: then it is the failure stop that
// must remove it.
TEST(FaultSteps, EachOperationFailingInTurnWithNamedNewFiles) {
  std::string why;
  if (!hidingProcWorks(&why)) GTEST_SKIP() << why;
  failEachOperationInTurn(true);
}

TEST(FaultSteps, EachOperationInterruptedInTurnChangesNothing) {
  for (const Scenario& s : kScenarios) {
    StepHost h;
    h.reset(s);
    RunResult clean = h.run(s, {});
    ASSERT_EQ(clean.status, 0) << s.what;
    std::string complete = readFileBytes(h.host.dir / s.target);
    long long steps = countSteps(h, s);
    for (long long k = 1; k <= steps; ++k) {
      h.reset(s);
      RunResult r = h.run(s, stepSettings(k, "eintr"));
      std::string at = std::string(s.what) + ", operation " + std::to_string(k);
      EXPECT_EQ(r.status, 0) << at << r.out << r.err;
      EXPECT_EQ(readFileBytes(h.host.dir / s.target), complete) << at;
      EXPECT_EQ(r.out, clean.out) << at;
    }
  }
}

}  // namespace

namespace {

// bulletin-render speaks as a Unix tool: every failure is status 1 and one
// reason line, and OUTPUT is the former page or the whole new one.
TEST(FaultSteps, RenderEndsWithOneOnEveryFailure) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "\x1b[1;31mpage\x1b[0m |14text");
  writeFileBytes(dir / "page.html", kFormer);
  const std::vector<std::string> args = {"--html", "-o", "page.html", "f.ans"};
  ASSERT_EQ(runProgram(renderProgram(), args, dir.path).status, 0);
  std::string complete = readFileBytes(dir / "page.html");
  std::string countFile = dir.path + ".count";
  writeFileBytes(dir / "page.html", kFormer);
  ASSERT_EQ(runProgram(renderProgram(), args, dir.path, "", stepSettings(0, "fail", countFile)).status, 0);
  long long steps = std::atoll(readFileBytes(countFile).c_str());
  std::remove(countFile.c_str());
  ASSERT_GT(steps, 3);
  for (long long k = 1; k <= steps; ++k) {
    writeFileBytes(dir / "page.html", kFormer);
    RunResult r = runProgram(renderProgram(), args, dir.path, "", stepSettings(k, "fail"));
    std::string at = "operation " + std::to_string(k) + " of " + std::to_string(steps);
    std::string now = readFileBytes(dir / "page.html");
    EXPECT_TRUE(now == kFormer || now == complete) << at;
    EXPECT_EQ(listDirectory(dir.path), (std::vector<std::string>{"f.ans", "page.html"})) << at;
    if (r.status == 0) {
      EXPECT_EQ(now, complete) << at;
      continue;
    }
    EXPECT_EQ(r.status, 1) << at << ": " << r.err;
    EXPECT_EQ(r.out, "") << at;
    EXPECT_EQ(r.err.rfind("render: cannot ", 0), 0u) << at << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
  }
}

}  // namespace
