/*
 * Runs a body in a forked child where call k of the platform table fails, and checks what that run
 * leaves behind. The child's output and call counts come back through files, since memory it
 * changes after the fork is its own. One clean run tells how many calls there are; the loop then
 * repeats the body for each plan and each k up to that number. The checks for a whole program
 * accept the target file only as it was before or as the clean run wrote it.
 */
#include "tests/support/fault_table.h"

#include "common/stop.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "common/failure.h"
#include "platform/system_calls.h"
#include "tests/support/support.h"

namespace {

// Set in the child before its body runs. It is a global because reportCalls, called by the stop,
// has no parameter to carry it.
int reportFd = -1;

// A process without /proc: every path of it is missing.
bool onProc(const char* path) { return std::strncmp(path, "/proc", 5) == 0 && (path[5] == '/' || !path[5]); }
// Only the text of path decides: "/proc" and "/proc/self/fd/3" are missing, "/process" is not. The
// comma sets errno and then gives -1, as the system's call does when it fails.
int openatWithoutProc(int dir, const char* path, int flags, mode_t mode) {
  if (onProc(path)) return errno = ENOENT, -1;
  return ::openat(dir, path, flags, mode);
}
int accessWithoutProc(const char* path, int mode) {
  if (onProc(path)) return errno = ENOENT, -1;
  return ::access(path, mode);
}
int faccessatWithoutProc(int dir, const char* path, int mode, int flags) {
  if (onProc(path)) return errno = ENOENT, -1;
  return ::faccessat(dir, path, mode, flags);
}
ssize_t readlinkWithoutProc(const char* path, char* buffer, size_t room) {
  if (onProc(path)) return errno = ENOENT, -1;
  return ::readlink(path, buffer, room);
}
// Only the source is tested. An unnamed file gets its name through a link from its path in
// /proc/self/fd, so this failure rules that way out.
int linkatWithoutProc(int from, const char* a, int to, const char* b, int flags) {
  if (onProc(a)) return errno = ENOENT, -1;
  return ::linkat(from, a, to, b, flags);
}
ssize_t listxattrWithoutProc(const char* path, char* list, size_t room) {
  if (onProc(path)) return errno = ENOENT, -1;
  return ::listxattr(path, list, room);
}
ssize_t getxattrWithoutProc(const char* path, const char* name, void* value, size_t room) {
  if (onProc(path)) return errno = ENOENT, -1;
  return ::getxattr(path, name, value, room);
}

// The casts drop the types, so each function here must keep the exact signature of the call it
// replaces. A name that setCall refuses ends the child with 121, before the body can run with
// /proc half hidden.
void hideProc() {
  bool all = platform::sys::setCall("openat", reinterpret_cast<void*>(&openatWithoutProc)) &&
             platform::sys::setCall("access", reinterpret_cast<void*>(&accessWithoutProc)) &&
             platform::sys::setCall("faccessat", reinterpret_cast<void*>(&faccessatWithoutProc)) &&
             platform::sys::setCall("readlink", reinterpret_cast<void*>(&readlinkWithoutProc)) &&
             platform::sys::setCall("linkat", reinterpret_cast<void*>(&linkatWithoutProc)) &&
             platform::sys::setCall("listxattr", reinterpret_cast<void*>(&listxattrWithoutProc)) &&
             platform::sys::setCall("getxattr", reinterpret_cast<void*>(&getxattrWithoutProc));
  if (!all) _exit(121);
}

// Written at the end of the child's run, from its stop too, with the
// system's own write: the report itself is no call of the table.
void reportCalls(bool) {
  const char* failed = platform::sys::failedCallName();
  // The first line holds the total and the failed call, or "-" for none; a line for each kind that
  // was called follows. Twelve calls with a failed read could give "12 read", "openat 5", "read
  // 7".
  std::string text = std::to_string(platform::sys::callsMade()) + " " + (failed ? failed : "-") + "\n";
  // callName gives null past the last entry, which ends the loop.
  for (int i = 0; const char* name = platform::sys::callName(i); ++i)
    if (long long n = platform::sys::callsMadeOf(i)) text += std::string(name) + " " + std::to_string(n) + "\n";
  if (::write(reportFd, text.data(), text.size()) < 0) _exit(125);
}

}  // namespace

// For other calls an interruption may end the run with a failure, and the loop leaves the verdict
// to its check.
bool retriedWhenInterrupted(const std::string& call) {
  return call == "openat" || call == "read" || call == "pread" || call == "write" || call == "close";
}

