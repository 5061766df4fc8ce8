/*
 * Forks a child for each run and makes one chosen system call fail in it, then checks what the
 * child left behind. failEveryCall first runs with k = 0 to learn the number of calls and the
 * complete output, then repeats the run for each k up to that number, putting the files back
 * before each. inChild sends the child's output, errors and call counts to files in a temporary
 * directory, which the parent reads once waitpid has returned.
 */
#include "tests/fault_table.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "common/failure.h"
#include "common/system_calls.h"
#include "tests/bulletin_fixture.h"

namespace {

const std::set<int> kDocumented = {2, 3, 4, 5, 100, 101, 150, 160, 161, 162};
const std::string kFormer = "former";

// Opened in the child after the fork, so the parent's copy stays -1.
int reportFd = -1;

// Written at the end of the child's run, from its stop hooks too, with the
// system's own write: the report itself is no call of the table.
void reportCalls(bool) {
  std::string text = std::to_string(platform::sys::callsMade()) + "\n";
  // Ends at the first null name. Names with a count of zero are left out, so byName holds just the
  // calls that were made.
  for (int i = 0; const char* name = platform::sys::callName(i); ++i)
    if (long long n = platform::sys::callsMadeOf(i)) text += std::string(name) + " " + std::to_string(n) + "\n";
  // 125 is not in kDocumented, so a run whose report could not be written fails the checks.
  if (::write(reportFd, text.data(), text.size()) < 0) _exit(125);
}

}  // namespace

// Runs body in a child in dir with call k of the table failing (k 0: none).
ChildRun inChild(const std::string& dir, long long k, const std::function<void()>& body) {
  // Apart from dir, so these files never show up in the listings that failEveryCall compares.
  TempDir logs;
  std::fflush(nullptr);  // nothing of the parent's buffers goes out twice
  pid_t pid = fork();
  if (pid == 0) {
    int out = ::open((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    reportFd = ::open((logs / "report").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || reportFd < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    addStopHook(reportCalls);
    platform::sys::resetCalls();
    platform::sys::failCall(k, EIO);
    body();
    // A body that returns still has to run the hooks: without reportCalls the report stays empty
    // and calls reads as 0.
    runStopHooks(false);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFileBytes(logs / "out"),
             readFileBytes(logs / "err"), 0, {}};
  std::string report = readFileBytes(logs / "report");
  r.calls = std::atoll(report.c_str());
  // at is the line end before the next entry. With "12\nopen 3\n", at is 2 and end 9, the line
  // "open 3" gives byName["open"] = 3, and at = 9 ends the loop.
  for (size_t at = report.find('\n'); at != std::string::npos && at + 1 < report.size();) {
    size_t end = report.find('\n', at + 1);
    std::string line = report.substr(at + 1, end - at - 1);
    size_t space = line.find(' ');
    if (space != std::string::npos) r.byName[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
    at = end;
  }
  return r;
}

void failEveryCall(const Scenario& s, const std::function<void(const std::vector<std::string>&)>& run,
                   const char* program) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "%N1 %U1 %E1 %TP %L1");
  host.templateFile("h.ans", "head");
  host.templateFile("b.ans", "\xF1 \xFD");
  host.templateFile("f.ans", "foot");
  writeFileBytes(host.dir / "install.ans", "\x1b[1;31mMENU\x1b[0m 1 2 3 4 5");
  const std::string users = readFileBytes(host.dir / "data/Users.dat");
  const std::string config = readFileBytes(host.dir / "top10.cfg");
  bool isConfig = s.target == "top10.cfg";
  auto reset = [&] {
    writeFileBytes(host.dir / "top10.cfg", config);
    if (!isConfig) writeFileBytes(host.dir / s.target, kFormer);
  };
  // The state each run starts from: the config must keep its real content, any other target holds
  // a marker.
  const std::string former = isConfig ? config : kFormer;
  auto body = [&] { run(s.args); };
  reset();
  ChildRun clean = inChild(host.dir.path, 0, body);
  ASSERT_EQ(clean.status, 0) << s.what << clean.out << clean.err;
  std::string complete = readFileBytes(host.dir / s.target);
  std::string names;
  for (const auto& [name, n] : clean.byName) names += " " + name + "=" + std::to_string(n);
  std::printf("%s: %lld calls of %zu kinds:%s\n", s.what, clean.calls, clean.byName.size(), names.c_str());
  ASSERT_GT(clean.calls, 5) << s.what;
  std::string where = isConfig ? "." : "out";
  // Taken after the clean run, so a stray file left by a failing run shows as a difference.
  std::vector<std::string> expectedFiles = listDirectory(host.dir / where);
  for (long long k = 1; k <= clean.calls; ++k) {
    reset();
    ChildRun r = inChild(host.dir.path, k, body);
    std::string at = std::string(s.what) + ", call " + std::to_string(k) + " of " + std::to_string(clean.calls);
    std::string now = readFileBytes(host.dir / s.target);
    // All old or all new: a target cut short or half written matches neither.
    EXPECT_TRUE(now == former || now == complete) << at;
    EXPECT_EQ(readFileBytes(host.dir / "data/Users.dat"), users) << at;
    EXPECT_EQ(listDirectory(host.dir / where), expectedFiles) << at << ": status " << r.status << " " << r.err;
    // A run may get over the failed call, but then its output must be complete.
    if (r.status == 0) {
      EXPECT_EQ(now, complete) << at;
      continue;
    }
    if (r.status == 255 && std::string(program) == "setup") continue;  // a failed key read ends as a break
    EXPECT_TRUE(kDocumented.count(r.status)) << at << ": status " << r.status << " " << r.err;
    EXPECT_NE(r.out.find("Runtime error "), std::string::npos) << at << ": " << r.out;
    EXPECT_EQ(r.err.rfind(std::string(program) + ": cannot ", 0), 0u) << at << ": " << r.err;
    // The first line end is the last byte, so the reason is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
  }
}

