// Faults end to end: full disks, read errors, directories where files
// belong, odd inputs and signals. In every case the status and line are
// the documented ones, the host files stay as they were and no former
// output or configuration is damaged.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <algorithm>
#include <random>

#include "tests/support/support.h"

namespace {

// Adds the preloaded fault library to a run's environment. ASan stops a program at its start when
// another library is loaded ahead of its runtime, so that check is turned off, and so is leak
// detection. The FAULT_ settings of the caller say which fault happens; without them the library
// is merely loaded.
std::vector<std::string> withFaults(std::vector<std::string> settings) {
  settings.push_back("LD_PRELOAD=" FAULT_INJECT_LIBRARY);
  settings.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
  return settings;
}

// A board with a former output already in place, so that a failing run has something to damage.
// The 600000 bytes of t.ans let a write limit fall early or late in the same run.
struct FaultHost : BulletinHost {
  FaultHost() : BulletinHost(standardHost()) {
    templateFile("t.ans", "%N1 " + std::string(600000, 'x'));
    templateFile("h.ans", "head");
    templateFile("b.ans", "\xF1 body");
    templateFile("f.ans", "foot");
    writeFileBytes(dir / "out/o.ans", "former");
    // Taken after the host is built and before a run, as the reference for expectIntact.
    users = readFileBytes(dir / "data/Users.dat");
  }
  RunResult runWith(const std::vector<std::string>& args, const std::vector<std::string>& settings) const {
    return runProgram(bulletinProgram(), args, dir.path, "", withFaults(settings));
  }
  // Compares the whole listing of out, not just o.ans, so a new file left behind by a failed run
  // is noticed too. It reads o.ans and Users.dat, so a test that replaces either by a directory
  // cannot use it.
  void expectIntact(const char* what) const {
    EXPECT_EQ(output("o.ans"), "former") << what;
    EXPECT_EQ(listDirectory(dir / "out"), std::vector<std::string>{"o.ans"}) << what;
    EXPECT_EQ(readFileBytes(dir / "data/Users.dat"), users) << what;
  }
  std::string users;
};

const std::vector<std::string> kBulletinArgs = {"t.ans", "o.ans"};
const std::vector<std::string> kListArgs = {"/us", "h.ans", "b.ans", "f.ans", "o.ans"};

TEST(Faults, FullDiskWhileWritingAnOutput) {
  struct Case {
    const char* what;
    // The limits are byte counts, kept as text because they go into the environment. 599000 lies
    // just short of the 600000 x's, so nearly the whole page is written before the fault; 0
    // refuses the first byte.
    std::vector<std::string> args;
    const char* limit;
  } cases[] = {
      {"bulletin, during the run", kBulletinArgs, "1000"},
      {"bulletin, at the last block", kBulletinArgs, "599000"},
      {"user list, at once", kListArgs, "0"},
  };
  for (const Case& c : cases) {
    FaultHost host;
    // Two patterns, parted by |, for the two forms of the new file: a hidden name beside the
    // target, or an unnamed file, which Linux shows in /proc as the directory, then # and the
    // inode number. The former out/o.ans matches neither.
    RunResult r = host.runWith(c.args, {"FAULT_WRITE_PATH=/out/.o.ans.|/out/#", std::string("FAULT_WRITE_LIMIT=") + c.limit});
    EXPECT_EQ(r.status, 101) << c.what << r.err;
    EXPECT_TRUE(isFailureLine(r.out, 101)) << c.what << r.out;
    host.expectIntact(c.what);
  }
}

TEST(Faults, ReadErrorOnTheUserFile) {
  for (const auto& args : {kBulletinArgs, kListArgs}) {
    FaultHost host;
    RunResult r = host.runWith(args, {"FAULT_READ_EIO_PATH=data/Users.dat"});
    EXPECT_EQ(r.status, 161) << r.err;
    EXPECT_TRUE(isFailureLine(r.out, 161)) << r.out;
    // The reason names the host file as the run reached it.
    EXPECT_EQ(r.err, "bulletin: cannot read data/Users.dat (" + host.dir.path + "/data/Users.dat): Input/output error\n");
    host.expectIntact("EIO");
  }
}

TEST(Faults, ReadErrorOnATemplate) {
  FaultHost host;
  RunResult r = host.runWith(kBulletinArgs, {"FAULT_READ_EIO_PATH=tpl/t.ans"});
  EXPECT_EQ(r.status, 161);
  host.expectIntact("template EIO");
}

// A body too large to keep is opened again for every user; a read that
// fails there names the body as the run was given it.
TEST(Faults, ReadErrorOnABodyOpenedAgain) {
  FaultHost host;
  host.templateFile("b.ans", "\xF1 " + std::string(70000, 'b'));
  // The first user's two reads succeed; the second user's first fails.
  RunResult r = host.runWith(kListArgs, {"FAULT_READ_EIO_PATH=tpl/b.ans", "FAULT_READ_EIO_AFTER=2"});
  EXPECT_EQ(r.status, 161) << r.err;
  // rfind from position 0 matches at the start alone, so this fixes the beginning of the line and
  // leaves open what follows the reason. The Users.dat test above compares the entire line.
  EXPECT_EQ(r.err.rfind("bulletin: cannot read tpl/b.ans (" + host.dir.path + "/tpl/b.ans): Input/output error", 0),
            0u)
      << r.err;
  host.expectIntact("body EIO");
}

TEST(Faults, ADirectoryWhereAFileBelongs) {
  struct Case {
    const char* path;
    std::vector<std::string> args;
  } cases[] = {
      {"data/laston.dat", kBulletinArgs}, {"data/history.dat", kBulletinArgs}, {"top10.cfg", kBulletinArgs},
      {"tpl/t.ans", kBulletinArgs},       {"tpl/h.ans", kListArgs},           {"tpl/b.ans", kListArgs},
      {"tpl/f.ans", kListArgs},
  };
  for (const Case& c : cases) {
    FaultHost host;
    // The file must go first, as mkdir fails on a name that exists.
    unlink((host.dir / c.path).c_str());
    mkdir((host.dir / c.path).c_str(), 0777);
    RunResult r = host.run(c.args);
    EXPECT_EQ(r.status, 5) << c.path;
    EXPECT_TRUE(isFailureLine(r.out, 5)) << c.path << r.out;
    host.expectIntact(c.path);
  }
  // The output itself as a directory is tried apart from the table, because expectIntact needs
  // o.ans to be a readable file. One host serves both modes.
  FaultHost host;
  unlink((host.dir / "out/o.ans").c_str());
  mkdir((host.dir / "out/o.ans").c_str(), 0777);
  EXPECT_EQ(host.run(kBulletinArgs).status, 5) << "the output a directory";
  EXPECT_EQ(host.run(kListArgs).status, 5);
}

TEST(Faults, AMegabyteConfigurationWithoutLineEnds) {
  FaultHost host;
  writeFileBytes(host.dir / "top10.cfg", std::string(1 << 20, 'x'));
  // The system directory is 80 x's: the composed host path, cut at 79, names no file.
  RunResult r = host.run(kBulletinArgs);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(isFailureLine(r.out, 2)) << r.out;
}

// The standard fixes the sequence of mt19937 for a given seed, so a failing seed gives the same
// bytes again on another machine.
std::string noise(size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(length, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

TEST(Faults, BinaryNoiseAsEveryTemplate) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    FaultHost host;
    host.templateFile("t.ans", noise(70000, seed));
    // The offsets keep the seeds of the four templates apart: with seeds 1 to 8, h.ans gets 101 to
    // 108, b.ans 201 to 208 and f.ans 301 to 308.
    host.templateFile("h.ans", noise(5000, seed + 100));
    host.templateFile("b.ans", noise(3000, seed + 200));
    host.templateFile("f.ans", noise(5000, seed + 300));
    RunResult r = host.run(kBulletinArgs);
    EXPECT_EQ(r.status, 0) << seed << r.out;
    std::string out = host.output("o.ans");
    // Must come before the substr: with fewer than 3 bytes, size() - 3 would wrap round and substr
    // would throw.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.substr(out.size() - 3), "%PA");
    r = host.run(kListArgs);
    EXPECT_EQ(r.status, 0) << seed << r.out;
  }
  FaultHost host;
  std::string plain = noise(70000, 99);
  // % starts a code and 0x1A is the DOS end-of-file mark. With both replaced, the other 254 byte
  // values must pass through unchanged, followed by the closing %PA.
  for (char& c : plain)
    if (c == '%' || c == '\x1A') c = 'p';
  host.templateFile("t.ans", plain);
  ASSERT_EQ(host.run(kBulletinArgs).status, 0);
  EXPECT_EQ(host.output("o.ans"), plain + "%PA") << "bytes without codes are copied exactly";
}

// A user list that has written its users and waits for its footer, a pipe.
void signalDuringALargeList(int sig, int expectedStatus, bool signalled) {
  std::string users = userLine("SYSOP");
  // So many entries that part of the listing has reached the file, not just a buffer, by the time
  // the footer is opened.
  for (int i = 0; i < 20000; ++i) users += userLine("USER" + std::to_string(i), 0, 0, 0, "pipeText=\"|07x\"");
  BulletinHost host(users + tenCallers() + historyLine(""));
  host.templateFile("h.ans", "head");
  host.templateFile("b.ans", "\xF1 \xFD body of the entry");
  ASSERT_EQ(mkfifo((host.dir / "tpl/f.ans").c_str(), 0600), 0);
  writeFileBytes(host.dir / "out/o.ans", "former");
  pid_t pid = startProgram(host.dir.path, {bulletinProgram(), "/us", "h.ans", "b.ans", "f.ans", "o.ans"}, false);
  int fifo = open((host.dir / "tpl/f.ans").c_str(), O_WRONLY);  // returns once the footer is being opened
  ASSERT_GE(fifo, 0);
  // The new listing is open in the program, unnamed or beside the target.
  long long written = waitForOpenFile(pid, host.dir / "out/", 0);
  EXPECT_GT(written, 0) << "the users are written";
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  // The write end stays open until the program is gone. Closed earlier, it would give the footer
  // an end of file, and the run could finish and replace o.ans before the signal took effect.
  close(fifo);
  // A break ends as an ordinary exit with status 255, while SIGTERM must show to the parent as
  // death by that very signal. expectedStatus is not read in the second case, so its caller passes
  // 0.
  if (signalled) {
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
  } else {
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), expectedStatus);
  }
  EXPECT_EQ(host.output("o.ans"), "former");
  EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{"o.ans"});
}

