// Root on a board that an account configures: the run takes on the account
// that owns top10.cfg, a root-owned top10.cfg that anyone else may write is
// refused, a name with a second link is refused where another account may
// write, and another account's FIFO is no input. Each test needs root and
// the second account, which it creates and removes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>
#include <fstream>

#include "tests/support/support.h"

namespace {

constexpr unsigned kNoAccount = 4343;  // an id without an entry in the account database
struct stat statOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// The "Uid:" or "Gid:" line of a process: real, effective, saved, file system.
std::string idLine(pid_t pid, const std::string& which) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(which + ":", 0) == 0) return line;
  return "";
}

// Waits for pid up to seconds; kills it and returns -1 when it is still there.
int waitAtMost(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(RootOnAnAccountsBoard, TheRunBecomesTheAccountThatOwnsTopTenConfig) {
  NEED_SECOND_ACCOUNT(board);
  OwnedBoard b(board->uid, board->gid, BoardOutput::kNone);
  // The file's group is not the account's: the run's group comes from the
  // account database, not from the file.
  ASSERT_EQ(chown((b / "top10.cfg").c_str(), board->uid, 0), 0);
  RunResult r = b.run({"t.ans", "new.ans"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = b.run({"/us", "h.ans", "b.ans", "f.ans", "list.ans"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* made : {"out/new.ans", "out/list.ans"}) {
    EXPECT_EQ(statOf(b / made).st_uid, board->uid) << made;
    EXPECT_EQ(statOf(b / made).st_gid, board->gid) << made;
  }
}

TEST(RootOnAnAccountsBoard, APathOnlyRootMayWriteIsRefused) {
  NEED_SECOND_ACCOUNT(board);
  // Root's own directory, where the board's account may not add a file:
  // 0755, and 0770 for root's group, which root's run had among its groups
  // and the account's run must not keep.
  for (unsigned mode : {0755u, 0770u}) {
    OwnedBoard b(board->uid, board->gid, BoardOutput::kNone);
    TempDir rootOnly;
    ASSERT_EQ(chown(rootOnly.path.c_str(), 0, 0), 0);
    chmod(rootOnly.path.c_str(), mode);
    writeFileBytes(b / "top10.cfg", "\r\nx\r\n" + rootOnly.path + "/\r\ntpl\\\r\n");
    chown((b / "top10.cfg").c_str(), board->uid, board->gid);
    // The run starts with root's group among its supplementary groups.
    Launch l{"/usr/bin/setpriv", {"--groups=0", bulletinProgram(), "t.ans", "pwn"}, b.host.dir.path};
    RunResult r = run(l);
    EXPECT_EQ(r.status, 5) << mode << r.out << r.err;
    EXPECT_TRUE(isFailureLine(r.out, 5)) << r.out;
    EXPECT_EQ(listDirectory(rootOnly.path), std::vector<std::string>{}) << mode;
  }
}

TEST(RootOnAnAccountsBoard, ARunHeldOnTheAccountsFifoIsTheAccountsRun) {
  NEED_SECOND_ACCOUNT(board);
  OwnedBoard b(board->uid, board->gid, BoardOutput::kNone);
  std::string fifo = b / "tpl/t.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(chown(fifo.c_str(), board->uid, board->gid), 0);
  Launch held{"/usr/bin/setpriv", {"--groups=0", bulletinProgram(), "t.fifo", "o.ans"}, b.host.dir.path};
  pid_t pid = start(held, true);
  // While it waits for the FIFO's writer, every id is the account's.
  std::string uids, gids;
  const std::string want = std::to_string(board->uid);
  for (int i = 0; i < 500; ++i) {
    uids = idLine(pid, "Uid");
    if (uids.find(want) != std::string::npos) break;
    usleep(10000);
  }
  gids = idLine(pid, "Gid");
  const std::string g = std::to_string(board->gid);
  EXPECT_EQ(uids, "Uid:\t" + want + "\t" + want + "\t" + want + "\t" + want);
  EXPECT_EQ(gids, "Gid:\t" + g + "\t" + g + "\t" + g + "\t" + g);
  // The supplementary groups are the account's in the database, and none of
  // root's (the run started with root's group 0 among them).
  passwd* entry = getpwuid(board->uid);
  ASSERT_NE(entry, nullptr);
  gid_t groups[64];
  int count = 64;
  ASSERT_GE(getgrouplist(entry->pw_name, entry->pw_gid, groups, &count), 0);
  std::vector<unsigned> wanted(groups, groups + count);
  std::sort(wanted.begin(), wanted.end());
  std::string groupsLine = idLine(pid, "Groups");
  std::vector<unsigned> shown;
  std::istringstream in(groupsLine.substr(groupsLine.find(':') + 1));
  for (unsigned id; in >> id;) shown.push_back(id);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, wanted) << groupsLine;
  // Without a reader (a run that ended), the open fails instead of waiting.
  int w = -1;
  for (int i = 0; i < 1000 && w < 0; ++i) {
    w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (w < 0) usleep(10000);
  }
  ASSERT_GE(w, 0) << "the run never opened its template";
  ASSERT_EQ(write(w, "%N1", 3), 3);
  close(w);
  EXPECT_EQ(waitAtMost(pid, 20), 0);
  EXPECT_EQ(statOf(b / "out/o.ans").st_uid, board->uid);
}

TEST(RootOnAnAccountsBoard, RootsOwnTopTenConfigIsTrustedOnlyWhenOnlyRootMayWriteIt) {
  NEED_SECOND_ACCOUNT(board);
  struct Case {
    const char* what;
    void (*arrange)(const std::string& config, const Identity& board);
    int status;
    const char* says;
  } cases[] = {
      {"root's own, 0644", [](const std::string&, const Identity&) {}, 0, ""},
      {"writable by the board's group",
       [](const std::string& c, const Identity& who) {
         chown(c.c_str(), 0, who.gid);
         chmod(c.c_str(), 0664);
       },
       5, "its group or another account may write it (mode 0664)"},
      {"writable by everyone", [](const std::string& c, const Identity&) { chmod(c.c_str(), 0646); }, 5,
       "(mode 0646)"},
      {"writable by the account through an ACL",
       [](const std::string& c, const Identity& who) { ASSERT_TRUE(setUserAcl(c, who.uid, 6)); }, 5, "(mode 0660)"},
  };
  for (const Case& c : cases) {
    OwnedBoard b(0, 0, BoardOutput::kNone);
    c.arrange(b / "top10.cfg", *board);
    RunResult r = b.run({"t.ans", "o.ans"});
    EXPECT_EQ(r.status, c.status) << c.what << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << r.err;
    EXPECT_EQ(fileExists(b / "out/o.ans"), c.status == 0) << c.what;
    r = b.run({"--check"});
    EXPECT_EQ(r.status, c.status ? 1 : 0) << c.what << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << r.out;
  }
}

TEST(RootOnAnAccountsBoard, AnOwnerWithoutAnAccountIsRefused) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root");
  OwnedBoard b(kNoAccount, kNoAccount, BoardOutput::kNone);
  RunResult r = b.run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_NE(r.err.find("it belongs to uid 4343, which has no entry in the account database"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fileExists(b / "out/o.ans"));
}

TEST(RootOnAnAccountsBoard, TheCheckSaysWhoARunBecomesAndChecksAsIt) {
  NEED_SECOND_ACCOUNT(board);
  OwnedBoard b(board->uid, board->gid, BoardOutput::kNone);
  RunResult r = b.run({"--check", "t.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out;
  // A note, neither a warning nor a failure.
  EXPECT_NE(r.out.find("check: as root, a run takes on the account of top10.cfg's owner, bbs-test-"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("0 failures, 0 warnings"), std::string::npos) << r.out;
  // An output directory that root could write but the account cannot.
  chmod((b / "out").c_str(), 0555);
  r = b.run({"--check", "t.ans", "o.ans"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("check: cannot create out/o.ans"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Permission denied"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("a run would fail with status 5"), std::string::npos) << r.out;
  EXPECT_EQ(b.run({"t.ans", "o.ans"}).status, 5);
  // With an output of the account's there, the run writes it in place: a
  // warning, since a run stopped midway would leave it half written.
  writeFileBytes(b / "out/o.ans", "former");
  ASSERT_EQ(chown((b / "out/o.ans").c_str(), board->uid, board->gid), 0);
  r = b.run({"--check", "t.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("check: warning: the output out/o.ans would be written in place"), std::string::npos) << r.out;
  EXPECT_EQ(readFileBytes(b / "out/o.ans"), "former");
  EXPECT_EQ(b.run({"t.ans", "o.ans"}).status, 0);
  EXPECT_EQ(readFileBytes(b / "out/o.ans"), "JANE\x1b[1D%PA");
}

// The check walks as a run does: a link that a run refuses, it reports.
TEST(RootOnAnAccountsBoard, TheCheckRefusesTheLinksARunRefuses) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to give a link to another id");
  OwnedBoard b(0, 0, BoardOutput::kNone);
  TempDir elsewhere;
  ASSERT_EQ(rmdir((b / "out").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.path.c_str(), (b / "out").c_str()), 0);
  ASSERT_EQ(lchown((b / "out").c_str(), kNoAccount, kNoAccount), 0);
  RunResult r = b.run({"--check"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("refusing to follow the symbolic link out"), std::string::npos) << r.out;
  EXPECT_EQ(b.run({"t.ans", "o.ans"}).status, 5);
}

TEST(RootOnAnAccountsBoard, SetupBecomesTheAccountToo) {
  NEED_SECOND_ACCOUNT(board);
  OwnedBoard b(board->uid, board->gid, BoardOutput::kNone);
  writeFileBytes(b / "install.ans", "MENU");
  ASSERT_EQ(chown((b / "install.ans").c_str(), board->uid, board->gid), 0);
  RunResult r = runProgram(setupProgram(), {}, b.host.dir.path, "2NEW\r5");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(statOf(b / "top10.cfg").st_uid, board->uid);
  // A menu that only root may read is out of the account's reach.
  chown((b / "install.ans").c_str(), 0, 0);
  chmod((b / "install.ans").c_str(), 0600);
  r = runProgram(setupProgram(), {}, b.host.dir.path, "5");
  EXPECT_EQ(r.status, 5) << r.out << r.err;
}

// Root makes each link (it may link any file, whatever
// fs.protected_hardlinks says) in a directory the second account owns.
TEST(HardLinks, ASecondNameWhereAnotherAccountMayWriteIsRefused) {
  NEED_SECOND_ACCOUNT(other);
  TempDir outside;
  chmod(outside.path.c_str(), 0755);
  const std::string secret = outside / "secret";
  writeFileBytes(secret, "root's own");
  chmod(secret.c_str(), 0600);
  const std::string program = outside / "suid";
  writeFileBytes(program, "\x7f" "ELF");
  chmod(program.c_str(), 04755);
  const std::string rootLink = outside / "link";
  symlink(secret.c_str(), rootLink.c_str());
  struct Case {
    const char* what;
    const char* dir;    // the board's directory that the account owns
    const char* name;   // the name root's run is given there
    std::string linked;  // what root links as that name
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"a root-only file as a template", "tpl", "tpl/t.ans", secret, {"t.ans", "o.ans"}, "the file tpl/t.ans: it has 2 links"},
      {"a set-uid-root program as the output", "out", "out/o.ans", program, {"t.ans", "o.ans"},
       "the file out/o.ans: it has 2 links"},
      {"root's symbolic link as the output", "out", "out/o.ans", rootLink, {"t.ans", "o.ans"},
       "the symbolic link out/o.ans: it has 2 links"},
      {"a root-only file as the user list's body", "tpl", "tpl/b.ans", secret, {"/us", "h.ans", "b.ans", "f.ans", "l.ans"},
       "the file tpl/b.ans: it has 2 links"},
  };
  for (const Case& c : cases) {
    OwnedBoard b(0, 0, BoardOutput::kNone);  // root's top10.cfg: the run stays root
    ASSERT_EQ(chown((b / c.dir).c_str(), other->uid, other->gid), 0);
    unlink((b / c.name).c_str());
    ASSERT_EQ(linkat(AT_FDCWD, c.linked.c_str(), AT_FDCWD, (b / c.name).c_str(), 0), 0) << c.what;
    RunResult r = b.run(c.args);
    EXPECT_EQ(r.status, 5) << c.what << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << r.err;
    EXPECT_EQ(readFileBytes(secret), "root's own") << c.what;
    EXPECT_EQ(readFileBytes(program), "\x7f" "ELF") << c.what;
    EXPECT_EQ(statOf(program).st_mode & 07777, 04755u) << c.what;
    EXPECT_FALSE(fileExists(b / "out/l.ans")) << c.what;
  }
}

TEST(HardLinks, TheRunnersOwnFileWithASecondLinkInAStickyDirectoryIsNotWritten) {
  NEED_SECOND_ACCOUNT(other);
  OwnedBoard b(other->uid, other->gid, BoardOutput::kNone);
  chown((b / "out").c_str(), 0, 0);
  chmod((b / "out").c_str(), 01777);
  writeFileBytes(b / "out/o.ans", kFormer);
  chown((b / "out/o.ans").c_str(), other->uid, other->gid);
  ASSERT_EQ(link((b / "out/o.ans").c_str(), (b / "out/second").c_str()), 0);
  RunResult r = runProgramAs(other, bulletinProgram(), {"t.ans", "o.ans"}, b.host.dir.path);
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_EQ(readFileBytes(b / "out/second"), kFormer);
  EXPECT_EQ(readFileBytes(b / "out/o.ans"), kFormer);
}

TEST(HardLinks, TheRunnersOwnDirectoryMayHoldLinks) {
  NEED_SECOND_ACCOUNT(other);
  OwnedBoard b(other->uid, other->gid, BoardOutput::kNone);
  writeFileBytes(b / "kept.ans", "%N1");
  chown((b / "kept.ans").c_str(), other->uid, other->gid);
  unlink((b / "tpl/t.ans").c_str());
  ASSERT_EQ(link((b / "kept.ans").c_str(), (b / "tpl/t.ans").c_str()), 0);
  RunResult r = runProgramAs(other, bulletinProgram(), {"t.ans", "o.ans"}, b.host.dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(b.host.output("o.ans"), "JANE\x1b[1D%PA");
}

TEST(SpecialInputs, AnotherAccountsFifoIsRefusedAtOnce) {
  NEED_SECOND_ACCOUNT(other);
  struct Case {
    const char* what;
    const char* fifo;
    std::vector<std::string> program;
  } cases[] = {
      {"a template", "tpl/t.ans", {bulletinProgram(), "t.ans", "o.ans"}},
      {"the user list's header", "tpl/h.ans", {bulletinProgram(), "/us", "h.ans", "b.ans", "f.ans", "l.ans"}},
      {"a template, for --check", "tpl/t.ans", {bulletinProgram(), "--check", "t.ans", "o.ans"}},
  };
  for (const Case& c : cases) {
    OwnedBoard b(0, 0, BoardOutput::kNone);
    ASSERT_EQ(chown((b / "tpl").c_str(), other->uid, other->gid), 0);
    unlink((b / c.fifo).c_str());
    ASSERT_EQ(mkfifo((b / c.fifo).c_str(), 0666), 0);
    ASSERT_EQ(chown((b / c.fifo).c_str(), other->uid, other->gid), 0);
    pid_t pid = startProgram(b.host.dir.path, c.program, true);
    int status = waitAtMost(pid, 20);
    EXPECT_EQ(status, c.program[1] == "--check" ? 1 : 5) << c.what;
    EXPECT_FALSE(fileExists(b / "out/o.ans")) << c.what;
  }
  // The second account's run meets a third party's FIFO as its template.
  {
    OwnedBoard b(other->uid, other->gid, BoardOutput::kNone);
    unlink((b / "tpl/t.ans").c_str());
    ASSERT_EQ(mkfifo((b / "tpl/t.ans").c_str(), 0666), 0);
    ASSERT_EQ(chown((b / "tpl/t.ans").c_str(), kNoAccount, kNoAccount), 0);
    // timeout(1) ends a run that waits for the FIFO's writer (status 124).
    RunResult r = runProgramAs(other, "/usr/bin/timeout", {"20", bulletinProgram(), "t.ans", "o.ans"}, b.host.dir.path);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("not a regular file, and it belongs to uid 4343"), std::string::npos) << r.err;
  }
  // top10.cfg itself, as root finds it in a board the account owns.
  OwnedBoard b(other->uid, other->gid, BoardOutput::kNone);
  unlink((b / "top10.cfg").c_str());
  ASSERT_EQ(mkfifo((b / "top10.cfg").c_str(), 0666), 0);
  ASSERT_EQ(chown((b / "top10.cfg").c_str(), other->uid, other->gid), 0);
  for (const char* first : {"t.ans", "--check"}) {
    pid_t pid = startProgram(b.host.dir.path, {bulletinProgram(), first, "o.ans"}, true);
    EXPECT_EQ(waitAtMost(pid, 20), std::string(first) == "--check" ? 1 : 5) << first;
  }
}

}  // namespace

namespace {

// A directory on the way that the account may not enter is its refusal,
// said as such: no change of the name, nothing tried again.
TEST(RootOnAnAccountsBoard, ADirectoryTheAccountCannotEnterIsPermissionDenied) {
  NEED_SECOND_ACCOUNT(board);
  OwnedBoard b(board->uid, board->gid, BoardOutput::kNone);
  ASSERT_EQ(chmod((b / "tpl").c_str(), 0), 0);
  RunResult r = b.run({"t.ans", "o.ans"});
  chmod((b / "tpl").c_str(), 0755);
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("tpl/t.ans"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("kept changing"), std::string::npos) << r.err;
}

}  // namespace
