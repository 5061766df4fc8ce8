// bulletin --check against the run it checks: on boards made at random
// with the faults a host meets, the check of a run's own command line
// fails exactly when that run's status is not 0, and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

void truncateFile(const std::string& path, off_t size) { ASSERT_EQ(truncate(path.c_str(), size), 0) << path; }

struct Board {
  std::string said;  // what was done to it, for the message of a disagreement
  bool foreignOutput = false;  // out/o.ans stays another account's when the board is given away
  std::vector<std::string> arguments;
};

// One board in host's directory: a host that may lack files or hold short
// ones, a top10.cfg that may be odd, templates that may be missing or odd,
// and a run's command line of either mode, in one argument or in several.
Board spoil(const BulletinHost& host, std::mt19937& random) {
  Board b;
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto did = [&](const std::string& what) { b.said += what + "; "; };
  const std::string dir = host.dir.path;
  host.templateFile("t.ans", "%N1 %U1\r\n");
  host.templateFile("h.ans", "Users\r\n");
  host.templateFile("b.ans", "\xF1 \xF2\r\n");
  host.templateFile("f.ans", "End\x1A" "after");
  switch (random() % 20) {
    case 0: did("no Users.dat"); unlink((dir + "/data/Users.dat").c_str()); break;
    case 1: did("a partial user"); truncateFile(dir + "/data/Users.dat", 1567 + 40); break;
    case 2: did("only record 0"); truncateFile(dir + "/data/Users.dat", 1567); break;
    case 3: did("an empty Users.dat"); truncateFile(dir + "/data/Users.dat", 0); break;
    case 4: did("three callers"); truncateFile(dir + "/data/laston.dat", 3 * 92); break;
    case 5: did("no history"); truncateFile(dir + "/data/history.dat", 0); break;
    case 6: did("a read-only Users.dat"); chmod((dir + "/data/Users.dat").c_str(), 0444); break;
    default: break;
  }
  switch (random() % 16) {
    case 0: did("no top10.cfg"); unlink((dir + "/top10.cfg").c_str()); break;
    case 1: did("LF line ends"); writeFileBytes(dir + "/top10.cfg", "\nx\nout\\\ntpl\\\n"); break;
    case 2: did("no output directory"); rmdir((dir + "/out").c_str()); break;
    case 3: did("an empty output line"); writeFileBytes(dir + "/top10.cfg", "\r\nx\r\n\r\ntpl\\\r\n"); break;
    case 4: did("the templates in another case"); writeFileBytes(dir + "/top10.cfg", "\r\nx\r\nOUT\\\r\nTPL\\\r\n"); break;
    case 5: did("no template directory"); writeFileBytes(dir + "/top10.cfg", "\r\nx\r\nout\\\r\nnone\\\r\n"); break;
    // Values that are prefixes of the names, not folders.
    case 6: did("an output value without its backslash"); writeFileBytes(dir + "/top10.cfg", "\r\nx\r\nodir\r\ntpl\\\r\n"); break;
    case 7:
      did("a template value without its backslash");
      writeFileBytes(dir + "/top10.cfg", "\r\nx\r\nout\\\r\nt\r\n");
      for (const char* name : {"t.ans", "h.ans", "b.ans", "f.ans"}) writeFileBytes(dir + "/t" + name, "x\r\n");
      break;
    default: break;
  }
  if (chance(30)) {
    const char* name = std::vector<const char*>{"t.ans", "h.ans", "b.ans", "f.ans"}[random() % 4];
    switch (random() % 4) {
      case 0: did(std::string("no ") + name); unlink((dir + "/tpl/" + name).c_str()); break;
      case 1: did(std::string("a directory as ") + name); unlink((dir + "/tpl/" + name).c_str());
              mkdir((dir + "/tpl/" + name).c_str(), 0755); break;
      case 2: did(std::string("LF alone in ") + name); host.templateFile(name, "a\nb\n\xF1"); break;
      default: did(std::string("an empty ") + name); host.templateFile(name, ""); break;
    }
  }
  // What no run reads or writes as a file: FIFOs that are not the runner's,
  // devices, a directory in place of a host file.
  if (chance(15)) {
    switch (random() % 5) {
      case 0: did("a FIFO as laston.dat"); unlink((dir + "/data/laston.dat").c_str());
              mkfifo((dir + "/data/laston.dat").c_str(), 0666); break;
      case 1: did("a directory as history.dat"); unlink((dir + "/data/history.dat").c_str());
              mkdir((dir + "/data/history.dat").c_str(), 0755); break;
      case 2:
        if (geteuid() == 0 && mknod((dir + "/tpl/t.ans.dev").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
          did("/dev/null's numbers as t.ans");
          rename((dir + "/tpl/t.ans.dev").c_str(), (dir + "/tpl/t.ans").c_str());
        }
        break;
      case 3:
        if (geteuid() == 0 && fileExists(dir + "/out") &&
            mknod((dir + "/out/o.ans").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
          did("/dev/zero's numbers as the output");
        break;
      default:
        if (fileExists(dir + "/out")) {
          did("another account's FIFO as the output");
          mkfifo((dir + "/out/o.ans").c_str(), 0666);
          if (chown((dir + "/out/o.ans").c_str(), 4343, 4343) != 0) unlink((dir + "/out/o.ans").c_str());
        }
        break;
    }
  }
  if (chance(20) && fileExists(dir + "/out") && !fileExists(dir + "/out/o.ans")) {
    switch (random() % 4) {
      case 3: did("another account's output in a sticky folder"); writeFileBytes(dir + "/out/o.ans", "former");
              chmod((dir + "/out").c_str(), 01777); b.foreignOutput = true; break;
      case 0: did("a read-only output"); writeFileBytes(dir + "/out/o.ans", "former");
              chmod((dir + "/out/o.ans").c_str(), 0444); break;
      case 1: did("a directory as the output"); mkdir((dir + "/out/o.ans").c_str(), 0755); break;
      default: did("a former output in a folder that takes no new file");
               writeFileBytes(dir + "/out/o.ans", "former"); chmod((dir + "/out").c_str(), 0555); break;
    }
  }
  // The forms a run is given most, more often than the odd ones.
  static const std::vector<std::vector<std::string>> forms = {
      {"t.ans", "o.ans"},
      {"t.ans", "o.ans"},
      {"/us", "h.ans", "b.ans", "f.ans", "o.ans"},
      {"/us", "h.ans", "b.ans", "f.ans", "o.ans"},
      {"/us", "h.ans", "b.ans", "f.ans", "o.ans"},
      {"/us h.ans b.ans f.ans o.ans"},
      {"t.ans o.ans"},
      {"/us", "h.ans", "b.ans", "f.ans"},
      {"t.ans"},
      {"/US", "h.ans", "b.ans", "f.ans", "o.ans"},
      {"t.ans", "o.ans", "more", "words", "than", "six"},
      {"nosuch.ans", "o.ans"},
      {"--preview", "t.ans"},
      {"--preview", "/us", "h.ans", "b.ans", "f.ans"},
  };
  b.arguments = forms[random() % forms.size()];
  for (const std::string& a : b.arguments) did("'" + a + "'");
  return b;
}

// Who runs the check and the run: root on a board of root's, root on a
// board of the second account's (which it takes on), or that account.
enum class Runner { kRootOnRoots, kRootOnAccounts, kAccount };

TEST(CheckAgreesWithTheRun, OnBoardsMadeAtRandom) {
  std::mt19937 random(2026);
  std::string why;
  const Identity* account = geteuid() == 0 ? otherAccount(&why) : nullptr;
  int failing = 0, succeeding = 0;
  int byRunner[3] = {0, 0, 0};
  for (int board = 0; board < 300; ++board) {
    std::string users = userLine("SYSOP");
    for (int i = 0, n = static_cast<int>(random() % 40); i < n; ++i) users += userLine("U" + std::to_string(i), i * 7 % 13);
    BulletinHost host(users + tenCallers() + historyLine(""));
    Board b = spoil(host, random);
    Runner runner = account ? static_cast<Runner>(random() % 3) : Runner::kRootOnRoots;
    if (b.foreignOutput && runner == Runner::kRootOnRoots) {
      ASSERT_EQ(chown((host.dir / "out/o.ans").c_str(), 4343, 4343), 0);
    }
    const Identity* as = nullptr;
    if (runner != Runner::kRootOnRoots) {
      chownTree(host.dir.path, account->uid, account->gid);
      // The spoiled files of others stay others'.
      if (fileExists(host.dir / "out/o.ans") && (b.foreignOutput || b.said.find("another account's FIFO") != std::string::npos)) {
        ASSERT_EQ(lchown((host.dir / "out/o.ans").c_str(), 4343, 4343), 0);
      }
      if (runner == Runner::kAccount) as = account;
      b.said += runner == Runner::kAccount ? "run by the account; " : "run by root on the account's board; ";
    }
    byRunner[static_cast<int>(runner)] += 1;
    std::vector<std::string> check{"--check"};
    check.insert(check.end(), b.arguments.begin(), b.arguments.end());
    std::vector<std::string> before = listDirectory(host.dir.path);
    std::vector<std::string> outputsBefore = fileExists(host.dir / "out") ? listDirectory(host.dir / "out")
                                                                          : std::vector<std::string>{};
    RunResult checked = runProgramAs(as, bulletinProgram(), check, host.dir.path);
    EXPECT_EQ(listDirectory(host.dir.path), before) << b.said << ": the check wrote something";
    if (fileExists(host.dir / "out")) {
      EXPECT_EQ(listDirectory(host.dir / "out"), outputsBefore) << b.said << ": the check wrote something";
    }
    RunResult ran = runProgramAs(as, bulletinProgram(), b.arguments, host.dir.path);
    ASSERT_TRUE(checked.status == 0 || checked.status == 1) << b.said << checked.out << checked.err;
    EXPECT_EQ(checked.status, ran.status == 0 ? 0 : 1)
        << "board " << board << ": " << b.said << "\nthe run: " << ran.status << " " << ran.err << "the check: " << checked.out;
    // A failing check names the run's status and its reason.
    if (ran.status != 0 && checked.status == 1) {
      EXPECT_NE(checked.out.find("a run would fail with status " + std::to_string(ran.status) + "\n"), std::string::npos)
          << b.said << checked.out;
      std::string reason = ran.err.substr(ran.err.find(": ") + 2);
      EXPECT_NE(checked.out.find("check: " + reason), std::string::npos) << b.said << checked.out << ran.err;
    }
    (ran.status == 0 ? succeeding : failing) += 1;
  }
  // The boards are worth their name only with both verdicts among them.
  EXPECT_GT(failing, 50);
  EXPECT_GT(succeeding, 50);
  // Where a second account can be made, each runner meets many boards.
  if (account) {
    for (int n : byRunner) EXPECT_GT(n, 50);
  }
}

}  // namespace
