// Files on a shared host: what a replaced output keeps, what the programs
// refuse in sticky directories, the named new files where the system has
// no unnamed ones, the reason line whatever a path holds, and the host
// tools under the programs' rules.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>

#include "tests/support/support.h"

namespace {

TEST(StickyDirectory, AnotherAccountsFileIsNeitherReplacedNorWrittenInPlace) {
  NEED_SECOND_ACCOUNT(other);
  struct Case {
    const char* what;
    bool hardLink;  // the target is a hard link to a third party's ledger
    const char* says;
  } cases[] = {{"a third party's writable ledger, hard-linked as the output", true,
                "it has 2 links, in a directory that another account may write"},
               {"root's writable file", false, "sticky"}};
  for (const Case& c : cases) {
    OwnedBoard h(other, BoardOutput::kFormer);
    chown((h / "out").c_str(), 0, 0);
    chmod((h / "out").c_str(), 01777);
    unlink((h / "out/o.ans").c_str());
    if (c.hardLink) {
      writeFileBytes(h / "ledger", "ledger");
      chmod((h / "ledger").c_str(), 0666);
      chown((h / "ledger").c_str(), kThirdParty, kThirdParty);
      // Root may link what fs.protected_hardlinks=0 lets any account link.
      ASSERT_EQ(link((h / "ledger").c_str(), (h / "out/o.ans").c_str()), 0);
    } else {
      writeFileBytes(h / "out/o.ans", "ledger");
      chmod((h / "out/o.ans").c_str(), 0666);
    }
    RunResult r = h.run({"t.ans", "o.ans"});
    EXPECT_EQ(r.status, 5) << c.what << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << r.err;
    EXPECT_EQ(readFileBytes(h / "out/o.ans"), "ledger") << c.what;
    EXPECT_EQ(listDirectory(h / "out"), std::vector<std::string>{"o.ans"}) << c.what;
  }
}

TEST(StickyDirectory, TheRunnersOwnFileIsReplaced) {
  NEED_SECOND_ACCOUNT(other);
  OwnedBoard h(other, BoardOutput::kFormer);
  chown((h / "out").c_str(), 0, 0);
  chmod((h / "out").c_str(), 01777);
  RunResult r = h.run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(readFileBytes(h / "out/o.ans"), "JANE\x1b[1D%PA");
}

TEST(SpecialOutputs, AFifoOrDeviceOfAnotherAccountIsRefusedAtOnce) {
  FOR_EACH_RUNNER(who) {
    for (bool fifo : {true, false}) {
      OwnedBoard h(who, BoardOutput::kFormer);
      std::string target = h / "out/o.ans";
      unlink(target.c_str());
      if (fifo) ASSERT_EQ(mkfifo(target.c_str(), 0622), 0);
      else ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
      ASSERT_EQ(lchown(target.c_str(), kAttacker, kAttacker), 0);
      std::vector<std::string> args{"-s", "KILL", "20", bulletinProgram(), "t.ans", "o.ans"};
      RunResult r = runProgramAs(who, "/usr/bin/timeout", args, h.host.dir.path);
      EXPECT_EQ(r.status, 5) << nameOf(who) << (fifo ? " FIFO" : " device") << r.out << r.err;
      EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
  }
}

// Sets a POSIX access ACL that lets uid read: the attribute's own format.
bool setReadAcl(const std::string& path, unsigned uid) { return setUserAcl(path, uid, 4); }

std::string attribute(const std::string& path, const char* name) {
  char value[4096];
  ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

// A bulletin is never a program: the set-id bits and the file
// capabilities of the file it replaces stay behind, whoever runs.
TEST(ReplacedOutput, KeepsItsAclAndAttributesButNoProgramRights) {
  // A file capability (version 2: CAP_NET_RAW permitted and effective).
  const unsigned char capability[20] = {1, 0, 0, 2, 0, 0x20, 0, 0};
  FOR_EACH_RUNNER(who) {
    OwnedBoard h(who, BoardOutput::kFormer);
    std::string target = h / "out/o.ans";
    if (setxattr(target.c_str(), "user.note", "kept", 4, 0) != 0 || !setReadAcl(target, kThirdParty))
      GTEST_SKIP() << "the file system takes no user attributes or ACLs here";
    ASSERT_EQ(chmod(target.c_str(), 06754), 0);
    ASSERT_EQ(setxattr(target.c_str(), "security.capability", capability, sizeof capability, 0), 0);
    std::string acl = attribute(target, "system.posix_acl_access");
    RunResult r = h.run({"t.ans", "o.ans"});
    ASSERT_EQ(r.status, 0) << nameOf(who) << r.err;
    EXPECT_EQ(readFileBytes(target), "JANE\x1b[1D%PA");
    EXPECT_EQ(attribute(target, "user.note"), "kept") << nameOf(who);
    EXPECT_EQ(attribute(target, "system.posix_acl_access"), acl) << nameOf(who);
    EXPECT_EQ(getxattr(target.c_str(), "security.capability", nullptr, 0), -1) << nameOf(who);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0754u) << nameOf(who);
    EXPECT_EQ(st.st_uid, h.uid());
    // Written in place (the account may not add to its folder): the file
    // loses its capability just the same.
    if (!who) continue;
    ASSERT_EQ(setxattr(target.c_str(), "security.capability", capability, sizeof capability, 0), 0);
    ASSERT_EQ(chmod((h / "out").c_str(), 0555), 0);
    r = h.run({"t.ans", "o.ans"});
    chmod((h / "out").c_str(), 0755);
    EXPECT_EQ(r.status, 0) << nameOf(who) << r.err;
    EXPECT_EQ(getxattr(target.c_str(), "security.capability", nullptr, 0), -1) << nameOf(who);
  }
}

pid_t startWithoutProc(const Identity* who, const std::string& dir, const std::vector<std::string>& command) {
  Launch l{command.at(0), {command.begin() + 1, command.end()}, dir};
  l.user = who;
  l.withoutProc = true;
  return start(l, true);
}

// A run whose named new file has begun (its template, a FIFO, has come in
// part), and what comes while it waits.
struct HeldRun {
  pid_t pid;
  int feed;
  HeldRun(const OwnedBoard& h, const std::string& fifo) {
    pid = startWithoutProc(h.who, h.host.dir.path, {bulletinProgram(), "t.fifo", "o.ans"});
    feed = open(fifo.c_str(), O_WRONLY);
    std::string part(300000, 'x');
    for (size_t done = 0; done < part.size();) {
      ssize_t n = write(feed, part.data() + done, part.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  int wait() const { return waitStatus(pid); }
};

std::vector<std::string> strays(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : listDirectory(dir))
    if (name != "o.ans") found.push_back(name);
  return found;
}

TEST(NamedNewFiles, WhatAKilledRunLeavesTheNextRunRemoves) {
  std::string why;
  if (!hidingProcWorks(&why)) GTEST_SKIP() << why;
  FOR_EACH_RUNNER(who) {
    OwnedBoard h(who, BoardOutput::kFormer);
    std::string fifo = h / "tpl/t.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    if (who) chownTree(h.host.dir.path, who->uid, who->gid);
    // Each run is killed while it writes: its template has come in part.
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
      HeldRun run(h, fifo);
      EXPECT_GE(waitForOpenFile(run.pid, h / "out/.o.ans.", 5000), 0) << "round " << round;
      kill(run.pid, SIGKILL);
      run.wait();
      close(run.feed);
    }
    // Each run removed what the run before it left: one stray is there.
    ASSERT_EQ(strays(h / "out").size(), 1u) << nameOf(who);
    // A stray whose writer is alive (it holds the lock), and one of
    // another account's, stay.
    std::string alive = h / "out/.o.ans.a0a0a0";
    int aliveFd = open(alive.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(aliveFd, 0);
    ASSERT_EQ(fchown(aliveFd, h.uid(), h.gid()), 0);
    ASSERT_EQ(flock(aliveFd, LOCK_EX), 0);
    std::string foreign = h / "out/.o.ans.b0b0b0";
    writeFileBytes(foreign, "theirs");
    chown(foreign.c_str(), kThirdParty, kThirdParty);
    // The runner's own files that only look like strays: a name is a stray's
    // only with six hexadecimal digits after the target's name.
    for (const char* lookalike : {".o.ans.z0a0a0", ".o.ans.a0a0a", ".o.ans.a0a0a0x"}) {
      std::string path = h / "out/" + lookalike;
      writeFileBytes(path, "mine");
      ASSERT_EQ(chown(path.c_str(), h.uid(), h.gid()), 0);
    }
    pid_t pid = startWithoutProc(who, h.host.dir.path, {bulletinProgram(), "t.ans", "o.ans"});
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << nameOf(who);
    EXPECT_EQ(strays(h / "out"), (std::vector<std::string>{".o.ans.a0a0a", ".o.ans.a0a0a0", ".o.ans.a0a0a0x",
                                                           ".o.ans.b0b0b0", ".o.ans.z0a0a0"}))
        << nameOf(who);
    EXPECT_EQ(readFileBytes(h / "out/o.ans"), "JANE\x1b[1D%PA") << nameOf(who);
    close(aliveFd);
  }
}

// Where both tests below start: the runner's host with a FIFO template,
// and a run held on it whose named new file is open beside o.ans.
#define START_A_HELD_RUN(h, who, a)                                          \
  OwnedBoard h(who, BoardOutput::kFormer);                                                          \
  ASSERT_EQ(mkfifo((h / "tpl/t.fifo").c_str(), 0600), 0);                    \
  if (who) chownTree(h.host.dir.path, who->uid, who->gid);                   \
  HeldRun a(h, h / "tpl/t.fifo");                                            \
  ASSERT_GE(waitForOpenFile(a.pid, h / "out/.o.ans.", 5000), 0) << nameOf(who)

TEST(NamedNewFiles, ALiveRunKeepsItsFileWhileAnotherWritesTheSameOutput) {
  std::string why;
  if (!hidingProcWorks(&why)) GTEST_SKIP() << why;
  FOR_EACH_RUNNER(who) {
    START_A_HELD_RUN(h, who, a);
    std::vector<std::string> held = strays(h / "out");
    ASSERT_EQ(held.size(), 1u) << nameOf(who);
    // B replaces the same output meanwhile; A's file is locked, so B leaves it.
    pid_t b = startWithoutProc(who, h.host.dir.path, {bulletinProgram(), "t.ans", "o.ans"});
    int status = 0;
    waitpid(b, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << nameOf(who);
    EXPECT_EQ(strays(h / "out"), held) << nameOf(who);
    EXPECT_EQ(readFileBytes(h / "out/o.ans"), "JANE\x1b[1D%PA") << nameOf(who);
    ASSERT_EQ(write(a.feed, "end", 3), 3);
    close(a.feed);
    EXPECT_EQ(a.wait(), 0) << nameOf(who);
    EXPECT_EQ(readFileBytes(h / "out/o.ans"), std::string(300000, 'x') + "end%PA") << nameOf(who);
    EXPECT_EQ(strays(h / "out"), std::vector<std::string>{}) << nameOf(who);
  }
}

TEST(NamedNewFiles, ABreakLeavesNoFileBesideTheTarget) {
  std::string why;
  if (!hidingProcWorks(&why)) GTEST_SKIP() << why;
  FOR_EACH_RUNNER(who) {
    START_A_HELD_RUN(h, who, a);
    kill(a.pid, SIGINT);
    EXPECT_EQ(a.wait(), 255) << nameOf(who);
    close(a.feed);
    EXPECT_EQ(strays(h / "out"), std::vector<std::string>{}) << nameOf(who);
    EXPECT_EQ(readFileBytes(h / "out/o.ans"), kFormer) << nameOf(who);
  }
}

// The reason line: one line, whatever the path holds, and never cut.
TEST(ReasonLine, IsOneLineThatShowsEveryByteOfThePath) {
  struct Case {
    const char* what;
    std::string systemDir;  // the host files are looked for under it, and missing
    std::string shown;      // what the line must hold for it
  } cases[] = {
      {"a terminal's title sequence and a line feed", "\x1b]2;x\a\nevil\\", "$'\\033]2;x\\a\\nevil/data/Users.dat'"},
      {"a C1 control and a stray byte", "a\xc2\x9b\xff\\", "$'a\\302\\233\\377/data/Users.dat'"},
      {"a quote and a backslash beside a control", "it's\x01\\", "$'it\\'s\\001/data/Users.dat'"},
      {"Cyrillic", "\xd1\x81\\", "\xd1\x81/data/Users.dat ("},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost(), "config systemDir=" + quoted(c.systemDir) + " outputDir=\"out\\\\\"\n");
    host.templateFile("t.ans", "x");
    RunResult r = host.run({"t.ans", "o.ans"});
    EXPECT_EQ(r.status, 3) << c.what;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.what << ": " << r.err;
    for (char b : r.err.substr(0, r.err.size() - 1))
      EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20 && b != 0x7f) << c.what << ": " << r.err;
  }
  // A top10.cfg with LF line ends: its first value holds every line.
  BulletinHost host(standardHost());
  writeFileBytes(host.dir / "top10.cfg", "sys\\\nx\nout\\\ntpl\\\n");
  RunResult r = host.run({"t.ans", "o.ans"});
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("$'sys/\\nx\\nout/\\ntpl/\\ndata/"), std::string::npos) << r.err;
}

// Every place that echoes a value from its input, for each kind of byte
// that could drive the terminal that reads the message: the value is
// shown in the $'...' form, and no such byte reaches standard error or
// the check's report raw.
bool showsOnlyPrintableText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\r') || b == 0x7f || b >= 0x80) return false;  // quoted: ASCII
  }
  return true;
}