TEST(Faults, BreakDuringALargeUserList) { signalDuringALargeList(SIGINT, 255, false); }
TEST(Faults, TerminatedDuringALargeUserList) { signalDuringALargeList(SIGTERM, 0, true); }

struct SetupHost {
  TempDir dir;
  SetupHost() {
    writeFileBytes(dir / "top10.cfg", "C:\\HOST\\\r\n\r\nout\\\r\ntpl\\\r\n");
    writeFileBytes(dir / "install.ans", "MENU");
  }
  RunResult run(const std::string& keys, const std::vector<std::string>& settings = {}) {
    // Without settings the program runs with no fault library at all.
    return runProgram(setupProgram(), {}, dir.path, keys, settings.empty() ? settings : withFaults(settings));
  }
};

TEST(Faults, SetupFullDiskKeepsTheConfiguration) {
  SetupHost host;
  // Key 1 opens an entry, \r ends the typed text and 5 saves. The limit of 3 bytes stops the save
  // partway through the new file, so the old one must survive with its four lines.
  RunResult r = host.run("1D:\\NEW\r5", {"FAULT_WRITE_PATH=/.top10.cfg.|/#", "FAULT_WRITE_LIMIT=3"});
  EXPECT_EQ(r.status, 101) << r.err;
  // Searched for anywhere in the output, since the menu is drawn before the save fails.
  EXPECT_NE(r.out.find("Runtime error 101 at "), std::string::npos);
  EXPECT_EQ(readFileBytes(host.dir / "top10.cfg"), "C:\\HOST\\\r\n\r\nout\\\r\ntpl\\\r\n");
  EXPECT_EQ(listDirectory(host.dir.path), (std::vector<std::string>{"install.ans", "top10.cfg"}));
}

