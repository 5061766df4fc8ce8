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

#include "bulletin/run.h"
#include "common/diagnostic.h"
#include "common/failure.h"
#include "common/system_calls.h"
#include "render/render_run.h"
#include "tests/support/support.h"
#include "tests/support/fault_table.h"
#include "tools/dump_host.h"
#include "tools/host_text.h"


using namespace hosttext;

using namespace render;

// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {

void runBulletinWith(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"bulletin"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  auto storage = std::make_unique<RunStorage>();
  stopIfFailed(runBulletin(static_cast<int>(argv.size()), argv.data(), false, *storage));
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
  auto body = [&] {
    std::string e;
    if (!writeHost(host, "h", e)) {
      std::fprintf(stderr, "mkhost: %s\n", e.c_str());
      std::fflush(stderr);
      _exit(1);
    }
  };
  ChildRun clean = inChild(dir.path, 0, body);
  ASSERT_EQ(clean.status, 0) << clean.err;
  ASSERT_GT(clean.calls, 5);
  std::printf("the host writer: %lld calls of %zu kinds\n", clean.calls, clean.byName.size());
  for (const auto& [how, plan] : kFaultPlans)
  for (long long k = 1; k <= clean.calls; ++k) {
    ChildRun r = inChild(dir.path, k, body, plan);
    std::string at = "call " + std::to_string(k) + " " + how + " (" + r.failed + ")";
    if (plan.err == EINTR && retriedWhenInterrupted(r.failed)) {
      EXPECT_EQ(r.status, 0) << at << r.err;
    }
    EXPECT_TRUE(r.status == 0 || r.status == 1) << at << ": " << r.status << r.err;
    if (r.status == 1) {
      EXPECT_EQ(r.err.rfind("mkhost: cannot ", 0), 0u) << at << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
    }
    EXPECT_EQ(readFileBytes(dir / "h/data/Users.dat"), complete) << at;
    EXPECT_EQ(listDirectory(dir / "h/data"), (std::vector<std::string>{"Users.dat", "history.dat", "laston.dat"}))
        << at;
  }
}

TEST(FaultTable, EveryCallOfTheHostDumpFailingInTurn) {
  TempDir dir;
  makeHost(dir / "h", "config systemDir=\"\" extraValue=\"x\" outputDir=\"\" templateDir=\"\"\n" + standardHost());
  auto body = [] {
    diagnostic::setProgramName("dumphost");
    int status = dumpHost("h");
    std::fflush(stdout);
    runStop(false);  // the report of the calls
    _exit(status);
  };
  ChildRun clean = inChild(dir.path, 0, body);
  ASSERT_EQ(clean.status, 0) << clean.err;
  std::printf("dumphost: %lld calls of %zu kinds\n", clean.calls, clean.byName.size());
  for (const auto& [how, plan] : kFaultPlans)
  for (long long k = 1; k <= clean.calls; ++k) {
    ChildRun r = inChild(dir.path, k, body, plan);
    std::string at = "call " + std::to_string(k) + " of " + std::to_string(clean.calls) + " " + how + " (" +
                     r.failed + ")";
    if (plan.err == EINTR && retriedWhenInterrupted(r.failed)) {
      EXPECT_EQ(r.status, 0) << at << r.err;
    }
    if (r.status == 0) {
      EXPECT_EQ(r.out, clean.out) << at;
      continue;
    }
    EXPECT_EQ(r.status, 1) << at << ": " << r.err;
    EXPECT_EQ(r.err.rfind("dumphost: cannot ", 0), 0u) << at << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
  }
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
    auto body = [argv, argc] {
      diagnostic::setProgramName("render");
      auto storage = std::make_unique<RenderStorage>();
      quietStop(runRender(argc, const_cast<char**>(argv), *storage));
    };
    writeFileBytes(dir / "out", "former");
    ChildRun clean = inChild(dir.path, 0, body);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const std::string complete = readFileBytes(dir / "out");
    std::printf("render %s -o: %lld calls of %zu kinds\n", argv[1], clean.calls, clean.byName.size());
    for (const auto& [how, plan] : kFaultPlans)
    for (long long k = 1; k <= clean.calls; ++k) {
      writeFileBytes(dir / "out", "former");
      ChildRun r = inChild(dir.path, k, body, plan);
      std::string at = std::string(argv[1]) + ", call " + std::to_string(k) + " of " + std::to_string(clean.calls) +
                       " " + how + " (" + r.failed + ")";
      std::string now = readFileBytes(dir / "out");
      if (plan.err == EINTR && retriedWhenInterrupted(r.failed)) {
        EXPECT_EQ(r.status, 0) << at << r.err;
        EXPECT_EQ(now, complete) << at;
        continue;
      }
      EXPECT_TRUE(now == "former" || now == complete) << at;
      EXPECT_EQ(listDirectory(dir.path), (std::vector<std::string>{"f.ans", "font.psf", "out"})) << at;
      if (r.status == 0) continue;
      EXPECT_EQ(r.status, 1) << at << ": " << r.err;
      EXPECT_EQ(r.err.rfind("render: cannot ", 0), 0u) << at << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << at << ": " << r.err;
    }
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
