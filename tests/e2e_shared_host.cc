// On a host shared with other accounts: symbolic links planted by another
// account, FIFOs and devices in place of files, signals of every kind,
// SIGKILL at any moment, groups, sticky directories and file size limits.
// Where an item needs a second account, the test runs as root and creates
// it (and skips with the reason otherwise).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "tests/support/support.h"

namespace {

// Everyone may look into the test's directory; the account's own
// directories are handed to it.
void openUp(const BulletinHost& host) { chmod(host.dir.path.c_str(), 0755); }

void giveTo(const std::string& path, const Identity& who) {
  ASSERT_EQ(lchown(path.c_str(), who.uid, who.gid), 0) << path;
}

// A file only root may read or write, as /etc/shadow is.
std::string rootOnlyFile(const TempDir& dir) {
  std::string path = dir / "secret";
  writeFileBytes(path, "root's own");
  chmod(path.c_str(), 0600);
  return path;
}

TEST(SharedHost, LinksOfAnotherAccountAreNotFollowedByRoot) {
  NEED_SECOND_ACCOUNT(other);
  struct Case {
    const char* what;
    // Arranges out/ (owned by the other account) and returns the path of
    // the file that must stay as it was.
    std::string (*arrange)(const BulletinHost& host, const Identity& other, const std::string& secret);
    bool followed;
  } cases[] = {
      {"the output is another account's link to a root-only file",
       [](const BulletinHost& h, const Identity& o, const std::string& secret) {
         unlink((h.dir / "out/o.ans").c_str());
         symlink(secret.c_str(), (h.dir / "out/o.ans").c_str());
         giveTo(h.dir / "out/o.ans", o);
         return secret;
       },
       false},
      {"the output is another account's dangling link into a root directory",
       [](const BulletinHost& h, const Identity& o, const std::string&) {
         mkdir((h.dir / "rootdir").c_str(), 0755);
         unlink((h.dir / "out/o.ans").c_str());
         symlink((h.dir / "rootdir/new").c_str(), (h.dir / "out/o.ans").c_str());
         giveTo(h.dir / "out/o.ans", o);
         return h.dir / "rootdir/new";
       },
       false},
      {"the output directory is another account's link to a root directory",
       [](const BulletinHost& h, const Identity& o, const std::string&) {
         mkdir((h.dir / "rootdir").c_str(), 0755);
         writeFileBytes(h.dir / "rootdir/o.ans", "root's own");
         std::string mine = h.dir / "mine";
         rename((h.dir / "out").c_str(), mine.c_str());
         symlink((h.dir / "rootdir").c_str(), (h.dir / "out").c_str());
         giveTo(h.dir / "out", o);
         return h.dir / "rootdir/o.ans";
       },
       false},
      {"a link of root's own is followed",
       [](const BulletinHost& h, const Identity&, const std::string&) {
         writeFileBytes(h.dir / "target", kFormer);
         unlink((h.dir / "out/o.ans").c_str());
         symlink((h.dir / "target").c_str(), (h.dir / "out/o.ans").c_str());
         return h.dir / "target";
       },
       true},
      {"another account's link to its own file is followed",
       [](const BulletinHost& h, const Identity& o, const std::string&) {
         writeFileBytes(h.dir / "out/theirs", kFormer);
         giveTo(h.dir / "out/theirs", o);
         unlink((h.dir / "out/o.ans").c_str());
         symlink("theirs", (h.dir / "out/o.ans").c_str());
         giveTo(h.dir / "out/o.ans", o);
         return h.dir / "out/theirs";
       },
       true},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    openUp(host);
    host.templateFile("t.ans", "%N1");
    writeFileBytes(host.dir / "out/o.ans", kFormer);
    giveTo(host.dir / "out", *other);
    std::string secret = rootOnlyFile(host.dir);
    std::string guarded = c.arrange(host, *other, secret);
    std::string before = fileExists(guarded) ? readFileBytes(guarded) : "(none)";
    RunResult r = host.run({"t.ans", "o.ans"});
    if (c.followed) {
      EXPECT_EQ(r.status, 0) << c.what << r.out << r.err;
      EXPECT_EQ(readFileBytes(guarded), "JANE\x1b[1D%PA") << c.what;
      continue;
    }
    EXPECT_EQ(r.status, 5) << c.what;
    EXPECT_TRUE(isFailureLine(r.out, 5)) << c.what << r.out;
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << c.what << r.err;
    EXPECT_EQ(fileExists(guarded) ? readFileBytes(guarded) : "(none)", before) << c.what;
    EXPECT_EQ(readFileBytes(secret), "root's own") << c.what;
  }
}

TEST(SharedHost, SetupDoesNotFollowAnotherAccountsLinkAsTopTenConfig) {
  NEED_SECOND_ACCOUNT(other);
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  std::string secret = rootOnlyFile(dir);
  mkdir((dir / "board").c_str(), 0755);
  giveTo(dir / "board", *other);
  writeFileBytes(dir / "board/install.ans", "MENU");
  writeFileBytes(secret, "a\\\r\n\r\n\r\n\r\n");
  symlink(secret.c_str(), (dir / "board/top10.cfg").c_str());
  giveTo(dir / "board/top10.cfg", *other);
  RunResult r = runProgram(setupProgram(), {}, dir / "board", "5");
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
  EXPECT_EQ(readFileBytes(secret), "a\\\r\n\r\n\r\n\r\n");
}

// Runs with a time limit, so that a run that waits for ever fails the test.
RunResult runLimited(const BulletinHost& host, std::vector<std::string> args) {
  args.insert(args.begin(), {"-s", "KILL", "20", bulletinProgram()});
  return runProgram("/usr/bin/timeout", args, host.dir.path);
}

TEST(SharedHost, HostFilesThatAreNotRegularFilesAreRefusedAtOnce) {
  struct Case {
    const char* what;
    const char* file;
    bool fifo;  // else a link to /dev/zero
  } cases[] = {
      {"Users.dat a FIFO", "data/Users.dat", true},
      {"laston.dat a FIFO", "data/laston.dat", true},
      {"history.dat a FIFO", "data/history.dat", true},
      {"Users.dat is /dev/zero", "data/Users.dat", false},
      {"history.dat is /dev/zero", "data/history.dat", false},
  };
  for (const Case& c : cases) {
    for (const auto& args : {std::vector<std::string>{"t.ans", "o.ans"},
                             std::vector<std::string>{"/us", "h.ans", "b.ans", "f.ans", "o.ans"}}) {
      BulletinHost host(standardHost());
      for (const char* t : {"t.ans", "h.ans", "b.ans", "f.ans"}) host.templateFile(t, "x");
      writeFileBytes(host.dir / "out/o.ans", kFormer);
      std::string path = host.dir / c.file;
      unlink(path.c_str());
      if (c.fifo) ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
      else ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
      RunResult r = runLimited(host, args);
      EXPECT_EQ(r.status, 5) << c.what << " " << args[0] << r.out;
      EXPECT_TRUE(isFailureLine(r.out, 5)) << c.what << r.out;
      EXPECT_NE(r.err.find(c.fifo ? "not a regular file" : "a device"), std::string::npos) << c.what << r.err;
      EXPECT_EQ(host.output("o.ans"), kFormer) << c.what;
    }
  }
}

TEST(SharedHost, MenuThatIsAFifoIsRefusedAtOnce) {
  TempDir dir;
  writeFileBytes(dir / "top10.cfg", "a\\\r\n\r\n\r\n\r\n");
  ASSERT_EQ(mkfifo((dir / "install.ans").c_str(), 0666), 0);
  RunResult r = runProgram("/usr/bin/timeout", {"-s", "KILL", "20", setupProgram()}, dir.path, "5");
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_NE(r.out.find("Runtime error 005"), std::string::npos) << r.out;
}

// Starts program in dir and returns once it waits for a FIFO's writer.
pid_t startBlocked(const std::string& dir, const std::vector<std::string>& args) {
  pid_t pid = startProgram(dir, args, false);
  std::string seen = waitUntilSleepingIn(pid, {SYS_poll, SYS_ppoll});
  EXPECT_EQ(seen, "") << args[0] << " never waited for the FIFO's writer";
  return pid;
}

TEST(SharedHost, BreakWhileAnOpenWaitsIsABreak) {
  {
    BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"out\\\\\" templateDir=\"\"\n");
    ASSERT_EQ(mkfifo((host.dir / "t.fifo").c_str(), 0600), 0);
    pid_t pid = startBlocked(host.dir.path, {bulletinProgram(), "t.fifo", "o.ans"});
    kill(pid, SIGINT);
    EXPECT_EQ(waitStatus(pid), 255) << "bulletin, template FIFO";
  }
  {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "top10.cfg").c_str(), 0600), 0);
    pid_t pid = startBlocked(dir.path, {setupProgram()});
    kill(pid, SIGINT);
    EXPECT_EQ(waitStatus(pid), 255) << "setup, top10.cfg FIFO";
  }
}