TEST(ReasonLine, EveryProgramQuotesWhatItEchoes) {
  struct Byte {
    const char* what;
    std::string bytes;
    std::string shown;  // inside the quotes
  } kinds[] = {
      {"control bytes", "\x1b]0;owned\a\x1b[2J", "\\033]0;owned\\a\\033[2J"},
      {"DEL", "\x7f", "\\177"},
      {"a C1 byte", "\xc2\x9b", "\\302\\233"},
      {"a high byte", "\xff", "\\377"},
  };
  for (const Byte& k : kinds) {
    TempDir dir;
    const std::string name = "n" + k.bytes;
    writeFileBytes(dir / "host.txt", "user name" + k.bytes + "=1\n");
    // A board whose template directory holds the byte.
    BulletinHost host(standardHost(), "config systemDir=\"\" extraValue=\"x\" outputDir=\"out\\\\\" templateDir=" +
                                          quoted("t" + k.bytes + "\\") + "\n");
    struct Place {
      const char* what;
      std::string program;
      std::vector<std::string> args;
      std::string cwd;
      bool report;  // the echo is in the check's report on standard output
    } places[] = {
        {"mkhost, a field name", toolProgram("mkhost"), {"--partial", dir / "host.txt", dir.path}, dir.path, false},
        {"mkhost, a path", toolProgram("mkhost"), {dir / name, dir.path}, dir.path, false},
        {"dumphost, a directory", toolProgram("dumphost"), {dir / name}, dir.path, false},
        {"render, an option", renderProgram(), {"--x" + k.bytes, "f"}, dir.path, false},
        {"render, an option's value", renderProgram(), {"-o" + k.bytes, "f"}, dir.path, false},
        {"render, its input", renderProgram(), {name}, dir.path, false},
        {"bulletin, a template's name", bulletinProgram(), {name, "o.ans"}, host.dir.path, false},
        {"bulletin --check, a template's name", bulletinProgram(), {"--check", name, "o.ans"}, host.dir.path, true},
    };
    for (const Place& p : places) {
      std::string at = std::string(k.what) + ", " + p.what;
      RunResult r = runProgram(p.program, p.args, p.cwd);
      EXPECT_NE(r.status, 0) << at;
      const std::string& said = p.report ? r.out : r.err;
      EXPECT_NE(said.find("$'"), std::string::npos) << at << ": " << said;
      EXPECT_NE(said.find(k.shown), std::string::npos) << at << ": " << said;
      EXPECT_TRUE(showsOnlyPrintableText(r.err)) << at << ": " << r.err;
      EXPECT_TRUE(showsOnlyPrintableText(r.out)) << at << ": " << r.out;
    }
  }
}

