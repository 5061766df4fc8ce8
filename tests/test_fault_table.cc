// A fault at every call of the platform layer's table, from inside the
// process: each run of bulletin (both modes), of setup's draw and save, of
// bulletin-render and of the host tools is made once for every call k, in
// a child of its own, with call k failing (with EIO, with EIO where there
// is no /proc, and interrupted: then a call that is taken again changes
// nothing). Every run must end with its documented
// status and one reason line, the host files unchanged, the former output
// intact or wholly replaced, and nothing stray.
#include <gtest/gtest.h>

#include "common/stop.h"
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "bulletin/check.h"
#include "bulletin/run.h"
#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/message.h"
#include "platform/system_calls.h"
#include "render/render_run.h"
#include "tests/support/support.h"
#include "tests/support/fault_table.h"
#include "tools/dump_host.h"
#include "tools/host_text.h"
#include "platform/failure_stop.h"


using namespace tools;

using namespace render;

// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {

// A check's report with its "read top10.cfg" line cut after those words.
std::string withoutConfigDetails(const std::string& report) {
  const std::string head = "check: read top10.cfg";
  size_t at = report.find(head);
  if (at == std::string::npos) return report;
  size_t end = report.find('\n', at);
  return report.substr(0, at + head.size()) + (end == std::string::npos ? "" : report.substr(end));
}

void runBulletinWith(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"bulletin"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  auto storage = std::make_unique<RunStorage>();
  platform::stopIfFailed(joinStop(testStop(), *storage));
  platform::stopIfFailed(runBulletin(static_cast<int>(argv.size()), argv.data(), false, *storage));
  rejoinTestOutput();
}

TEST(FaultTable, EveryCallOfBothModesFailingInTurn) {
  const Scenario scenarios[] = {
      {"bulletin mode", {"t.ans", "o.ans"}, "out/o.ans"},
      {"user list mode", {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}, "out/o.ans"},
  };
  for (const Scenario& s : scenarios) failEveryCall(s, runBulletinWith, "bulletin");
}

TEST(FaultTable, EveryCallOfTheHostWriterFailingInTurn) {
  TempDir dir;
  HostDescription host;
  std::string error;
  ASSERT_TRUE(parseHost(standardHost(), host, error)) << error;
  ASSERT_TRUE(writeHost(host, dir / "h", error)) << error;
  const std::string complete = readFileBytes(dir / "h/data/Users.dat");
  FaultLoop loop;
  loop.body = [&] {
    diagnostic::setProgramName("mkhost");
    std::string e;
    if (!writeHost(host, "h", e)) {
      platform::message::say(e);
      _exit(1);
    }
  };
  loop.cleaned = [](const ChildRun& clean) {
    EXPECT_GT(clean.calls, 5);
    std::printf("the host writer: %lld calls of %zu kinds\n", clean.calls, clean.byName.size());
  };
  loop.check = [&](const ChildRun& r, const std::string& at) {
    EXPECT_TRUE(r.status == 0 || r.status == 1) << at << ": " << r.status << r.err;
    if (r.status == 1) {
      EXPECT_EQ(r.err.rfind("mkhost: ", 0), 0u) << at << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
    }
    // Whatever failed, each host file is the former one or the new one.
    std::string users = readFileBytes(dir / "h/data/Users.dat");
    EXPECT_EQ(users, complete) << at;
    EXPECT_EQ(listDirectory(dir / "h/data"), (std::vector<std::string>{"Users.dat", "history.dat", "laston.dat"}))
        << at;
  };
  failEachCallInTurn(dir.path, loop);
}

// A run's output that cannot be written is a failure with its reason, for
// a report as for a file: the loop reaches the write of each.
void expectAFailedWriteOfStandardOutput(const std::vector<std::string>& lost, const char* program) {
  EXPECT_FALSE(lost.empty()) << program << ": no failed write of standard output was reached";
  for (const std::string& err : lost)
    EXPECT_EQ(err.rfind(std::string(program) + ": cannot write standard output: ", 0), 0u) << err;
}

TEST(FaultTable, EveryCallOfTheHostDumpFailingInTurn) {
  TempDir dir;
  makeHost(dir / "h", "config systemDir=\"\" extraValue=\"x\" outputDir=\"\" templateDir=\"\"\n" + standardHost());
  std::vector<std::string> lost;
  ChildRun clean;
  FaultLoop loop;
  loop.body = [] {
    diagnostic::setProgramName("dumphost");
    int status = dumpHost("h");
    runStop(false);  // the report of the calls
    _exit(status);
  };
  loop.cleaned = [&](const ChildRun& c) {
    clean = c;
    std::printf("dumphost: %lld calls of %zu kinds\n", c.calls, c.byName.size());
  };
  loop.check = [&](const ChildRun& r, const std::string& at) {
    if (r.status == 0) {
      EXPECT_EQ(r.out, clean.out) << at;
      return;
    }
    EXPECT_EQ(r.status, 1) << at << ": " << r.err;
    EXPECT_EQ(r.err.rfind("dumphost: cannot ", 0), 0u) << at << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
    if (r.failed == "write" && r.out.empty()) lost.push_back(r.err);
  };
  failEachCallInTurn(dir.path, loop);
  expectAFailedWriteOfStandardOutput(lost, "dumphost");
}