// A bulletin run held inside its expansion by a template FIFO that has
// been given a part of its bytes; hideProc: in a mount namespace without
// /proc, where its new file is a named one. opened: the run had its new
// file open before the test went on.
struct HeldRun {
  BulletinHost host{standardHost(), "config systemDir=\"\" outputDir=\"out\\\\\" templateDir=\"\"\n"};
  pid_t pid = -1;
  int fifo = -1;
  bool opened = false;
  explicit HeldRun(bool hideProc = false) {
    writeFileBytes(host.dir / "out/o.ans", kFormer);
    mkfifo((host.dir / "t.fifo").c_str(), 0600);
    std::vector<std::string> args{bulletinProgram(), "t.fifo", "o.ans"};
    if (hideProc) {
      args = withoutProc(nullptr, args);
      args.insert(args.begin(), "/usr/bin/unshare");
    }
    pid = startProgram(host.dir.path, args, true);
    fifo = open((host.dir / "t.fifo").c_str(), O_WRONLY);
    std::string part(300000, 'x');
    for (size_t done = 0; done < part.size();) {
      ssize_t n = write(fifo, part.data() + done, part.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    opened = waitForOpenFile(pid, host.dir / "out/", 5000) >= 0;
  }
  ~HeldRun() {
    if (fifo >= 0) close(fifo);
  }
};

void everySignalLeavesNoFileBehind(bool hideProc) {
  // The real-time signals at both ends of their range and between.
  for (int sig : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTERM, SIGHUP, SIGXCPU, SIGRTMIN, SIGRTMIN + 3, SIGRTMAX}) {
    HeldRun run(hideProc);
    EXPECT_TRUE(run.opened) << strsignal(sig) << ": the run never opened its output";
    kill(run.pid, sig);
    EXPECT_EQ(waitStatus(run.pid), 128 + sig) << strsignal(sig);
    EXPECT_EQ(run.host.output("o.ans"), kFormer) << strsignal(sig);
    EXPECT_EQ(listDirectory(run.host.dir / "out"), std::vector<std::string>{"o.ans"}) << strsignal(sig);
  }
}

// A signal in the middle of a preview delivers no part of its unwritten
// block: standard output holds the whole blocks written before it and no
// more (in a signal handler the block may be half updated).
TEST(SharedHost, ASignalDuringAPreviewDeliversNoHalfBlock) {
  BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"out\\\\\" templateDir=\"\"\n");
  ASSERT_EQ(mkfifo((host.dir / "t.fifo").c_str(), 0600), 0);
  Launch l{"/bin/sh", {"-c", "exec \"$0\" --preview t.fifo > preview.txt", bulletinProgram()}, host.dir.path};
  pid_t pid = start(l, true);
  int fifo = open((host.dir / "t.fifo").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  // Two output blocks of text and a part of the next: the run reads its
  // template in 64 KiB blocks, so once it sleeps reading for more it has
  // expanded the first two blocks, written the first, and holds the second
  // whole, unwritten.
  const size_t block = 256 * 1024;
  std::string part(2 * block + 40000, 'x');
  for (size_t done = 0; done < part.size();) {
    ssize_t n = write(fifo, part.data() + done, part.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<size_t>(n);
  }
  ASSERT_EQ(waitUntilSleepingIn(pid, {SYS_read}), "") << "the run never took the whole part";
  kill(pid, SIGTERM);
  EXPECT_EQ(waitStatusWithin(pid, 20000), 128 + SIGTERM);
  close(fifo);
  EXPECT_EQ(readFileBytes(host.dir / "preview.txt").size(), block);
}

TEST(SharedHost, EverySignalThatEndsTheRunLeavesNoFileBehind) { everySignalLeavesNoFileBehind(false); }

// With a named new file, the signal handler itself must remove it.
TEST(SharedHost, EverySignalThatEndsTheRunLeavesNoNamedFileBehind) {
  std::string why;
  if (!hidingProcWorks(&why)) GTEST_SKIP() << why;
  everySignalLeavesNoFileBehind(true);
}

TEST(SharedHost, FileSizeLimitIsADiskFull) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", std::string(200000, 'x'));
  writeFileBytes(host.dir / "out/o.ans", kFormer);
  Launch l{bulletinProgram(), {"t.ans", "o.ans"}, host.dir.path};
  l.fileSizeLimit = 65536;
  EXPECT_EQ(waitStatus(start(l, true)), 101);
  EXPECT_EQ(host.output("o.ans"), kFormer);
  EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{"o.ans"});
}

