// Root trusts "top10.cfg" only as far as the directories through which it
// is reached; no open of an input waits on a name; no device but /dev/null
// and no descriptor but the standard streams is taken by name; the host
// tools as root act as the owner of their directory; and a signal that the
// caller ignored stays ignored. Each test creates the accounts it needs
// when it runs as root, and removes them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "tests/support/support.h"

namespace {

struct stat statOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// Who owns what in a case: root, the second account, the third, or an id
// without an entry in the account database.
enum class Who { kRoot, kSecond, kThird, kNoEntry, kEmptyGroup };
constexpr unsigned kNoAccount = 4343;

struct Accounts {
  const Identity* second;
  const Identity* third;
  unsigned emptyGid = kNoAccount;  // a group of no account's, with no member
  unsigned uid(Who w) const {
    return w == Who::kRoot ? 0 : w == Who::kSecond ? second->uid : w == Who::kThird ? third->uid : kNoAccount;
  }
  unsigned gid(Who w) const {
    if (w == Who::kEmptyGroup) return emptyGid;
    return w == Who::kRoot ? 0 : w == Who::kSecond ? second->gid : w == Who::kThird ? third->gid : kNoAccount;
  }
};

// A group made for one test, with no member and no account's as its
// primary group; removed when the test ends.
struct EmptyGroup {
  std::string name = "bbs-test-g" + std::to_string(getpid());
  unsigned gid = kNoAccount;
  EmptyGroup() {
    if (runProgram("/usr/sbin/groupadd", {name}, "/").status == 0)
      if (const group* g = getgrnam(name.c_str())) gid = g->gr_gid;
  }
  ~EmptyGroup() {
    if (gid != kNoAccount) runProgram("/usr/sbin/groupdel", {name}, "/");
  }
};

#define NEED_TWO_ACCOUNTS(var)                                       \
  std::string why_;                                                  \
  Accounts var{otherAccount(&why_), nullptr};                        \
  if (var.second) var.third = thirdAccount(&why_);                   \
  if (!var.second || !var.third) SKIP_OR_FAIL("accounts: " + why_)

TEST(FolderTrust, RootTrustsTopTenConfigOnlyAsFarAsTheDirectoryThatHoldsIt) {
  NEED_TWO_ACCOUNTS(a);
  EmptyGroup empty;
  ASSERT_NE(empty.gid, kNoAccount) << "groupadd " << empty.name;
  a.emptyGid = empty.gid;
  struct Case {
    const char* what;
    Who folder;      // the board's owner, and so its directory's
    unsigned mode;   // the directory's mode
    Who file;        // top10.cfg's owner
    Who group;       // the directory's group
    int status;
    Who runsAs;      // the owner of what a run writes
    const char* lets = "";  // whom a refusal says may replace the file
    // The directory's group for the case: "third" or "root" listed in it, or
    // "third's primary": the third account's primary group.
    const char* member = nullptr;
    const char* shadow = nullptr;  // the group's password field in /etc/gshadow for the case
    const char* mend = nullptr;    // the refusal's next step, word for word (DIR, SECOND, THIRD: as named)
  } cases[] = {
      {"the account's own file in its own 0755 directory", Who::kSecond, 0755, Who::kSecond, Who::kSecond, 0,
       Who::kSecond},
      {"the account's own file, its private group may write", Who::kSecond, 0775, Who::kSecond, Who::kSecond, 0,
       Who::kSecond},
      {"the account's own file, another account's group may write", Who::kSecond, 0775, Who::kSecond, Who::kThird, 5,
       Who::kRoot, "lets the other members of group bbs-test-", nullptr, nullptr, "chmod g-w DIR"},
      {"the account's own file, its private group lists another account", Who::kSecond, 0775, Who::kSecond,
       Who::kSecond, 5, Who::kRoot, "lets the other members of group bbs-test-", "third", nullptr, "chmod g-w DIR"},
      {"the account's own file, its primary group is another account's too", Who::kSecond, 0775, Who::kSecond,
       Who::kSecond, 5, Who::kRoot, "lets the other members of group bbs-test-", "third's primary", nullptr,
       "chmod g-w DIR"},
      {"the account's own file, its private group lists root", Who::kSecond, 0775, Who::kSecond, Who::kSecond, 0,
       Who::kSecond, "", "root"},
      {"the account's own file, a group of no account's with no member may write", Who::kSecond, 0775, Who::kSecond,
       Who::kEmptyGroup, 5, Who::kRoot, "lets the other members of group bbs-test-g", nullptr, nullptr, "chmod g-w DIR"},
      {"the account's own file, its private group has a password", Who::kSecond, 0775, Who::kSecond, Who::kSecond, 5,
       Who::kRoot, "lets the other members of group bbs-test-", nullptr, "$6$planted$0123456789abcdef", "chmod g-w DIR"},
      {"the account's own file, its private group's password is locked", Who::kSecond, 0775, Who::kSecond,
       Who::kSecond, 0, Who::kSecond, "", nullptr, "!"},
      {"the account's own file, its private group's password field is empty", Who::kSecond, 0775, Who::kSecond,
       Who::kSecond, 0, Who::kSecond, "", nullptr, ""},
      {"the account's own file, everyone may write", Who::kSecond, 0777, Who::kSecond, Who::kSecond, 5, Who::kRoot,
       "mode 0777) lets every account replace it", nullptr, nullptr, "chmod o-w DIR (or chmod +t)"},
      {"the account's own file, everyone may write a sticky directory", Who::kSecond, 01777, Who::kSecond,
       Who::kSecond, 0, Who::kSecond},
      {"root's own file in the account's 0755 directory", Who::kSecond, 0755, Who::kRoot, Who::kSecond, 5, Who::kRoot,
       "", nullptr, nullptr,
       "rm DIR/top10.cfg (it is root (uid 0)'s, in the directory of SECOND), and let SECOND write its own"},
      {"the second account's file in a board of the third", Who::kThird, 0755, Who::kSecond, Who::kThird, 5,
       Who::kRoot, "/top10.cfg (it is bbs-test-", nullptr, nullptr,
       "rm DIR/top10.cfg (it is SECOND's, in the directory of THIRD), and let THIRD write its own"},
      {"root's own file in root's 0755 directory", Who::kRoot, 0755, Who::kRoot, Who::kRoot, 0, Who::kRoot},
      {"root's own file in root's directory that everyone may write", Who::kRoot, 0777, Who::kRoot, Who::kRoot, 5,
       Who::kRoot, "lets every account replace it", nullptr, nullptr, "chmod o-w DIR"},
      {"root's own file, a group without an entry may write root's directory", Who::kRoot, 0770, Who::kRoot,
       Who::kNoEntry, 5, Who::kRoot, "lets the other members of group gid 4343 (or an account its ACL names)", nullptr,
       nullptr, "chmod g-w DIR"},
      {"root's own file in root's sticky directory", Who::kRoot, 01777, Who::kRoot, Who::kRoot, 5, Who::kRoot,
       "lets every account move in a file of root's under that name to replace it", nullptr, nullptr, "chmod o-w DIR"},
      {"root's own file, root's group may write root's directory", Who::kRoot, 0775, Who::kRoot, Who::kRoot, 0,
       Who::kRoot},
      {"root's own file, the account's group may write root's directory", Who::kRoot, 0775, Who::kRoot, Who::kSecond,
       5, Who::kRoot, "mode 0775) lets the other members of group bbs-test-", nullptr, nullptr, "chmod g-w DIR"},
  };
  for (const Case& c : cases) {
    OwnedBoard b(a.uid(c.folder), a.gid(c.folder), BoardOutput::kNone);
    ASSERT_EQ(chown((b / "top10.cfg").c_str(), a.uid(c.file), a.gid(c.file)), 0);
    ASSERT_EQ(chown(b.host.dir.path.c_str(), a.uid(c.folder), a.gid(c.group)), 0);
    ASSERT_EQ(chmod(b.host.dir.path.c_str(), c.mode), 0);
    // What a case changed in the account database, put back when it ends.
    struct Undo {
      std::vector<std::string> command;  // the program, then its words
      ~Undo() {
        if (!command.empty()) runProgram(command[0], {command.begin() + 1, command.end()}, "/");
      }
    } unlist, unprimary, unshadow;
    // A member listed in the group, or the group made another's primary,
    // for this case alone.
    if (c.member) {
      const group* g = getgrgid(a.gid(c.group));
      ASSERT_NE(g, nullptr) << c.what;
      std::string groupName = g->gr_name, third = accountName(*a.third);
      if (std::string(c.member) == "third's primary") {
        ASSERT_EQ(runProgram("/usr/sbin/usermod", {"-g", groupName, third}, "/").status, 0) << c.what;
        unprimary.command = {"/usr/sbin/usermod", "-g", std::to_string(a.third->gid), third};
      } else {
        std::string memberName = std::string(c.member) == "root" ? "root" : third;
        ASSERT_EQ(runProgram("/usr/bin/gpasswd", {"-a", memberName, groupName}, "/").status, 0) << c.what;
        unlist.command = {"/usr/bin/gpasswd", "-d", memberName, groupName};
      }
    }
    // A password for the case alone, the group's own field put back after.
    if (c.shadow) {
      const group* g = getgrgid(a.gid(c.group));
      ASSERT_NE(g, nullptr) << c.what;
      std::string shadowFile = readFileBytes("/etc/gshadow");
      std::string head = std::string("\n") + g->gr_name + ":";
      size_t at = ("\n" + shadowFile).find(head);
      ASSERT_NE(at, std::string::npos) << c.what << ": no line in /etc/gshadow";
      size_t from = at + head.size() - 1;
      unshadow.command = {"/usr/sbin/groupmod", "-p", shadowFile.substr(from, shadowFile.find(':', from) - from),
                          g->gr_name};
      ASSERT_EQ(runProgram("/usr/sbin/groupmod", {"-p", c.shadow, g->gr_name}, "/").status, 0) << c.what;
    }
    RunResult r = b.run({"t.ans", "new.ans"});
    EXPECT_EQ(r.status, c.status) << c.what << r.out << r.err;
    if (c.status == 0) {
      EXPECT_EQ(statOf(b / "out/new.ans").st_uid, a.uid(c.runsAs)) << c.what;
    } else {
      EXPECT_TRUE(isFailureLine(r.out, 5)) << c.what << r.out;
      EXPECT_NE(r.err.find("the directory " + b.host.dir.path + " that holds it"), std::string::npos) << c.what << r.err;
      EXPECT_NE(r.err.find(c.lets), std::string::npos) << c.what << r.err;
      if (c.mend) {
        auto named = [](const Identity& who) { return accountName(who) + " (uid " + std::to_string(who.uid) + ")"; };
        std::string mend = c.mend;
        for (auto [word, value] : {std::pair<std::string, std::string>{"DIR", b.host.dir.path},
                                   {"SECOND", named(*a.second)}, {"THIRD", named(*a.third)}})
          for (size_t at = mend.find(word); at != std::string::npos; at = mend.find(word, at + value.size()))
            mend.replace(at, word.size(), value);
        EXPECT_NE(r.err.find(": run " + mend + ", or keep top10.cfg in a directory that no other account may write\n"),
                  std::string::npos)
            << c.what << r.err;
      } else {
        ADD_FAILURE() << c.what << ": a refusal with no next step in the table";
      }
      EXPECT_FALSE(fileExists(b / "out/new.ans")) << c.what;
    }
    // --check says the same, and so do the other programs that read it.
    RunResult check = b.run({"--check"});
    EXPECT_EQ(check.status, c.status ? 1 : 0) << c.what << check.out;
    if (c.status) {
      EXPECT_NE(check.out.find("that holds it"), std::string::npos) << c.what << check.out;
      RunResult setup = b.runAs(setupProgram(), {}, "5");
      EXPECT_EQ(setup.status, 5) << c.what << setup.out << setup.err;
      RunResult preview = b.run({"--preview", "t.ans"});
      EXPECT_EQ(preview.status, 5) << c.what << preview.err;
    }
  }
}

TEST(FolderTrust, TheFolderOfTheFileALinkLeadsToIsJudgedToo) {
  NEED_TWO_ACCOUNTS(a);
  struct Case {
    const char* what;
    Who file;  // the owner of the file the link leads to, in the account's 0755 directory
    int status;
  } cases[] = {
      {"root's file in the account's directory", Who::kRoot, 5},
      {"the account's own file there", Who::kSecond, 0},
  };
  for (const Case& c : cases) {
    OwnedBoard b(0, 0, BoardOutput::kNone);
    std::string elsewhere = b / "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(rename((b / "top10.cfg").c_str(), (elsewhere + "/top10.cfg").c_str()), 0);
    ASSERT_EQ(chown((elsewhere + "/top10.cfg").c_str(), a.uid(c.file), a.gid(c.file)), 0);
    ASSERT_EQ(chown(elsewhere.c_str(), a.second->uid, a.second->gid), 0);
    // The board's own link, root's, in root's directory.
    ASSERT_EQ(symlink("elsewhere/top10.cfg", (b / "top10.cfg").c_str()), 0);
    // The host's paths are relative: the account's run reads and writes the board's.
    chownTree(b / "out", a.second->uid, a.second->gid);
    chownTree(b / "data", a.second->uid, a.second->gid);
    RunResult r = b.run({"t.ans", "new.ans"});
    EXPECT_EQ(r.status, c.status) << c.what << r.out << r.err;
    if (c.status) {
      EXPECT_NE(r.err.find("the directory " + elsewhere + " that holds it"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(statOf(b / "out/new.ans").st_uid, a.second->uid) << c.what;
    }
  }
}

TEST(FolderTrust, HostToolsAsRootActAsTheOwnerOfTheirDirectory) {
  NEED_SECOND_ACCOUNT(board);
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  // The description lies where only root may read it: it is read first.
  std::string description = dir / "private/host.txt";
  mkdir((dir / "private").c_str(), 0700);
  writeFileBytes(description, standardHost() + "config systemDir=\"\" extraValue=\"\" outputDir=\"out\\\\\" "
                                               "templateDir=\"tpl\\\\\"\n");
  // An existing directory of the account's: every file is the account's.
  std::string accounts = dir / "accounts";
  mkdir(accounts.c_str(), 0755);
  chown(accounts.c_str(), board->uid, board->gid);
  RunResult r = runProgram(toolProgram("mkhost"), {description, accounts}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* made : {"top10.cfg", "data", "data/Users.dat", "data/laston.dat", "data/history.dat"})
    EXPECT_EQ(statOf(accounts + "/" + made).st_uid, board->uid) << made;
  // A folder missing in the account's is made as the account, and written
  // as the account.
  r = runProgram(toolProgram("mkhost"), {description, accounts + "/inner"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* made : {"", "/top10.cfg", "/data/Users.dat"})
    EXPECT_EQ(statOf(accounts + "/inner" + made).st_uid, board->uid) << made;
  // A folder that is not there is no board, for root as for anyone.
  r = runProgram(toolProgram("dumphost"), {dir / "missing/below"}, dir.path);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(": " + (dir / "missing/below") + ": no such directory\n"), std::string::npos) << r.err;
  // dumphost reads it as the account: a host file that only root may read fails.
  r = runProgram(toolProgram("dumphost"), {accounts}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  chown((accounts + "/data/Users.dat").c_str(), 0, 0);
  chmod((accounts + "/data/Users.dat").c_str(), 0600);
  r = runProgram(toolProgram("dumphost"), {accounts}, dir.path);
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  // A directory of root's that another account may write: refused.
  std::string shared = dir / "shared";
  mkdir(shared.c_str(), 0777);
  chmod(shared.c_str(), 0777);
  r = runProgram(toolProgram("mkhost"), {description, shared}, dir.path);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("another account may write it (mode 0777)"), std::string::npos) << r.err;
  EXPECT_EQ(listDirectory(shared), std::vector<std::string>{});
  r = runProgram(toolProgram("dumphost"), {shared}, dir.path);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("another account may write it (mode 0777)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // One that a system group may write, whose one member is a system
  // account (daemon's own group): that account is another than root.
  if (group* daemons = getgrnam("daemon")) {
    std::string grouped = dir / "grouped";
    mkdir(grouped.c_str(), 0775);
    chmod(grouped.c_str(), 0775);
    ASSERT_EQ(chown(grouped.c_str(), 0, daemons->gr_gid), 0);
    r = runProgram(toolProgram("mkhost"), {description, grouped}, dir.path);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(listDirectory(grouped), std::vector<std::string>{});
  }
  // A directory that mkhost makes is the running user's.
  r = runProgram(toolProgram("mkhost"), {description, dir / "new"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(statOf(dir / "new/top10.cfg").st_uid, 0u);
  // So is one made in root's folder that only root's own group 0 may write
  // besides root: the group has no other member.
  std::string rootsGroup = dir / "rootsgroup";
  mkdir(rootsGroup.c_str(), 0775);
  chmod(rootsGroup.c_str(), 0775);
  ASSERT_EQ(chown(rootsGroup.c_str(), 0, 0), 0);
  r = runProgram(toolProgram("mkhost"), {description, rootsGroup + "/new"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(statOf(rootsGroup + "/new/top10.cfg").st_uid, 0u);
}

// A FIFO of the runner's own (nullptr: root's) at path.
bool makeRunnersFifo(const std::string& path, const Identity* who) {
  return mkfifo(path.c_str(), 0600) == 0 && (!who || chown(path.c_str(), who->uid, who->gid) == 0);
}

// Exchanges two names as fast as it can until it is destroyed.
struct Exchanger {
  pid_t pid;
  Exchanger(const std::string& a, const std::string& b) : pid(fork()) {
    if (pid == 0) {
      for (;;) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
  }
  ~Exchanger() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST(NoOpenWaits, AFifoSwappedForAnInputHoldsNoRun) {
  NEED_SECOND_ACCOUNT(board);
  struct Case {
    const char* what;
    const char* name;  // what the FIFO is swapped with
  } cases[] = {{"top10.cfg", "top10.cfg"}, {"a template", "tpl/t.ans"}, {"a host file", "data/laston.dat"}};
  for (const Case& c : cases) {
    // Root's board, whose run stays root, with a template folder that the
    // account shares.
    OwnedBoard b(0, 0, BoardOutput::kNone);
    // The account's FIFO, which no one writes: a run that opened it plainly would wait for ever.
    std::string fifo = b / "tpl/x.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(chown(fifo.c_str(), board->uid, board->gid), 0);
    Exchanger swapping(fifo, b / c.name);
    int held = 0;
    for (int run = 0; run < 40; ++run) {
      Launch l{bulletinProgram(), {"t.ans", "o.ans"}, b.host.dir.path};
      l.timeLimitMs = 10000;
      RunResult r = ::run(l);
      if (r.status == 128 + SIGKILL) {
        ++held;
      } else {
        EXPECT_TRUE(r.status == 0 || r.status == 5 || r.status == 2) << c.what << " " << r.status << r.err;
      }
    }
    EXPECT_EQ(held, 0) << c.what;
  }
}

// Starts the runner's run on its board with args, its own FIFO at fifo, and
// returns once the run sleeps in one of calls, waiting for the FIFO's peer.
pid_t startWaitingOnOwnFifo(const OwnedBoard& b, const Identity* who, const std::string& fifo,
                            const std::vector<std::string>& args, std::initializer_list<long> calls) {
  EXPECT_TRUE(makeRunnersFifo(fifo, who)) << fifo;
  Launch l{bulletinProgram(), args, b.host.dir.path};
  l.user = who;
  pid_t pid = start(l, true);
  std::string seen = waitUntilSleepingIn(pid, calls);
  if (seen.empty()) return pid;
  ADD_FAILURE() << nameOf(who) << ": the run never waited for the FIFO's peer: " << seen;
  waitStatusWithin(pid, 0);
  return -1;
}

// The run's own FIFO as its output waits for its reader, however late it
// comes: the reader opens only once the run sleeps in its open.
TEST(NoOpenWaits, TheRunnersOwnFifoOutputWaitsForItsReader) {
  FOR_EACH_RUNNER(who) {
    OwnedBoard b(who, BoardOutput::kNone);
    std::string fifo = b / "out/o.fifo";
    pid_t pid = startWaitingOnOwnFifo(b, who, fifo, {"t.ans", "o.fifo"}, {SYS_openat, SYS_open});
    ASSERT_GT(pid, 0);
    int r = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(r, 0) << nameOf(who);
    std::string got;
    char block[256];
    for (ssize_t n; (n = read(r, block, sizeof block)) > 0;) got.append(block, static_cast<size_t>(n));
    close(r);
    EXPECT_EQ(waitStatusWithin(pid, 20000), 0) << nameOf(who);
    EXPECT_EQ(got, "JANE\x1b[1D%PA") << nameOf(who);
  }
}

TEST(NoOpenWaits, TheRunnersOwnFifoTemplateIsWaitedFor) {
  FOR_EACH_RUNNER(who) {
    OwnedBoard b(who, BoardOutput::kNone);
    std::string fifo = b / "tpl/t.fifo";
    // The writer comes only once the run sleeps waiting for one.
    pid_t pid = startWaitingOnOwnFifo(b, who, fifo, {"t.fifo", "o.ans"}, {SYS_poll, SYS_ppoll});
    ASSERT_GT(pid, 0);
    int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0) << nameOf(who) << ": the run is not waiting on its template";
    ASSERT_EQ(write(w, "%N1", 3), 3);
    close(w);
    EXPECT_EQ(waitStatus(pid), 0) << nameOf(who);
    EXPECT_EQ(readFileBytes(b / "out/o.ans"), "JANE\x1b[1D%PA") << nameOf(who);
  }
}

// /dev/null is known by its major and minor numbers both: a device of minor
// 3 under another major (tty3, pts/3) is a device like any other, refused
// as a template and as an output; a node of 1,3 is /dev/null wherever it is.
TEST(DevicesAndDescriptors, NullIsItsMajorAndMinorBoth) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to make a device node");
  struct Case {
    const char* what;
    unsigned major, minor;
    int status;
  } cases[] = {{"tty3", 4, 3, 5}, {"pts/3", 136, 3, 5}, {"a terminal of minor 1", 4, 1, 5}, {"/dev/null's numbers", 1, 3, 0}};
  for (const Case& c : cases) {
    for (bool asTemplate : {true, false}) {
      OwnedBoard b(nullptr, BoardOutput::kNone);
      std::string at = std::string(c.what) + (asTemplate ? " as the template" : " as the output");
      std::string node = b / (asTemplate ? "tpl/dev.ans" : "out/dev.ans");
      ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0600, makedev(c.major, c.minor)), 0) << at;
      Launch l{bulletinProgram(), {asTemplate ? "dev.ans" : "t.ans", asTemplate ? "o.ans" : "dev.ans"}, b.host.dir.path};
      l.timeLimitMs = 20000;
      RunResult r = run(l);
      EXPECT_EQ(r.status, c.status) << at << r.err;
      if (c.status) {
        EXPECT_NE(r.err.find("only /dev/null"), std::string::npos) << at << r.err;
      }
    }
  }
}

TEST(DevicesAndDescriptors, OnlyDevNullAndTheStandardStreamsAreTakenByName) {
  FOR_EACH_RUNNER(who) {
    struct Case {
      const char* what;
      const char* outputDir;
      const char* templateDir;
      const char* templateName;
      const char* outputName;
      int status;
      const char* output;  // what out/o.ans or standard output holds after a run that ends with 0
    } cases[] = {
        {"/dev/tty as the output", "/dev/", "tpl\\", "t.ans", "tty", 5, nullptr},
        {"/dev/zero as the output", "/dev/", "tpl\\", "t.ans", "zero", 5, nullptr},
        {"/dev/null as the output", "/dev/", "tpl\\", "t.ans", "null", 0, ""},
        {"/dev/stdout as the output", "/dev/", "tpl\\", "t.ans", "stdout", 0, "JANE\x1b[1D%PA"},
        {"/dev/tty as the template", "out\\", "/dev/", "tty", "o.ans", 5, nullptr},
        {"/dev/zero as the template", "out\\", "/dev/", "zero", "o.ans", 5, nullptr},
        {"/dev/null as the template", "out\\", "/dev/", "null", "o.ans", 0, "%PA"},
        {"/dev/stdin as the template", "out\\", "/dev/", "stdin", "o.ans", 0, "JANE\x1b[1D%PA"},
        {"descriptor 3 as the output", "/proc/self/fd/", "tpl\\", "t.ans", "3", 5, nullptr},
        {"descriptor 3 as the output, through /dev/fd", "/dev/fd/", "tpl\\", "t.ans", "3", 5, nullptr},
        {"descriptor 3 as the template", "out\\", "/proc/self/fd/", "3", "o.ans", 5, nullptr},
        {"descriptor 1 as the output", "/proc/self/fd/", "tpl\\", "t.ans", "1", 0, "JANE\x1b[1D%PA"},
    };
    for (const Case& c : cases) {
      OwnedBoard b(who, BoardOutput::kNone);
      std::string at = std::string(nameOf(who)) + ", " + c.what;
      writeFileBytes(b / "top10.cfg", std::string("\r\nx\r\n") + c.outputDir + "\r\n" + c.templateDir + "\r\n");
      // Descriptor 3 is the starter's own log, which the run must not reach.
      std::string log = b / "log";
      writeFileBytes(log, "root's log\n");
      chmod(log.c_str(), 0600);
      if (who) chown((b / "top10.cfg").c_str(), who->uid, who->gid);
      Launch l{"/bin/sh", {"-c", "exec 3>>\"$0\"; exec \"$@\"", log, bulletinProgram(), c.templateName,
                           c.outputName},
               b.host.dir.path, "%N1"};
      // The shell opens the log as root and then becomes the runner, as a
      // cron line with a redirection would.
      if (who) l.args[1] = "exec 3>>\"$0\"; exec setpriv --reuid=" + std::to_string(who->uid) +
                           " --regid=" + std::to_string(who->gid) + " --clear-groups \"$@\"";
      RunResult r = run(l);
      EXPECT_EQ(r.status, c.status) << at << r.out << r.err;
      EXPECT_EQ(readFileBytes(log), "root's log\n") << at;
      if (c.status) {
        EXPECT_TRUE(r.err.find("only /dev/null") != std::string::npos ||
                    r.err.find("only the standard streams") != std::string::npos)
            << at << r.err;
      } else if (std::string(c.outputDir) == "out\\") {
        EXPECT_EQ(readFileBytes(b / "out/o.ans"), c.output) << at;
      } else {
        EXPECT_EQ(r.out, c.output) << at;
      }
    }
  }
}

// After root took on the board's account, a standard stream that the
// account's values name is root's: it is taken only when the account
// itself could open what it leads to (root's log, root's own input: no).
TEST(DevicesAndDescriptors, AfterTheTakeOnOnlyTheAccountsStreamsAreTaken) {
  NEED_SECOND_ACCOUNT(second);
  struct Case {
    const char* what;
    const char* outputDir;
    const char* templateDir;
    const char* templateName;
    const char* outputName;
    bool accounts;  // the stream's file is the account's, not root's
    int status;
  } cases[] = {
      {"/proc/self/fd/1 into root's log", "/proc/self/fd/", "tpl\\", "t.ans", "1", false, 5},
      {"/dev/stdout into root's log", "/dev/", "tpl\\", "t.ans", "stdout", false, 5},
      {"/dev/stdin from root's file", "out\\", "/dev/", "stdin", "o.ans", false, 5},
      {"/dev/fd/0 from root's file", "out\\", "/dev/fd/", "0", "o.ans", false, 5},
      {"/dev/stdout into the account's file", "/dev/", "tpl\\", "t.ans", "stdout", true, 0},
      {"/dev/stdin from the account's file", "out\\", "/dev/", "stdin", "o.ans", true, 0},
  };
  for (const Case& c : cases) {
    OwnedBoard b(second->uid, second->gid, BoardOutput::kNone);
    writeFileBytes(b / "top10.cfg", std::string("\r\nx\r\n") + c.outputDir + "\r\n" + c.templateDir + "\r\n");
    ASSERT_EQ(chown((b / "top10.cfg").c_str(), second->uid, second->gid), 0);
    bool reads = std::string(c.outputDir) == "out\\";
    std::string log = b / "log", input = b / "input";
    writeFileBytes(log, "the log\n");
    writeFileBytes(input, "%N1");
    for (const std::string& f : {log, input}) {
      ASSERT_EQ(chmod(f.c_str(), 0600), 0);
      if (c.accounts) {
        ASSERT_EQ(chown(f.c_str(), second->uid, second->gid), 0);
      }
    }
    Launch l{"/bin/sh", {"-c", "exec >>\"$0\" <\"$1\"; shift; exec \"$@\"", log, reads ? input : "/dev/null",
                         bulletinProgram(), c.templateName, c.outputName},
             b.host.dir.path};
    RunResult r = run(l);
    std::string logged = readFileBytes(log);
    EXPECT_EQ(r.status, c.status) << c.what << logged << r.err;
    if (c.status) {
      EXPECT_NE(r.err.find("the account the run took on could not open what it leads to"), std::string::npos)
          << c.what << r.err;
      EXPECT_EQ(logged.find("JANE"), std::string::npos) << c.what << logged;
      EXPECT_FALSE(fileExists(b / "out/o.ans")) << c.what;
    } else if (reads) {
      EXPECT_EQ(readFileBytes(b / "out/o.ans").rfind("JANE", 0), 0u) << c.what;
    } else {
      EXPECT_NE(logged.find("JANE"), std::string::npos) << c.what << logged;
    }
  }
}

// Root reads with every right: an input with a second link, which may be
// one that another account made to a file of root's while it could, is
// refused while the run stays root; as the account, it is read.
TEST(SecondLink, ARunThatStaysRootReadsNoLinkedInput) {
  NEED_SECOND_ACCOUNT(second);
  for (bool asAccount : {false, true}) {
    OwnedBoard b(asAccount ? second->uid : 0, asAccount ? second->gid : 0, BoardOutput::kNone);
    ASSERT_EQ(link((b / "tpl/t.ans").c_str(), (b / "kept.ans").c_str()), 0);
    RunResult r = b.run({"t.ans", "o.ans"});
    RunResult check = b.run({"--check", "t.ans", "o.ans"});
    if (asAccount) {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(check.status, 0) << check.out;
    } else {
      EXPECT_EQ(r.status, 5) << r.out << r.err;
      EXPECT_NE(r.err.find("it has 2 links, and a run as root reads any file a link leads to"), std::string::npos)
          << r.err;
      EXPECT_FALSE(fileExists(b / "out/o.ans"));
      EXPECT_EQ(check.status, 1) << check.out;
    }
  }
}

// An output folder that takes no new file but holds a writable output: the
// run writes that file in place, and it ends as a good run does.
TEST(InPlace, AnOutputInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  FOR_EACH_RUNNER(who) {
    OwnedBoard b(who, BoardOutput::kFormer);
    ASSERT_EQ(chmod((b / "out").c_str(), 0555), 0);
    RunResult r = b.run({"t.ans", "o.ans"});
    chmod((b / "out").c_str(), 0755);
    EXPECT_EQ(r.status, 0) << nameOf(who) << r.out << r.err;
    EXPECT_EQ(readFileBytes(b / "out/o.ans"), "JANE\x1b[1D%PA") << nameOf(who);
  }
}

TEST(IgnoredSignals, StayIgnored) {
  FOR_EACH_RUNNER(who) {
    OwnedBoard b(who, BoardOutput::kNone);
    std::string fifo = b / "tpl/t.fifo";
    ASSERT_TRUE(makeRunnersFifo(fifo, who)) << fifo;
    struct Case {
      const char* what;
      std::string ignored;  // the shell's trap
      int sig;
      int status;
    } cases[] = {
        {"SIGHUP under nohup", "HUP", SIGHUP, 0},
        {"SIGINT in a background job", "INT", SIGINT, 0},
        {"SIGTERM, ignored", "TERM", SIGTERM, 0},
        {"SIGHUP, not ignored", "", SIGHUP, 128 + SIGHUP},
        // The real-time signals, which the shell names by number.
        {"SIGRTMIN, ignored", std::to_string(SIGRTMIN), SIGRTMIN, 0},
        {"SIGRTMAX, ignored", std::to_string(SIGRTMAX), SIGRTMAX, 0},
        {"SIGRTMIN, not ignored", "", SIGRTMIN, 128 + SIGRTMIN},
    };
    for (const Case& c : cases) {
      std::string at = std::string(nameOf(who)) + ", " + c.what;
      Launch l{"/bin/sh",
               {"-c", std::string("trap '' ") + c.ignored + "; exec \"$@\"", "sh", bulletinProgram(), "t.fifo", "o.ans"},
               b.host.dir.path};
      if (c.ignored.empty()) l.args[1] = "exec \"$@\"";
      l.user = who;
      pid_t pid = start(l, true);
      // Once the run waits on its template, the signal comes, then the writer.
      int w = -1;
      for (int i = 0; i < 1000 && w < 0; ++i) {
        w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (w < 0) usleep(10000);
      }
      ASSERT_GE(w, 0) << at;
      ASSERT_EQ(waitUntilSleepingIn(pid, {SYS_poll, SYS_ppoll}), "") << at << ": the run never waited";
      kill(pid, c.sig);
      ASSERT_TRUE(waitUntilSignalTaken(pid, c.sig)) << at << ": the signal was never taken";
      // A run that the signal ended reads no more: no SIGPIPE for the test.
      sighandler_t before = signal(SIGPIPE, SIG_IGN);
      (void)!write(w, "%N1", 3);
      close(w);
      signal(SIGPIPE, before);
      EXPECT_EQ(waitStatus(pid), c.status) << at;
    }
  }
}

}  // namespace

namespace {

// The folder rule and the take-on are judged on the opened FIFO before its
// writer is waited for, by the run and by its probe alike: in a folder that
// others may write, both stop with 5 at once.
TEST(NoOpenWaits, AFifoTopTenConfigIsJudgedBeforeItsWriterIsWaitedFor) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root: only root's run judges the folder");
  TempDir dir;
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  ASSERT_EQ(mkfifo((dir / "top10.cfg").c_str(), 0644), 0);
  Launch l{bulletinProgram(), {"t.ans", "o.ans"}, dir.path};
  l.timeLimitMs = 10000;
  RunResult r = ::run(l);
  EXPECT_EQ(r.status, 5) << "the run waited for a writer first: " << r.err;
  EXPECT_NE(r.err.find("lets every account replace it"), std::string::npos) << r.err;
  l.args = {"--check", "t.ans", "o.ans"};
  RunResult checked = ::run(l);
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_NE(checked.out.find("a run would fail with status 5"), std::string::npos) << checked.out;
}

// --check of root's own FIFO "top10.cfg" reads no value it did not set,
// and names no account that a run would take on (it stays root).
TEST(NoOpenWaits, CheckOfRootsOwnFifoTopTenConfigReadsNothingUnset) {
  if (PROGRAMS_SANITIZED) GTEST_SKIP() << "valgrind cannot run a sanitizer build (the plain build runs this)";
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root: only root's run takes on an account");
  if (access("/usr/bin/valgrind", X_OK) != 0) SKIP_OR_FAIL("valgrind is not installed");
  TempDir dir;
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "top10.cfg").c_str(), 0644), 0);
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"t.ans", "o.ans"}}) {
    std::vector<std::string> args{"-q", "--error-exitcode=99", bulletinProgram(), "--check"};
    args.insert(args.end(), words.begin(), words.end());
    RunResult r = runProgram("/usr/bin/valgrind", args, dir.path);
    EXPECT_NE(r.status, 99) << r.err;
    EXPECT_EQ(r.err.find("uninitialised"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("takes on the account"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("top10.cfg is a FIFO"), std::string::npos) << r.out;
  }
}

}  // namespace