// bulletin --check: a failure of any call is a verdict of 1 with one
// reason line, or the check's report is the clean one.
TEST(FaultTable, EveryCallOfTheCheckFailingInTurn) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "%N1 %U1");
  std::vector<std::string> lost;
  ChildRun clean;
  FaultLoop loop;
  loop.body = [] {
    static const char* const argv[] = {"--check", "t.ans", "o.ans"};
    auto storage = std::make_unique<RunStorage>();
    platform::stopIfFailed(joinStop(testStop(), *storage));
    int status = runCheck(3, argv, *storage);
    runStop(false);
    _exit(status);
  };
  loop.cleaned = [&](const ChildRun& c) { clean = c; };
  loop.check = [&](const ChildRun& r, const std::string& at) {
    EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{}) << at;
    if (r.status == 0) {
      // The line of top10.cfg names its full path and owner as far as the
      // system could tell them; the rest is the clean report.
      EXPECT_EQ(withoutConfigDetails(r.out), withoutConfigDetails(clean.out)) << at;
      return;
    }
    EXPECT_EQ(r.status, 1) << at << ": " << r.out << r.err;
    if (r.failed == "write") {
      // The report itself: the reason goes to standard error, once.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
      lost.push_back(r.err);
    } else {
      // The probed run's failure, in the report.
      EXPECT_NE(r.out.find("a run would fail with status "), std::string::npos) << at << ": " << r.out;
    }
  };
  failEachCallInTurn(host.dir.path, loop);
  expectAFailedWriteOfStandardOutput(lost, "bulletin");
}

TEST(FaultTable, EveryCallOfRenderFailingInTurn) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "\x1b[1;31mpage\x1b[0m |14text");
  // A PSF 1 font of 256 glyphs in CP437 order, without a Unicode table.
  writeFileBytes(dir / "font.psf", std::string("\x36\x04\x00\x10", 4) + std::string(256 * 16, '\x5A'));
  static const char* const kPage[] = {"render", "--html", "-o", "out", "f.ans", nullptr};
  static const char* const kPicture[] = {"render", "--png", "--font", "font.psf", "-o", "out", "f.ans", nullptr};
  for (const char* const* argv : {kPage, kPicture}) {
    int argc = 0;
    while (argv[argc]) ++argc;
    std::string complete;
    FaultLoop loop;
    loop.body = [argv, argc] {
      diagnostic::setProgramName("render");
      auto storage = std::make_unique<RenderStorage>();
      platform::stopIfFailed(joinStop(testStop(), *storage));
      platform::quietStop(runRender(argc, const_cast<char**>(argv), *storage));
    };
    loop.before = [&] { writeFileBytes(dir / "out", "former"); };
    loop.cleaned = [&](const ChildRun& clean) {
      complete = readFileBytes(dir / "out");
      std::printf("render %s -o: %lld calls of %zu kinds\n", argv[1], clean.calls, clean.byName.size());
    };
    loop.check = [&](const ChildRun& r, const std::string& call) {
      std::string at = std::string(argv[1]) + ", " + call;
      std::string now = readFileBytes(dir / "out");
      if (r.status == 0) {
        EXPECT_EQ(now, complete) << at;
        return;
      }
      EXPECT_TRUE(now == "former" || now == complete) << at;
      EXPECT_EQ(listDirectory(dir.path), (std::vector<std::string>{"f.ans", "font.psf", "out"})) << at;
      EXPECT_EQ(r.status, 1) << at << ": " << r.err;
      EXPECT_EQ(r.err.rfind("render: cannot ", 0), 0u) << at << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
    };
    failEachCallInTurn(dir.path, loop);
  }
}

}  // namespace

namespace {

// An entry of the table can be replaced by name, and put back.
TEST(SystemCallTable, AnEntryIsReplacedByNameAndPutBack) {
  using Fsync = int (*)(int);
  static int calls = 0;
  Fsync counting = [](int) {
    ++calls;
    return 0;
  };
  EXPECT_FALSE(platform::sys::setCall("no such call", reinterpret_cast<void*>(counting)));
  ASSERT_TRUE(platform::sys::setCall("fsync", reinterpret_cast<void*>(counting)));
  EXPECT_EQ(platform::sys::fsync(-1), 0) << "the replacement answered";
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(platform::sys::setCall("fsync", nullptr));
  EXPECT_EQ(platform::sys::fsync(-1), -1) << "the system's own call is back";
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(calls, 1);
}

}  // namespace