ChildRun inChild(const std::string& dir, long long k, const std::function<void()>& body, const FaultPlan& plan) {
  // Made before the fork so that both processes know the path. The child's _exit runs no
  // destructor, so the parent removes the directory after reading it.
  TempDir logs;
  std::fflush(nullptr);  // nothing of the parent's buffers goes out twice
  pid_t pid = fork();
  if (pid == 0) {
    // The files are opened before chdir, so the paths hold even if TMPDIR is relative. Status 120
    // means that this setup failed, not the body.
    int out = ::open((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    reportFd = ::open((logs / "report").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || reportFd < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    testStop().last = reportCalls;
    if (plan.withoutProc) hideProc();
    // The count restarts after the setup, so that k is counted from the start of the body; k is
    // armed after the reset.
    platform::sys::resetCalls();
    platform::sys::failCall(k, plan.err);
    body();
    // Reached only if body returns. The stop is run by hand here because _exit runs no exit
    // handlers, and the report is written from it.
    runStop(false);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gets 128 plus its number, as in a shell: an abort (6) gives 134.
  ChildRun r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFileBytes(logs / "out"),
             readFileBytes(logs / "err"), 0, {}, ""};
  // A child that ended before its report leaves an empty text here: calls is then 0, and failed
  // and byName stay empty.
  std::string report = readFileBytes(logs / "report");
  r.calls = std::atoll(report.c_str());
  size_t gap = report.find(' ');
  size_t lineEnd = report.find('\n');
  // In "12 read" the gap is at 2 and the line ends at 7, so the name is the 4 characters from 3
  // on.
  if (gap < lineEnd && lineEnd != std::string::npos) {
    r.failed = report.substr(gap + 1, lineEnd - gap - 1);
    if (r.failed == "-") r.failed.clear();
  }
  // at stands on the newline before the line to be read, and the loop ends at the newline that
  // closes the report. "openat 5" becomes byName["openat"] = 5.
  for (size_t at = report.find('\n'); at != std::string::npos && at + 1 < report.size();) {
    size_t end = report.find('\n', at + 1);
    std::string line = report.substr(at + 1, end - at - 1);
    size_t space = line.find(' ');
    if (space != std::string::npos) r.byName[line.substr(0, space)] = std::atoll(line.c_str() + space + 1);
    at = end;
  }
  return r;
}

// Gives, for example, "call 3 of 41 interrupted (close)".
std::string callAt(long long k, long long calls, const char* how, const ChildRun& r) {
  return "call " + std::to_string(k) + " of " + std::to_string(calls) + " " + how + " (" + r.failed + ")";
}

ChildRun failEachCallInTurn(const std::string& dir, const FaultLoop& loop) {
  loop.before();
  ChildRun clean = inChild(dir, 0, loop.body);
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  // Without a clean run there is neither a reliable number of calls nor an output to compare with,
  // so no faults are tried.
  if (clean.status != 0) return clean;
  // Called before the next before() resets the files, so it sees what the clean run wrote.
  loop.cleaned(clean);
  for (const auto& [how, plan] : kFaultPlans)
    for (long long k = 1; k <= clean.calls; ++k) {
      // The run before may have replaced the target, so each one starts from the same files.
      loop.before();
      ChildRun r = inChild(dir, k, loop.body, plan);
      std::string at = callAt(k, clean.calls, how, r);
      // If no call failed, r.failed is empty and this test is false; check alone then judges the
      // run.
      if (plan.err == EINTR && retriedWhenInterrupted(r.failed)) {
        EXPECT_EQ(r.status, 0) << at << r.err;
        EXPECT_EQ(r.out, clean.out) << at;
      }
      loop.check(r, at);
    }
  return clean;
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
    // A config target keeps its real content as the former state, since the program needs it to
    // start from; writing kFormer there would destroy it.
    if (!isConfig) writeFileBytes(host.dir / s.target, kFormer);
  };
  const std::string former = isConfig ? config : kFormer;
  std::string complete;
  std::string where = isConfig ? "." : "out";
  std::vector<std::string> expectedFiles;
  FaultLoop loop;
  // The lambdas hold references to the locals above, which is enough because the loop ends before
  // this function returns.
  loop.body = [&] { run(s.args); };
  loop.before = reset;
  loop.cleaned = [&](const ChildRun& clean) {
    complete = readFileBytes(host.dir / s.target);
    std::string names;
    for (const auto& [name, n] : clean.byName) names += " " + name + "=" + std::to_string(n);
    std::printf("%s: %lld calls of %zu kinds:%s\n", s.what, clean.calls, clean.byName.size(), names.c_str());
    // With no counted calls the fault loop would do nothing and still pass.
    EXPECT_GT(clean.calls, 5) << s.what;
    expectedFiles = listDirectory(host.dir / where);
  };
  loop.check = [&](const ChildRun& r, const std::string& call) {
    std::string at = std::string(s.what) + ", " + call;
    std::string now = readFileBytes(host.dir / s.target);
    if (r.status == 0) {
      // A clean run, after a call taken again too.
      EXPECT_EQ(now, complete) << at;
      return;
    }
    // The target is replaced as a whole or not at all; a part of the new content fails here.
    EXPECT_TRUE(now == former || now == complete) << at;
    EXPECT_EQ(readFileBytes(host.dir / "data/Users.dat"), users) << at;
    // The target exists before each run, so the listing must equal that of the clean run; a
    // temporary file left behind shows up as an extra name.
    EXPECT_EQ(listDirectory(host.dir / where), expectedFiles) << at << ": status " << r.status << " " << r.err;
    if (r.status == 255 && std::string(program) == "setup") return;  // a failed key read ends as a break
    EXPECT_TRUE(isDocumentedStatus(r.status)) << at << ": status " << r.status << " " << r.err;
    EXPECT_NE(r.out.find("Runtime error "), std::string::npos) << at << ": " << r.out;
    // rfind from position 0 finds only a match at the very start, so this tests a prefix.
    EXPECT_EQ(r.err.rfind(std::string(program) + ": cannot ", 0), 0u) << at << ": " << r.err;
    // The first newline must be the last character, which means exactly one line. An empty err
    // would pass here, as npos equals 0 - 1, but the line above has already failed it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
  };
  failEachCallInTurn(host.dir.path, loop);
}