TEST(ReasonLine, IsNotCutForALongPath) {
  BulletinHost host(standardHost());
  std::string deep = host.dir.path;
  for (int i = 0; i < 12; ++i) {
    deep += "/" + std::string(40, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  writeFileBytes(deep + "/top10.cfg", "\r\n\r\n\r\n\r\n");
  RunResult r = runProgram(bulletinProgram(), {"t.ans", "o.ans"}, deep);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "bulletin: cannot open data/Users.dat (" + deep + "/data/Users.dat): No such file or directory; " +
                       "line 1 of top10.cfg names the system folder (''): fix it with bulletin-setup, key 1\n");
}

TEST(ReasonLine, ASwapDuringTheWalkIsAccessDeniedNamingTheEntry) {
  BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"out\\\\sub\\\\\" templateDir=\"tpl\\\\\"\n");
  host.templateFile("t.ans", "%N1");
  mkdir((host.dir / "out/sub").c_str(), 0777);
  mkdir((host.dir / "elsewhere").c_str(), 0777);
  ASSERT_EQ(symlink((host.dir / "elsewhere").c_str(), (host.dir / "out/alt").c_str()), 0);
  // Swaps the directory and the link for as long as the test runs, and
  // is ended on every way out of it.
  struct Swapper {
    pid_t pid;
    ~Swapper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } swapper{fork()};
  if (swapper.pid == 0) {
    std::string a = host.dir / "out/sub", b = host.dir / "out/alt";
    for (;;) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  }
  int denied = 0;
  for (int run = 0; run < 300; ++run) {
    RunResult r = host.run({"t.ans", "o.ans"});
    ASSERT_TRUE(r.status == 0 || r.status == 5) << "run " << run << ": " << r.status << " " << r.err;
    if (r.status == 5) {
      ++denied;
      // A swap is walked again; only a name that every try finds changed
      // is refused.
      EXPECT_NE(r.err.find("kept changing"), std::string::npos) << r.err;
    }
  }
  std::printf("%d of 300 runs met a swap\n", denied);
}