TEST(Faults, SetupReadErrorOnTheMenu) {
  SetupHost host;
  RunResult r = host.run("5", {"FAULT_READ_EIO_PATH=install.ans"});
  EXPECT_EQ(r.status, 161);
  EXPECT_NE(r.out.find("Runtime error 161 at "), std::string::npos);
}

TEST(Faults, SetupWithAMegabyteConfiguration) {
  SetupHost host;
  writeFileBytes(host.dir / "top10.cfg", std::string(1 << 20, 'y'));
  RunResult r = host.run("5");
  EXPECT_EQ(r.status, 0);
  // Saving cuts the first line to 80 characters and writes the three absent ones as empty lines:
  // 1048576 bytes come back as 80 + 4 * 2 = 88.
  EXPECT_EQ(readFileBytes(host.dir / "top10.cfg"), std::string(80, 'y') + "\r\n\r\n\r\n\r\n");
}

TEST(Faults, SetupConfigurationIsADirectory) {
  SetupHost host;
  unlink((host.dir / "top10.cfg").c_str());
  mkdir((host.dir / "top10.cfg").c_str(), 0777);
  RunResult r = host.run("5");
  EXPECT_EQ(r.status, 5);
  // Position 0 requires the line to be the very first output; the status is padded to three
  // digits, 5 as 005.
  EXPECT_EQ(r.out.rfind("Runtime error 005 at ", 0), 0u) << "nothing drawn before the line";
}