bool unnamedFilesWork(const std::string& dir) {
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST(SharedHost, KilledAtAnyMomentTheOutputIsOldOrNewAndNothingIsLeft) {
  std::string users = userLine("SYSOP");
  for (int i = 0; i < 3000; ++i) users += userLine("USER" + std::to_string(i), i, 0, 0, "pipeText=\"|07x\"");
  BulletinHost host(users + tenCallers() + historyLine(""));
  host.templateFile("h.ans", "head");
  host.templateFile("b.ans", "\xF1 \xFD " + std::string(200, 'b'));
  host.templateFile("f.ans", "foot");
  const std::vector<std::string> args = {"/us", "h.ans", "b.ans", "f.ans", "o.ans"};
  ASSERT_EQ(host.run(args).status, 0);
  std::string complete = host.output("o.ans");
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    writeFileBytes(host.dir / "out/o.ans", kFormer);
    pid_t pid = startProgram(host.dir.path, {bulletinProgram(), "/us", "h.ans", "b.ans", "f.ans", "o.ans"}, false);
    usleep(std::uniform_int_distribution<useconds_t>(0, 60000)(random));
    kill(pid, SIGKILL);
    waitStatus(pid);
    std::string now = host.output("o.ans");
    EXPECT_TRUE(now == kFormer || now == complete) << "round " << round << ": " << now.size() << " bytes";
    // A killed run can leave a name only in the instant between linking
    // its unnamed file beside the target and the rename (or, where the file
    // system has no unnamed files, its named one): the next run removes it.
    if (unnamedFilesWork(host.dir / "out")) {
      EXPECT_LE(listDirectory(host.dir / "out").size(), 2u) << "round " << round;
    }
    ASSERT_EQ(host.run(args).status, 0);
    EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{"o.ans"}) << "round " << round;
  }
}