// The host tools.
std::string precious(const std::string& dir) { return dir + "/precious.txt"; }

TEST(HostTools, MkhostDoesNotWriteThroughAnotherAccountsLink) {
  FOR_EACH_RUNNER(who) {
    TempDir dir;
    chmod(dir.path.c_str(), 0755);
    writeFileBytes(dir / "host.txt", standardHost());
    writeFileBytes(precious(dir.path), "precious");
    chmod(precious(dir.path).c_str(), 0600);
    mkdir((dir / "h").c_str(), 0755);
    mkdir((dir / "h/data").c_str(), 0777);
    if (who) chownTree(dir.path, who->uid, who->gid);
    chown((dir / "h/data").c_str(), kAttacker, kAttacker);
    ASSERT_EQ(symlink(precious(dir.path).c_str(), (dir / "h/data/Users.dat").c_str()), 0);
    lchown((dir / "h/data/Users.dat").c_str(), kAttacker, kAttacker);
    // A link in a board is refused even where the board is to be written over.
    RunResult r = runProgramAs(who, toolProgram("mkhost"), {"--replace", "host.txt", "h"}, dir.path);
    EXPECT_EQ(r.status, 1) << nameOf(who) << r.err;
    EXPECT_NE(r.err.find("refusing to follow the symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(readFileBytes(precious(dir.path)), "precious") << nameOf(who);
  }
}

TEST(HostTools, MkhostReportsAFullDisk) {
  TempDir dir;
  // The limit met at the close, and (300 users: more than a block of the
  // output) by a block written while the lines still come.
  struct Case {
    const char* what;
    int users;
    long limit;
  } cases[] = {{"at the close", 3, 4096}, {"a block before the last line", 300, 100000}};
  for (const Case& c : cases) {
    std::string users;
    for (int i = 0; i < c.users; ++i) users += userLine("U" + std::to_string(i));
    writeFileBytes(dir / "host.txt", users + tenCallers() + historyLine(""));
    std::string made = "h" + std::to_string(c.users);
    Launch l{toolProgram("mkhost"), {"host.txt", made}, dir.path};
    l.fileSizeLimit = c.limit;
    RunResult r = run(l);
    EXPECT_EQ(r.status, 1) << c.what << r.err;
    EXPECT_EQ(r.err.rfind("mkhost: ", 0), 0u) << c.what << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << c.what << r.err;
    EXPECT_FALSE(fileExists(dir / (made + "/data/Users.dat"))) << c.what << ": a short file was left";
  }
  // The dump of a host into a file past the limit: its reason, not a signal.
  writeFileBytes(dir / "host.txt", userLine("U0") + tenCallers() + historyLine(""));
  ASSERT_EQ(runProgram(toolProgram("mkhost"), {"host.txt", "h"}, dir.path).status, 0);
  Launch dump{"/bin/sh", {"-c", "exec \"$0\" h > dump.txt", toolProgram("dumphost")}, dir.path};
  dump.fileSizeLimit = 200;
  RunResult d = run(dump);
  EXPECT_EQ(d.status, 1) << d.err;
  EXPECT_EQ(d.err, "dumphost: cannot write standard output: File too large\n");
}

// mkhost writes each record as its line comes, into new files that the
// stop knows: stopped midway, with /proc or without it (where the new files
// have names), it leaves no file behind and no old file changed; a failed
// line leaves every old file.
TEST(HostTools, MkhostStoppedMidwayLeavesNoNewFile) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to hide /proc in a mount namespace");
  for (bool hideProc : {false, true}) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      std::string at = std::string(hideProc ? "without /proc, " : "") + strsignal(sig);
      TempDir dir;
      std::string fifo = dir / "desc";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      Launch l{toolProgram("mkhost"), {"desc", "h"}, dir.path};
      l.withoutProc = hideProc;
      pid_t pid = start(l, true);
      int w = open(fifo.c_str(), O_WRONLY);
      ASSERT_GE(w, 0) << at;
      std::string part = userLine("SYSOP") + userLine("ANN");
      ASSERT_EQ(write(w, part.data(), part.size()), static_cast<ssize_t>(part.size())) << at;
      EXPECT_GE(waitForOpenFile(pid, dir / "h/data/", 10000), 0) << at << ": no new file was begun";
      kill(pid, sig);
      // A break (SIGINT) ends with 255, as in the programs.
      EXPECT_EQ(waitStatus(pid), sig == SIGINT ? 255 : 128 + sig) << at;
      close(w);
      EXPECT_EQ(listDirectory(dir / "h/data"), std::vector<std::string>{}) << at;
    }
  }
  for (bool hideProc : {false, true}) {
    std::string at = hideProc ? "without /proc" : "with /proc";
    TempDir dir;
    writeFileBytes(dir / "good.txt", standardHost());
    ASSERT_EQ(runProgram(toolProgram("mkhost"), {"good.txt", "h"}, dir.path).status, 0) << at;
    std::string users = readFileBytes(dir / "h/data/Users.dat");
    struct Bad {
      std::string description;
      const char* says;
    } bads[] = {
        {userLine("OTHER") + tenCallers() + historyLine("") + "user nmae=\"x\"\n", "line 13: unknown field"},
        {userLine("OTHER") + callerLine("a") + historyLine(""), "the host has 1 callers, and bulletin reads ten"},
    };
    for (const Bad& bad : bads) {
      writeFileBytes(dir / "bad.txt", bad.description);
      Launch l{toolProgram("mkhost"), {"--replace", "bad.txt", "h"}, dir.path};
      l.withoutProc = hideProc;
      RunResult r = run(l);
      EXPECT_EQ(r.status, 1) << at << r.err;
      EXPECT_NE(r.err.find(bad.says), std::string::npos) << at << r.err;
      EXPECT_EQ(readFileBytes(dir / "h/data/Users.dat"), users) << at;
      EXPECT_EQ(listDirectory(dir / "h/data"), (std::vector<std::string>{"Users.dat", "history.dat", "laston.dat"}))
          << at << ": " << bad.says;
    }
  }
}

TEST(HostTools, DumphostNeitherWaitsNorReadsWithoutBound) {
  struct Case {
    const char* what;
    const char* file;
    bool fifo;  // else a link to /dev/zero
  } cases[] = {{"top10.cfg a FIFO", "top10.cfg", true},
               {"Users.dat a FIFO", "data/Users.dat", true},
               {"Users.dat a link to /dev/zero", "data/Users.dat", false}};
  for (const Case& c : cases) {
    TempDir dir;
    makeHost(dir / "h", standardHost());
    writeFileBytes(dir / "h/top10.cfg", "a\\\r\n\r\n\r\n\r\n");
    std::string path = dir / ("h/" + std::string(c.file));
    unlink(path.c_str());
    if (c.fifo) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    RunResult r = runProgram("/usr/bin/timeout", {"-s", "KILL", "20", toolProgram("dumphost"), "h"}, dir.path);
    EXPECT_EQ(r.status, 1) << c.what << r.err;
    EXPECT_NE(r.err.find(c.fifo ? "not a regular file" : "a device"), std::string::npos) << c.what << r.err;
  }
}

}  // namespace