TEST(Faults, SetupBinaryNoiseAsTheMenu) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SetupHost host;
    writeFileBytes(host.dir / "install.ans", noise(20000, seed));
    RunResult r = host.run("5");
    EXPECT_EQ(r.status, 0) << seed;
  }
}

}  // namespace

namespace {

// A body too large to keep, opened again for each of forty users, under a
// limit of 24 open descriptors: each open gives back all it took.
TEST(Faults, ABodyOpenedForEveryUserLeavesNoDescriptorOpen) {
  std::string users = userLine("SYSOP");
  for (int i = 0; i < 40; ++i) users += userLine("U" + std::to_string(i));
  BulletinHost host(users + tenCallers() + historyLine(""));
  host.templateFile("h.ans", "head");
  host.templateFile("b.ans", "\xF1" + std::string(70000, ' ') + "\r\n");
  host.templateFile("f.ans", "foot");
  // The shell sets the limit and then becomes the program through exec, so the status is
  // bulletin's own. The program is $0 and its arguments are $@. With descriptors 0 to 2 in use, 21
  // remain, so one lost for each user would run out well before the fortieth.
  RunResult r = runProgram("/bin/sh", {"-c", "ulimit -n 24 && exec \"$0\" \"$@\"", bulletinProgram(), "/us", "h.ans",
                                       "b.ans", "f.ans", "o.ans"},
                           host.dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string listing = host.output("o.ans");
  // Only the body holds a line feed, one in each entry. The host has 41 records, but the first,
  // SYSOP, is not listed, which leaves 40.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 40) << "a line a user";
}

}  // namespace