TEST(SharedHost, ReplacedFilesKeepTheirGroupForAMemberOfIt) {
  NEED_SECOND_ACCOUNT(other);
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  const unsigned boardGroup = 4242;  // a group the account is a member of, as the board's group
  std::string board = dir / "board";
  mkdir(board.c_str(), 0775);
  ASSERT_EQ(chown(board.c_str(), 0, boardGroup), 0);
  chmod(board.c_str(), 0775);
  writeFileBytes(board + "/top10.cfg", "a\\\r\n\r\n\r\n\r\n");
  writeFileBytes(board + "/install.ans", "MENU");
  for (const char* f : {"/top10.cfg", "/install.ans"}) {
    ASSERT_EQ(chown((board + f).c_str(), 0, boardGroup), 0);
    chmod((board + f).c_str(), 0664);
  }
  Identity member = *other;
  member.groups.push_back(boardGroup);
  RunResult r = runProgramAs(&member, setupProgram(), {}, board, "2NEW\r5");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  struct stat st;
  ASSERT_EQ(stat((board + "/top10.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, boardGroup);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(readFileBytes(board + "/top10.cfg"), "a\\\r\nNEW\r\n\r\n\r\n");
}

TEST(SharedHost, RootKeepsOwnerGroupAndMode) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to give a file to another owner");
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "%N1");
  writeFileBytes(host.dir / "out/o.ans", kFormer);
  ASSERT_EQ(chown((host.dir / "out/o.ans").c_str(), 4343, 4242), 0);
  chmod((host.dir / "out/o.ans").c_str(), 0640);
  ASSERT_EQ(host.run({"t.ans", "o.ans"}).status, 0);
  struct stat st;
  ASSERT_EQ(stat((host.dir / "out/o.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4343u);
  EXPECT_EQ(st.st_gid, 4242u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
