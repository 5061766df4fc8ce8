// The run of bulletin as a whole: each failure with its status, its line
// and what is on disk afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "tests/support/support.h"

namespace {

// What a file must keep through a run: its bytes, and its time of last change, which also shows a
// rewrite with the same bytes.
struct FileState {
  std::string bytes;
  struct timespec mtime;
};

// st starts as zeros, so a path that a case has removed gives a time of zero both before and after
// the run.
FileState stateOf(const std::string& path) {
  struct stat st{};
  stat(path.c_str(), &st);
  return FileState{readFileBytes(path), st.st_mtim};
}

// Takes the state again and compares it with the earlier one. The nanoseconds count as well: a
// short run can rewrite a file within the same second, which tv_sec alone would miss.
void expectUnchanged(const FileState& before, const std::string& path) {
  FileState after = stateOf(path);
  EXPECT_EQ(after.bytes, before.bytes) << path;
  EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec) << path;
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec) << path;
}


// One way to make a run fail: arrange spoils a good host just before the run, args are the command
// line, and status is the exit status, which the failure line on standard output must match.
struct FailureCase {
  const char* what;
  std::function<void(const BulletinHost&)> arrange;
  std::vector<std::string> args;
  int status;
};

// The statuses fall into groups: 2 is a missing file, 3 a missing directory on the way to it, 5 a
// path that is there but is read-only or a directory, 100 a record file that is empty, too short
// or ends inside a record. The history of 46 bytes is one whole record of 45 and one byte of the
// next. /US is taken as a template's name, since the mode word is lower-case, and so ends with 2.
const FailureCase kFailures[] = {
    {"no top10.cfg", [](const BulletinHost& h) { unlink((h.dir / "top10.cfg").c_str()); }, {"t.ans", "o.ans"}, 2},
    {"Users.dat missing", [](const BulletinHost& h) { unlink((h.dir / "data/Users.dat").c_str()); }, {"t.ans", "o.ans"}, 2},
    {"laston.dat missing", [](const BulletinHost& h) { unlink((h.dir / "data/laston.dat").c_str()); }, {"t.ans", "o.ans"}, 2},
    {"data folder missing",
     [](const BulletinHost& h) { writeFileBytes(h.dir / "top10.cfg", "nohost\\\r\n\r\nout\\\r\ntpl\\\r\n"); },
     {"t.ans", "o.ans"},
     3},
    {"Users.dat read-only",
     [](const BulletinHost& h) { chmod((h.dir / "data/Users.dat").c_str(), 0444); },
     {"t.ans", "o.ans"},
     5},
    {"laston.dat read-only in user list mode",
     [](const BulletinHost& h) { chmod((h.dir / "data/laston.dat").c_str(), 0444); },
     {"/us", "h", "b", "f", "o.ans"},
     5},
    {"Users.dat a directory",
     [](const BulletinHost& h) {
       // The name must be free before mkdir can take it. The path then exists but is no file, so
       // the status is 5 and not the 2 of a missing file.
       unlink((h.dir / "data/Users.dat").c_str());
       mkdir((h.dir / "data/Users.dat").c_str(), 0777);
     },
     {"t.ans", "o.ans"},
     5},
    {"Users.dat empty", [](const BulletinHost& h) { writeFileBytes(h.dir / "data/Users.dat", ""); }, {"t.ans", "o.ans"}, 100},
    {"Users.dat ends in a partial record",
     [](const BulletinHost& h) {
       // 1000 bytes are less than a user record of 1567, so the whole records before them are
       // still good and the failure comes from the tail.
       writeFileBytes(h.dir / "data/Users.dat", readFileBytes(h.dir / "data/Users.dat") + std::string(1000, 'x'));
     },
     {"/us", "h", "b", "f", "o.ans"},
     100},
    {"nine callers in user list mode",
     [](const BulletinHost& h) {
       // A caller record has 92 bytes, so this keeps nine whole ones: no record is cut, and the
       // run fails because it needs ten.
       writeFileBytes(h.dir / "data/laston.dat", readFileBytes(h.dir / "data/laston.dat").substr(0, 9 * 92));
     },
     {"/us", "h", "b", "f", "o.ans"},
     100},
    {"history.dat missing", [](const BulletinHost& h) { unlink((h.dir / "data/history.dat").c_str()); }, {"/us", "h", "b", "f", "o.ans"}, 2},
    {"history.dat empty", [](const BulletinHost& h) { writeFileBytes(h.dir / "data/history.dat", ""); }, {"t.ans", "o.ans"}, 100},
    {"history.dat of one byte", [](const BulletinHost& h) { writeFileBytes(h.dir / "data/history.dat", "x"); }, {"t.ans", "o.ans"}, 100},
    {"history.dat partial",
     [](const BulletinHost& h) { writeFileBytes(h.dir / "data/history.dat", std::string(46, '\0')); },
     {"t.ans", "o.ans"},
     100},
    {"template missing", [](const BulletinHost&) {}, {"missing.ans", "o.ans"}, 2},
    {"template directory missing", [](const BulletinHost&) {}, {"nodir\\t.ans", "o.ans"}, 3},
    {"no parameters: the template path is a directory", [](const BulletinHost&) {}, {}, 5},
    {"/US is not user list mode", [](const BulletinHost&) {}, {"/US", "h", "b", "f", "o.ans"}, 2},
    {"output directory missing", [](const BulletinHost&) {}, {"t.ans", "nodir\\o.ans"}, 3},
    {"output is read-only",
     [](const BulletinHost& h) { chmod((h.dir / "out/o.ans").c_str(), 0444); },
     {"t.ans", "o.ans"},
     5},
    {"output name missing: a directory", [](const BulletinHost&) {}, {"t.ans"}, 5},
};

TEST(BulletinRun, FailuresStopWithTheirNumberAndKeepFiles) {
  for (const FailureCase& c : kFailures) {
    BulletinHost host(standardHost());
    host.templateFile("t.ans", "%N1");
    // A former output stands in the output directory so that the test can see it survive the
    // failure. It is written before arrange, which in one case takes its write permission away.
    writeFileBytes(host.dir / "out/o.ans", kFormer);
    c.arrange(host);
    // Taken after arrange, because several cases change Users.dat themselves; what counts is what
    // the run does to it.
    FileState users = stateOf(host.dir / "data/Users.dat");
    RunResult r = host.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(isFailureLine(r.out, c.status)) << c.what << ": " << r.out;
    // One line on standard error that names the program and the file's full path.
    EXPECT_EQ(r.err.rfind("bulletin: cannot ", 0), 0u) << c.what << ": " << r.err;
    // The first line end is the last byte, so the reason is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": " << r.err;
    if (c.args.size() > 0) {
      EXPECT_NE(r.err.find(host.dir.path), std::string::npos) << c.what << ": " << r.err;
    }
    expectUnchanged(users, host.dir / "data/Users.dat");
    EXPECT_EQ(host.output("o.ans"), kFormer) << c.what;
    // A new output in the making must be gone too: nothing but the former file may be left in the
    // directory.
    EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{"o.ans"}) << c.what;
  }
}

TEST(BulletinRun, SuccessIsSilentAndLeavesHostFilesUntouched) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "%N1");
  FileState users = stateOf(host.dir / "data/Users.dat");
  FileState callers = stateOf(host.dir / "data/laston.dat");
  FileState history = stateOf(host.dir / "data/history.dat");
  FileState config = stateOf(host.dir / "top10.cfg");
  // Reading a template takes no write permission on its directory, so the run must not need to
  // create anything there.
  chmod((host.dir / "tpl").c_str(), 0555);
  // Words after the output's name are accepted and have no effect.
  RunResult r = host.run({"t.ans", "o.ans", "ignored", "words"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(host.output("o.ans"), "JANE" + ESC + "1D%PA");
  expectUnchanged(users, host.dir / "data/Users.dat");
  expectUnchanged(callers, host.dir / "data/laston.dat");
  expectUnchanged(history, host.dir / "data/history.dat");
  expectUnchanged(config, host.dir / "top10.cfg");
}

TEST(BulletinRun, OutputKeepsTheModeOfTheFileItReplaces) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "x");
  writeFileBytes(host.dir / "out/o.ans", kFormer);
  // 0604 is not a mode that the usual umask values give a new file, so finding it afterwards shows
  // that it was carried over from the former output.
  chmod((host.dir / "out/o.ans").c_str(), 0604);
  ASSERT_EQ(host.run({"t.ans", "o.ans"}).status, 0);
  struct stat st;
  stat((host.dir / "out/o.ans").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(host.output("o.ans"), "x%PA");
}

TEST(BulletinRun, HostFilesInAnotherLetterCase) {
  BulletinHost host(standardHost());
  for (const char* name : {"Users.dat", "laston.dat", "history.dat"}) {
    // Users.dat becomes USERS.DAT, while the run goes on asking for the name in its usual case.
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(c));
    rename((host.dir / ("data/" + std::string(name))).c_str(), (host.dir / ("data/" + upper)).c_str());
  }
  // The directory comes last, since the renames before it still use its old name.
  rename((host.dir / "data").c_str(), (host.dir / "DATA").c_str());
  host.templateFile("T.ANS", "%N1");
  RunResult r = host.run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(host.output("o.ans"), "JANE" + ESC + "1D%PA");
}

TEST(BulletinRun, AnOutputInAnotherLetterCaseIsReplacedAndStandsAlone) {
  struct Case {
    const char* what;
    // True for the case that runs bulletin-setup, where the file in another case is top10.cfg
    // itself; false for a run of bulletin, where it is the former output.
    bool setup;
    std::vector<std::string> args;
    const char* existing;  // the file on disk, in another case than configured
    const char* expected;
  } cases[] = {
      {"bulletin mode", false, {"t.ans", "o.ans"}, "out/O.ANS", "JANE\x1b[1D%PA"},
      {"user list mode", false, {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}, "out/O.ANS", "H\x1b[255D\x1b[1B\x1b[255D\x1b[1BF"},
      {"setup's save", true, {}, "TOP10.CFG", "\r\nx\r\nout\\\r\nNEW\\\r\n"},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost(), "config systemDir=\"\" extraValue=\"x\" outputDir=\"out\\\\\" templateDir=\"tpl\\\\\"\n");
    host.templateFile("t.ans", "%N1");
    host.templateFile("h.ans", "H");
    host.templateFile("b.ans", "");
    host.templateFile("f.ans", "F");
    writeFileBytes(host.dir / "install.ans", "MENU");
    // The configuration has to be moved, not copied: with top10.cfg still there under its own
    // name, setup would have no need to find the other spelling.
    if (c.setup) rename((host.dir / "top10.cfg").c_str(), (host.dir / c.existing).c_str());
    else writeFileBytes(host.dir / c.existing, "former");
    RunResult r = c.setup ? runProgram(setupProgram(), {}, host.dir.path, "4NEW\r5") : host.run(c.args);
    ASSERT_EQ(r.status, 0) << c.what << r.out << r.err;
    EXPECT_EQ(readFileBytes(host.dir / c.existing), c.expected) << c.what;
    std::string dir = c.setup ? host.dir.path : host.dir / "out";
    std::vector<std::string> entries = listDirectory(dir);
    // The entry's bare name: "out/" is four characters, while top10.cfg lies in the host's
    // directory itself and has nothing to drop.
    std::string name = std::string(c.existing).substr(c.setup ? 0 : 4);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), name), 1) << c.what;
    // An entry that equals the name when case is ignored, but not byte for byte, would be a second
    // file beside the one that was to be replaced.
    for (const std::string& e : entries)
      EXPECT_FALSE(strcasecmp(e.c_str(), name.c_str()) == 0 && e != name) << c.what << ": a second file " << e;
  }
}

TEST(BulletinRun, OnlyRecordZeroGivesEmptyLists) {
  // Record 0 has keys of 5 that would rank, and still the name and the key come out as empty. With
  // a single history record the counter and the total are the same 3.
  BulletinHost host(userLine("SYSOP", 5, 5, 5) + tenCallers() + historyLine("counterP=3"));
  EXPECT_EQ(host.expand("%N1%U1%TP%CP"), ESC + "3C0" + ESC + "2C3" + ESC + "2C3" + ESC + "2C%PA");
}

TEST(BulletinRun, ElevenCallersUseTheFirstTen) {
  // Rank 0 is the tenth place, so it shows Caller10 and not Eleven; eight characters go back five
  // columns.
  BulletinHost host(userLine("SYSOP") + tenCallers() + callerLine("Eleven") + historyLine(""));
  EXPECT_EQ(host.expand("%L0"), "Caller10" + ESC + "5D%PA");
}

TEST(BulletinRun, TemplatePathCutAt79Characters) {
  BulletinHost host(standardHost());
  std::string name(75, 'n');  // "tpl\" + 75 = 79: the rest is dropped
  host.templateFile(name, "cut");
  // The path as given would have 86 characters. Cut at 79 it ends just where IGNORED begins and so
  // names the file written above; uncut, it would name a file that is not there and the run would
  // fail.
  RunResult r = host.run({name + "IGNORED", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(host.output("o.ans"), "cut%PA");
}

TEST(BulletinRun, FullDiskIsError101) {
  BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"\" templateDir=\"tpl\\\\\"\n");
  host.templateFile("t.ans", std::string(1000, 'x'));
  // A file size limit below the output's size: the write fails as on a full
  // disk (a device such as /dev/full is no output of a run).
  Launch full{bulletinProgram(), {"t.ans", "o.ans"}, host.dir.path};
  // The output would be 1003 bytes with its closing code, so the limit falls in the middle. A
  // write past such a limit also raises SIGXFSZ, whose default is to end the process; the test
  // expects an ordinary exit with 101 and its line.
  full.fileSizeLimit = 500;
  RunResult r = run(full);
  EXPECT_EQ(r.status, 101) << r.out << r.err;
  EXPECT_TRUE(isFailureLine(r.out, 101)) << r.out;
}

TEST(BulletinRun, BreakEndsWith255AndKeepsTheFormerOutput) {
  // A template on a pipe that stays open holds the run inside the expansion.
  BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"out\\\\\" templateDir=\"\"\n");
  writeFileBytes(host.dir / "out/o.ans", kFormer);
  ASSERT_EQ(mkfifo((host.dir / "t.fifo").c_str(), 0600), 0);
  pid_t pid = startProgram(host.dir.path, {bulletinProgram(), "t.fifo", "o.ans"}, false);
  // Opening a FIFO for writing waits until a reader has it open, so from here on the run is known
  // to have reached its template.
  int fifo = open((host.dir / "t.fifo").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  // Eleven bytes and no end: the write side stays open, so the run waits for more of the template.
  ASSERT_EQ(write(fifo, "%N1 partial", 11), 11);
  // Wait until the new output is open, then break.
  EXPECT_GE(waitForOpenFile(pid, host.dir / "out/", 5000), 0);
  // With the new output open, the break comes at the moment that counts: there is something to
  // discard and a former file to keep.
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  // Closing earlier would show the run the end of its template, and it could finish normally
  // before the break took effect.
  close(fifo);
  // The run must exit by itself after the break; a process that SIGINT had killed would fail here.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(host.output("o.ans"), kFormer);
  EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{"o.ans"});
}

}  // namespace

namespace {

TEST(BulletinRun, ReasonLinesNameTheFileAndTheCause) {
  struct Case {
    const char* what;
    // A plain pointer is enough, since none of these lambdas captures anything.
    void (*arrange)(const BulletinHost&);
    std::vector<std::string> args;
    // Settings for the run's environment; the full-disk case uses them to load a library that
    // makes writes under /out/ fail after two bytes.
    std::vector<std::string> settings;
    const char* line;  // with @ for the host's directory
  } cases[] = {
      {"a missing host file", [](const BulletinHost& h) { unlink((h.dir / "data/laston.dat").c_str()); },
       {"t.ans", "o.ans"}, {},
       "bulletin: cannot open data/laston.dat (@/data/laston.dat): No such file or directory\n"},
      {"a missing directory on the way", [](const BulletinHost&) {}, {"t.ans", "nodir\\o.ans"}, {},
       "bulletin: cannot create out/nodir/o.ans (@/out/nodir/o.ans): No such file or directory; line 3 of "
       "top10.cfg names the output folder ('out\\'): mkdir out/nodir/, or fix line 3 with bulletin-setup, key 3\n"},
      {"a read-only output", [](const BulletinHost& h) { chmod((h.dir / "out/o.ans").c_str(), 0444); },
       {"t.ans", "o.ans"}, {},
       "bulletin: cannot create out/o.ans (@/out/o.ans): read-only: no write permission bit is set\n"},
      {"an empty host file", [](const BulletinHost& h) { writeFileBytes(h.dir / "data/Users.dat", ""); },
       {"t.ans", "o.ans"}, {},
       "bulletin: cannot read a whole record of data/Users.dat (@/data/Users.dat): the file holds no record of 1567 "
       "bytes: write the host's files again, or look at record 1 with bulletin-dumphost\n"},
      {"a short record",
       [](const BulletinHost& h) {
         // Five bytes after the last whole record begin a new one. Three records stand before it,
         // which is why the line says record 4 and 5 of its 45 bytes.
         writeFileBytes(h.dir / "data/history.dat", readFileBytes(h.dir / "data/history.dat") + "12345");
       },
       {"t.ans", "o.ans"}, {},
       "bulletin: cannot read a whole record of data/history.dat (@/data/history.dat): the file ends inside "
       "record 4 (5 of its 45 bytes): write the host's files again, or look at record 4 with bulletin-dumphost\n"},
      {"a full disk", [](const BulletinHost&) {}, {"t.ans", "o.ans"},
       {"LD_PRELOAD=" FAULT_INJECT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
        "FAULT_WRITE_PATH=/out/", "FAULT_WRITE_LIMIT=2"},
       "bulletin: cannot write out/o.ans (@/out/o.ans): No space left on device\n"},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    host.templateFile("t.ans", "%N1 %U1");
    writeFileBytes(host.dir / "out/o.ans", kFormer);
    c.arrange(host);
    RunResult r = runProgram(bulletinProgram(), c.args, host.dir.path, "", c.settings);
    std::string expected = c.line;
    // The host's directory is known only now, so the table holds an @ in its place. Each line has
    // exactly one, and replacing the first is enough.
    expected.replace(expected.find('@'), 1, host.dir.path);
    // The whole of standard error is compared, so a second line or an extra word fails too.
    EXPECT_EQ(r.err, expected) << c.what;
    EXPECT_NE(r.status, 0) << c.what;
  }
}

TEST(BulletinRun, HelpAndVersionOnlyAsTheWholeCommandLine) {
  BulletinHost host(standardHost());
  RunResult help = host.run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind("Usage: bulletin TEMPLATE OUTPUT\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("bulletin(1)"), std::string::npos);
  RunResult version = host.run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The name and the version alone on the first line; then the build, the
  // record block and the examples folder.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("bulletin [0-9]+\\.[0-9]+\\.[0-9]+\nbuild: [A-Za-z]+\n"
                                                       "record block: [0-9]+ KiB\nexamples: /.*/bulletin-screens\n")))
      << version.out;
  // Anything else keeps its meaning: here a template called --help and an output.
  host.templateFile("--help", "%N1");
  // Two words make it a run again, in which the first is the template's name even when it looks
  // like an option.
  RunResult asTemplate = host.run({"--help", "o.ans"});
  EXPECT_EQ(asTemplate.status, 0) << asTemplate.out;
  EXPECT_EQ(host.output("o.ans"), "JANE\x1b[1D%PA");
  RunResult setupHelp = runProgram(setupProgram(), {"--help"}, host.dir.path);
  EXPECT_EQ(setupHelp.status, 0);
  EXPECT_NE(setupHelp.out.find("bulletin-setup(1)"), std::string::npos) << setupHelp.out;
}

}  // namespace

namespace {

TEST(BulletinRun, DevStdoutOnAPipeIsWrittenThrough) {
  BulletinHost host(standardHost(), "config systemDir=\"\" outputDir=\"\" templateDir=\"tpl\\\\\"\n");
  host.templateFile("t.ans", "%N1");
  // With an empty output folder the name is the whole path. Behind it is a pipe, which cannot be
  // swapped for a new file under that name; the expansion has to be written into it.
  RunResult r = host.run({"t.ans", "/dev/stdout"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "JANE\x1b[1D%PA");
}

}  // namespace

namespace {

// The system calls of a run, as strace lists them, one a line.
std::vector<std::string> tracedCalls(const BulletinHost& host, const std::vector<std::string>& args) {
  // strace writes to a file of its own, so that its lines do not mix with the run's output; -f
  // follows child processes too.
  std::string log = host.dir / "trace.log";
  std::vector<std::string> command{"-f", "-o", log, "-e", "trace=write,fsync,fdatasync,openat,linkat,renameat,renameat2",
                                   bulletinProgram()};
  command.insert(command.end(), args.begin(), args.end());
  // The leak checker of a sanitizer build cannot work under ptrace.
  RunResult r = runProgram("/usr/bin/strace", command, host.dir.path, "", {"ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> calls;
  std::string text = readFileBytes(log);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without a line end is kept as well; at then lands past the text and ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    calls.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return calls;
}

// The first call at or after from that matches pattern, or -1.
long find(const std::vector<std::string>& calls, const std::string& pattern, long from = 0) {
  std::regex shape(pattern);
  // A failed search gives -1, and passing that on as from starts at the first call again; the test
  // therefore compares each result with the one before it.
  for (long i = from < 0 ? 0 : from; i < static_cast<long>(calls.size()); ++i)
    if (std::regex_search(calls[static_cast<size_t>(i)], shape)) return i;
  return -1;
}

TEST(BulletinRun, AReplacementIsDurableBeforeAndAfterItTakesTheName) {
  if (access("/usr/bin/strace", X_OK) != 0) SKIP_OR_FAIL("strace is not installed");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool targetExists;
    const char* begins;  // the output's first bytes
  } cases[] = {
      {"bulletin mode over a former output", {"t.ans", "o.ans"}, true, "JANE"},
      {"user list mode, a new output", {"/us", "h.ans", "b.ans", "f.ans", "o.ans"}, false, "%N1 "},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    // The same template shows which mode ran: bulletin mode turns %N1 into JANE, while a listing's
    // header goes out with its %N1 as written.
    for (const char* t : {"t.ans", "h.ans", "b.ans", "f.ans"}) host.templateFile(t, "%N1 \xF1");
    if (c.targetExists) writeFileBytes(host.dir / "out/o.ans", "former");
    std::vector<std::string> calls = tracedCalls(host, c.args);
    // The new file: unnamed in the output directory, or named beside the target.
    std::smatch m;
    // Either form is accepted: an unnamed file (O_TMPFILE on "."), or a hidden one such as
    // .o.ans.0a1b2c with six hex digits. From here the file is followed by its descriptor, since
    // write and fsync are listed with that number and not with a name.
    long made = find(calls, R"re(openat\((\d+), "(\.|\.o\.ans\.[0-9a-f]{6})", .*(O_TMPFILE|O_CREAT).*\) = (\d+))re");
    ASSERT_GE(made, 0) << c.what;
    // m[1] is the directory's descriptor and m[2] the one that openat returned for the new file;
    // both are copied to strings because m is used again below.
    std::regex_search(calls[static_cast<size_t>(made)], m, std::regex(R"(openat\((\d+), .*\) = (\d+))"));
    std::string dir = m[1], file = m[2];
    long lastWrite = -1;
    // Steps from write to write until find gives -1, so lastWrite ends at the final one. The comma
    // in the pattern keeps descriptor 5 from matching a write to 51.
    for (long i = made; (i = find(calls, "write\\(" + file + ",", i)) >= 0; ++i) lastWrite = i;
    ASSERT_GE(lastWrite, 0) << c.what;
    // The search starts at the last write, so a sync in the middle of the output does not count.
    long fileSync = find(calls, "fsync\\(" + file + "\\)", lastWrite);
    EXPECT_GT(fileSync, lastWrite) << c.what << ": the data are synced after the last write";
    // The new file gets its name by a rename or a link in that same directory. If the name came
    // before the sync, a crash between the two could leave o.ans with missing data.
    long named = find(calls, "(renameat2?|linkat)\\(.*, " + dir + ", \"o\\.ans\"", fileSync);
    EXPECT_GT(named, fileSync) << c.what << ": the name comes after the sync";
    // The directory is opened again for reading, and it is this new descriptor that gets synced.
    // Without that sync the data would be on disk, but the change of name could be lost in a
    // crash.
    long dirOpen = find(calls, "openat\\(" + dir + ", \"\\.\", O_RDONLY.*O_DIRECTORY.*\\) = (\\d+)", named);
    ASSERT_GT(dirOpen, named) << c.what;
    std::regex_search(calls[static_cast<size_t>(dirOpen)], m, std::regex(R"(= (\d+))"));
    EXPECT_GT(find(calls, "fsync\\(" + std::string(m[1]) + "\\)", dirOpen), dirOpen)
        << c.what << ": the directory is synced after the name";
    EXPECT_EQ(host.output("o.ans").substr(0, 4), c.begins) << c.what;
  }
}

}  // namespace

namespace {

// The check is the run of its arguments with the writes held back: its
// one failure is the run's own, with the run's reason.
TEST(BulletinCheck, FindsWhatWouldMakeARunFailAndWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(const BulletinHost&)> spoil;
    std::vector<std::string> arguments;
    // The status of the check itself: 1 when it finds a failure, 0 when there are warnings at
    // most. The number that the run would end with appears in the summary instead.
    int status;
    // A part of the report that must be there. It can be a warning although the status is 1, as
    // for a top10.cfg with LF alone, where a failure is found as well.
    const char* says;
  } cases[] = {
      {"a good host", [](const BulletinHost&) {}, {"t.ans", "o.ans"}, 0, "0 failures, 0 warnings"},
      {"a good host, what every run needs", [](const BulletinHost&) {}, {}, 0, "0 failures, 0 warnings"},
      {"no top10.cfg", [](const BulletinHost& h) { unlink((h.dir / "top10.cfg").c_str()); }, {}, 1,
       "check: cannot open top10.cfg"},
      {"LF line ends", [](const BulletinHost& h) { writeFileBytes(h.dir / "top10.cfg", "\nx\nout\\\ntpl\\\n"); }, {}, 1,
       "check: warning: top10.cfg ends its lines in LF alone"},
      // One line of a CR LF file: that value holds the LF and what follows.
      {"one line that ends in LF alone",
       [](const BulletinHost& h) { writeFileBytes(h.dir / "top10.cfg", "\r\nx\ny\r\nout\\\r\ntpl\\\r\n"); }, {}, 0,
       "check: warning: top10.cfg ends its lines in LF alone"},
      {"no output directory", [](const BulletinHost& h) { rmdir((h.dir / "out").c_str()); }, {}, 1,
       "check: cannot open out/"},
      {"no output directory, a run's arguments", [](const BulletinHost& h) { rmdir((h.dir / "out").c_str()); },
       {"t.ans", "o.ans"}, 1, "check: cannot create out/o.ans"},
      {"no data directory", [](const BulletinHost& h) { std::system(("rm -r '" + h.dir / "data'").c_str()); }, {}, 1,
       "check: cannot open data/Users.dat"},
      {"three callers",
       [](const BulletinHost& h) {
         // Three whole records of 92 bytes, where the run needs ten.
         std::string callers = readFileBytes(h.dir / "data/laston.dat");
         writeFileBytes(h.dir / "data/laston.dat", callers.substr(0, 3 * 92));
       },
       {"t.ans", "o.ans"}, 1, "laston.dat"},
      {"no history", [](const BulletinHost& h) { writeFileBytes(h.dir / "data/history.dat", ""); }, {}, 1,
       "history.dat"},
      {"a partial user", [](const BulletinHost& h) { writeFileBytes(h.dir / "data/Users.dat", std::string(1600, 'u')); },
       {}, 1, "Users.dat"},
      {"a template that is not there", [](const BulletinHost&) {}, {"nosuch.ans", "o.ans"}, 1,
       "check: cannot open tpl/nosuch.ans"},
      {"a read-only host file",
       [](const BulletinHost& h) { chmod((h.dir / "data/Users.dat").c_str(), 0444); }, {}, 1,
       "read-only: no write permission bit is set"},
      // A FIFO is opened without waiting and read as empty.
      {"the runner's own FIFO as a template",
       [](const BulletinHost& h) { mkfifo((h.dir / "tpl/f.ans").c_str(), 0600); }, {"f.ans", "o.ans"}, 0,
       "check: warning: the template tpl/f.ans is a FIFO: a run would wait for its writer"},
      {"the runner's own FIFO as top10.cfg",
       [](const BulletinHost& h) {
         // mkfifo fails when the name exists, so the real configuration goes first. The check then
         // works with an empty configuration, and passes with a warning.
         unlink((h.dir / "top10.cfg").c_str());
         mkfifo((h.dir / "top10.cfg").c_str(), 0600);
       },
       {}, 0, "check: warning: the configuration file top10.cfg is a FIFO: a run would wait for its writer"},
      {"a template whose first line ends in LF alone",
       [](const BulletinHost& h) { h.templateFile("lf.ans", "one\ntwo\r\n"); }, {"lf.ans", "o.ans"}, 0,
       "check: warning: the template tpl/lf.ans ends line 1 in LF alone"},
      {"a template of one byte, an LF",
       [](const BulletinHost& h) { h.templateFile("lf.ans", "\n"); }, {"lf.ans", "o.ans"}, 0,
       "check: warning: the template tpl/lf.ans ends line 1 in LF alone"},
      {"a template whose third line ends in LF alone",
       [](const BulletinHost& h) { h.templateFile("lf.ans", "one\r\ntwo\r\nthree\nfour\nfive"); }, {"lf.ans", "o.ans"},
       0,
       "check: warning: the template tpl/lf.ans ends line 3 in LF alone: a caller's terminal goes down in the same "
       "column there"},
      // A directory value that names where a walk starts.
      {"the root directory as the output directory",
       [](const BulletinHost& h) { writeFileBytes(h.dir / "top10.cfg", "\r\nx\r\n\\\r\ntpl\\\r\n"); }, {}, 0,
       "0 failures, 0 warnings"},
      {"an empty output line",
       [](const BulletinHost& h) { writeFileBytes(h.dir / "top10.cfg", "\r\nx\r\n\r\ntpl\\\r\n"); }, {}, 0,
       "check: warning: the output directory is empty: outputs go to the current directory"},
      // A listing without its output's name: the run would create the
      // output directory itself, which is no file, before it reads a thing.
      {"/us and three names", [](const BulletinHost&) {}, {"/us", "t.ans", "t.ans", "t.ans"}, 1,
       "check: cannot create out/"},
      {"/us and two names", [](const BulletinHost&) {}, {"/us", "t.ans", "t.ans"}, 1, "check: cannot create out/"},
      // A preview's run: its output is standard output, which needs no
      // output directory.
      {"a preview", [](const BulletinHost& h) { rmdir((h.dir / "out").c_str()); }, {"--preview", "t.ans"}, 0,
       "0 failures, 0 warnings"},
      {"a preview of a template that is not there", [](const BulletinHost&) {}, {"--preview", "none.ans"}, 1,
       "check: cannot open tpl/none.ans"},
      // The names in one argument, as a command tail gives them.
      {"a listing's names in one argument", [](const BulletinHost& h) { h.templateFile("b.ans", "\xF1"); },
       {"/us t.ans b.ans t.ans o.ans"}, 0, "0 failures, 0 warnings"},
      // What top10.cfg names is printed as the reason line prints a name.
      {"an output directory that would drive a terminal",
       [](const BulletinHost& h) { writeFileBytes(h.dir / "top10.cfg", "\r\n\r\nout\x1b]0;owned\a\x1b[2J\\\r\ntpl\\\r\n"); },
       {}, 1, "check: cannot open $'out\\033]0;owned\\a\\033[2J/'"},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    // Written before spoil, which may take directories away or add templates of its own.
    host.templateFile("t.ans", "%N1");
    c.spoil(host);
    std::vector<std::string> args{"--check"};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    // The listing is taken after spoil and compared after the check, so a file that the check
    // created in the host's directory would show.
    std::vector<std::string> before = listDirectory(host.dir.path);
    RunResult r = host.run(args);
    EXPECT_EQ(r.status, c.status) << c.what << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
    // The last line is the summary, with the verdict of the status.
    std::string summary = r.out.substr(r.out.rfind("bulletin: check: "));
    // The verdict in words is held against the status, so a report cannot end in good news with a
    // failing status or the other way round.
    EXPECT_NE(summary.find(c.status ? "a run would fail with status " : "nothing found would make a run fail"),
              std::string::npos)
        << c.what << ": " << summary;
    EXPECT_EQ(listDirectory(host.dir.path), before) << c.what << ": the check wrote something";
    // Some cases remove the output directory; where it is still there it must be as empty as
    // before.
    if (fileExists(host.dir / "out")) {
      EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{}) << c.what;
    }
  }
}

// A run as root would succeed there, so this is a warning, named once.
TEST(BulletinCheck, AsRootADirectoryOthersCanWriteOnTheWayToTheOutputs) {
  if (!runningAsRoot()) GTEST_SKIP() << "the check of the way to the outputs is made as root";
  BulletinHost host(standardHost());
  // 0775 lets the group write, which is enough for another account to change what lies in out/.
  chmod((host.dir / "out").c_str(), 0775);
  RunResult r = host.run({"--check"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string says =
      "check: warning: out/ is on the way to the outputs and another account may write it (owner root (uid 0), "
      "mode 0775)";
  size_t at = r.out.find(says);
  EXPECT_NE(at, std::string::npos) << r.out;
  // The search goes on behind the first hit, so a second naming of the same directory would be
  // found.
  EXPECT_EQ(r.out.find("out/ is on the way", at + says.size()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 failures, 1 warning: nothing found would make a run fail"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// --preview: the same run, its expansion on standard output, no file.
TEST(BulletinPreview, BothModesWriteToStandardOutputAndNoFile) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "%N1");
  // Each template holds its own file name, so the output shows which parts were written and in
  // what order.
  for (const char* t : {"h.ans", "b.ans", "f.ans"}) host.templateFile(t, std::string(t) + "\xF1");
  struct Case {
    // The same work asked for twice, once with an output's name and once as a preview without one.
    std::vector<std::string> run, preview;
  } cases[] = {
      {{"t.ans", "o.ans"}, {"--preview", "t.ans"}},
      {{"/us", "h.ans", "b.ans", "f.ans", "o.ans"}, {"--preview", "/us", "h.ans", "b.ans", "f.ans"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(host.run(c.run).status, 0);
    std::string written = host.output("o.ans");
    // The run's file has been read as the expected bytes; it goes, so that a file left by the
    // preview would be noticed.
    unlink((host.dir / "out/o.ans").c_str());
    std::vector<std::string> before = listDirectory(host.dir.path);
    RunResult r = host.run(c.preview);
    EXPECT_EQ(r.status, 0) << c.preview[1] << r.err;
    EXPECT_EQ(r.out, written) << c.preview[1];
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{}) << c.preview[1];
    EXPECT_EQ(listDirectory(host.dir.path), before) << c.preview[1];
  }
  // A failure: its status, and its line on standard error, after what
  // the expansion had written.
  unlink((host.dir / "tpl/f.ans").c_str());
  // Header and body are there and the footer is not, so the run fails late: standard output
  // already holds h.ans and the byte after it (six bytes), and the failure line must go to
  // standard error to stay out of the expansion.
  RunResult r = host.run({"--preview", "/us", "h.ans", "b.ans", "f.ans"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.substr(0, 6), "h.ans\xF1") << r.out;
  EXPECT_EQ(r.err.rfind("Runtime error 002 at ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("cannot open tpl/f.ans"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Runtime error"), std::string::npos);
  // No output directory is needed, and none is written.
  rmdir((host.dir / "out").c_str());
  EXPECT_EQ(host.run({"--preview", "t.ans"}).out, "JANE\x1b[1D%PA");
}

// Standard output that takes nothing (a full device): every program that
// writes there says so on standard error and fails, its usage and version
// too, the check's report, the dump and a preview among them.
TEST(Programs, SayWhenStandardOutputTakesNothing) {
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "%N1");
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
    bool failureLine;  // the run's failure line comes first, on standard error with a preview
  } cases[] = {
      {bulletinProgram(), {"--check", "t.ans", "o.ans"}, 1, false},
      {bulletinProgram(), {"--check"}, 1, false},
      {bulletinProgram(), {"--preview", "t.ans"}, 101, true},
      {toolProgram("dumphost"), {"."}, 1, false},
      {renderProgram(), {"--text", "tpl/t.ans"}, 1, false},
  };
  // The table holds the commands that write a report, a dump, a preview or text; the loop below
  // adds --help and --version of five programs, 5 x 2 = 10 cases more.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const std::string& program : {bulletinProgram(), setupProgram(), renderProgram(), toolProgram("mkhost"),
                                     toolProgram("dumphost")})
    for (const char* info : {"--help", "--version"}) all.push_back({program, {info}, 1, false});
  for (const Case& c : all) {
    std::string name = c.program.substr(c.program.rfind('/') + 1);
    std::string at = name + " " + c.args[0];
    // In sh -c the word after the script is $0 and the rest are $@, so the program and its
    // arguments need not be pasted into the script. exec replaces the shell, which makes the exit
    // status and the error text the program's own.
    std::vector<std::string> args{"-c", "exec \"$0\" \"$@\" >/dev/full", c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = runProgram("/bin/sh", args, host.dir.path);
    EXPECT_EQ(r.status, c.status) << at << r.err;
    std::string reason = name + ": cannot write standard output: No space left on device\n";
    // A preview is a run, so it gives the run's failure line first and then the reason; the others
    // must print the reason and nothing else.
    if (c.failureLine) {
      EXPECT_NE(r.err.find(reason), std::string::npos) << at << ": " << r.err;
      EXPECT_TRUE(isFailureLine(r.err.substr(0, r.err.find('\n') + 1), c.status)) << at << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, reason) << at;
    }
  }
}

// Standard output that stops taking bytes midway (a full disk, an I/O
// error) ends each program that writes a report or a dump with one reason
// line; what it took is the start of the whole, never a part of it twice.
TEST(Programs, SayWhenStandardOutputFailsMidway) {
  BulletinHost host(standardHost());
  // The template is long so that its preview and its rendered text pass the 40 bytes at which the
  // writes will fail.
  host.templateFile("t.ans", "%N1 %N2 %N3 %U1 %U2 %U3 %L1 %L2 %L3 %TP %TE %TN");
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;     // with a full disk
    // The preview alone tells the two causes apart by its status, 101 against 160; the other three
    // give 1 for both.
    int statusEio;  // with an I/O error
  } cases[] = {
      {bulletinProgram(), {"--check", "t.ans", "o.ans"}, 1, 1},
      {bulletinProgram(), {"--preview", "t.ans"}, 101, 160},
      {toolProgram("dumphost"), {"."}, 1, 1},
      {renderProgram(), {"--text", "tpl/t.ans"}, 1, 1},
  };
  for (const Case& c : cases) {
    std::string name = c.program.substr(c.program.rfind('/') + 1);
    std::string whole = runProgram(c.program, c.args, host.dir.path).out;
    // With 40 bytes or fewer the limit would not be passed, and the run would succeed.
    ASSERT_GT(whole.size(), 40u) << name;
    for (bool eio : {false, true}) {
      std::string at = name + " " + c.args[0] + (eio ? ", EIO" : ", ENOSPC");
      std::string taken = host.dir / "taken.out";
      std::vector<std::string> args{"-c", "exec \"$0\" \"$@\" >\"$TAKEN\"", c.program};
      args.insert(args.end(), c.args.begin(), c.args.end());
      Launch l{"/bin/sh", args, host.dir.path};
      // The library is preloaded into the shell and, through exec, into the program; it acts on
      // the file that standard output goes to and lets 40 bytes pass. A sanitizer's runtime
      // normally insists on being loaded first, so that check is turned off.
      l.environment = {"TAKEN=" + taken, "LD_PRELOAD=" FAULT_INJECT_LIBRARY,
                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", "FAULT_WRITE_PATH=/taken.out",
                       "FAULT_WRITE_LIMIT=40", eio ? "FAULT_WRITE_EIO=1" : "FAULT_WRITE_EIO=0"};
      RunResult r = run(l);
      EXPECT_EQ(r.status, eio ? c.statusEio : c.status) << at << r.err;
      std::string why = eio ? "Input/output error" : "No space left on device";
      EXPECT_NE(r.err.find(name + ": cannot write standard output: " + why + "\n"), std::string::npos) << at << r.err;
      // The file holds the first 40 bytes and no more: writing a partly taken block again from its
      // start would put some bytes there twice.
      EXPECT_EQ(readFileBytes(taken), whole.substr(0, 40)) << at;
    }
  }
}

// -h and -V as the whole command line of every program, as --help and
// --version; every line of the usage fits 80 columns.
TEST(Programs, TakeTheShortAndLongInfoRequests) {
  for (const std::string& program : {bulletinProgram(), setupProgram(), renderProgram(), toolProgram("mkhost"),
                                     toolProgram("dumphost")}) {
    std::string name = program.substr(program.rfind('/') + 1);
    for (const char* help : {"-h", "--help"}) {
      // Run in the root directory, where the test has set up no host: the answer must not depend
      // on a top10.cfg.
      RunResult r = runProgram(program, {help}, "/");
      EXPECT_EQ(r.status, 0) << name << " " << help;
      EXPECT_EQ(r.out.rfind("Usage: ", 0), 0u) << name << " " << help << ": " << r.out;
      for (const std::string& line : splitLines(r.out)) EXPECT_LE(line.size(), 80u) << name << ": " << line;
    }
    for (const char* version : {"-V", "--version"}) {
      RunResult r = runProgram(program, {version}, "/");
      EXPECT_EQ(r.status, 0) << name << " " << version;
      EXPECT_EQ(r.out.rfind(name + " 1.", 0), 0u) << name << " " << version << ": " << r.out;
    }
  }
  // The renderer takes them wherever it takes --help.
  EXPECT_EQ(runProgram(renderProgram(), {"--version", "x.ans"}, "/").out.rfind("render 1.", 0), 0u);
  EXPECT_EQ(runProgram(renderProgram(), {"x.ans", "-V"}, "/").status, 0);
  EXPECT_EQ(runProgram(renderProgram(), {"-h", "x.ans"}, "/").out.rfind("Usage: ", 0), 0u);
}

}  // namespace

namespace {

// Warnings: a run would succeed, but callers would see something wrong.
// A folder value is the prefix of the names a run composes: without words,
// --check judges the folder that holds those names (the value up to its
// last backslash), so it passes exactly where the runs of both modes pass.
TEST(BulletinCheck, WithoutWordsReadsFolderValuesAsPrefixes) {
  struct Case {
    const char* what;
    const char* outputValue;
    const char* templateValue;
    const char* templatePrefix;  // the templates' names start with it, in the board's directory
    int status;                  // of the runs and of the check's verdict (0 or not)
  } cases[] = {
      {"folders, as usual", "out\\", "tpl\\", nullptr, 0},
      {"an output prefix without a folder", "odir", "tpl\\", nullptr, 0},
      {"a template prefix without a folder", "out\\", "t", "t", 0},
      {"a prefix inside a folder", "out\\o-", "tpl\\", nullptr, 0},
      {"a prefix inside a missing folder", "none\\o-", "tpl\\", nullptr, 3},
      {"a missing output folder", "none\\", "tpl\\", nullptr, 3},
      {"a missing template folder", "out\\", "none\\", nullptr, 3},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    // The four lines in order: an empty system folder, an extra value, the output value and the
    // template value.
    writeFileBytes(host.dir / "top10.cfg", std::string("\r\nx\r\n") + c.outputValue + "\r\n" + c.templateValue + "\r\n");
    for (const char* name : {"t.ans", "h.ans", "b.ans", "f.ans"}) {
      std::string bytes = std::string(name) + "\r\n";
      // With the prefix t the name t.ans becomes tt.ans in the host's directory; the folder tpl/
      // is not involved.
      if (c.templatePrefix) writeFileBytes(host.dir / (std::string(c.templatePrefix) + name), bytes);
      else host.templateFile(name, bytes);
    }
    // Both modes run first, and their real status is what the check's verdict is measured against.
    RunResult bulletinMode = host.run({"t.ans", "o.ans"});
    RunResult listMode = host.run({"/us", "h.ans", "b.ans", "f.ans", "o.ans"});
    EXPECT_EQ(bulletinMode.status, c.status) << c.what << bulletinMode.err;
    EXPECT_EQ(listMode.status, c.status) << c.what << listMode.err;
    RunResult checked = host.run({"--check"});
    // The check exits with 1 where the runs exit with 3; the 3 appears in its text.
    EXPECT_EQ(checked.status, c.status == 0 ? 0 : 1) << c.what << ": " << checked.out;
    if (c.status != 0) {
      EXPECT_NE(checked.out.find("a run would fail with status " + std::to_string(c.status)), std::string::npos)
          << c.what << ": " << checked.out;
    }
  }
}

// With empty folder values and no names, a listing's templates are standard
// input and its output standard output: the check reads the input as the
// run does and passes where the run passes.
TEST(BulletinCheck, TemplatesOnStandardInputAreReadAsTheRunReadsThem) {
  BulletinHost host(standardHost());
  writeFileBytes(host.dir / "top10.cfg", "\r\nx\r\n\r\n\r\n");
  RunResult ran = host.run({"/us"}, "head\r\n");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out.rfind("head\r\n", 0), 0u) << ran.out;
  // The check gets the same input as the run, since it reads its templates from there; without it
  // the two would not be judging the same thing.
  RunResult checked = host.run({"--check", "/us"}, "head\r\n");
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find("0 failures"), std::string::npos) << checked.out;
}

// Folder values that start with a dot name folders as any other: a hidden
// folder of two characters, and one reached through "..".
TEST(BulletinRun, FolderValuesThatStartWithADot) {
  for (const char* value : {".t\\", ".\\tpl\\", "..\\TPL\\"}) {
    BulletinHost host(standardHost());
    // The second character tells the three values apart: t for the hidden .t, a backslash for
    // .\tpl\, a dot for ..\TPL\.
    std::string folder = value[1] == 't' ? ".t" : "tpl";
    if (value[1] == 't') {
      ASSERT_EQ(rename((host.dir / "tpl").c_str(), (host.dir / ".t").c_str()), 0);
    }
    std::string board = host.dir.path;
    if (value[1] == '.') {
      // The board one folder down, its templates beside it in another case.
      ASSERT_EQ(mkdir((host.dir / "board").c_str(), 0755), 0);
      for (const char* moved : {"data", "out", "top10.cfg"})
        ASSERT_EQ(rename((host.dir / moved).c_str(), (host.dir / ("board/" + std::string(moved))).c_str()), 0);
      board = host.dir / "board";
    }
    writeFileBytes(board + "/top10.cfg", std::string("\r\nx\r\nout\\\r\n") + value + "\r\n");
    // Written through the folder's real name on disk, not through the configured value, which in
    // one case is spelled differently.
    writeFileBytes(host.dir / (folder + "/t.ans"), "%N1");
    RunResult r = runProgram(bulletinProgram(), {"t.ans", "o.ans"}, board);
    EXPECT_EQ(r.status, 0) << value << r.err;
    EXPECT_EQ(readFileBytes(board + "/out/o.ans").rfind("JANE", 0), 0u) << value;
  }
  // A system folder of two characters that starts with a dot, named in the
  // reason of a host file that ends inside a record.
  BulletinHost host(standardHost());
  ASSERT_EQ(mkdir((host.dir / ".h").c_str(), 0755), 0);
  ASSERT_EQ(rename((host.dir / "data").c_str(), (host.dir / ".h/data").c_str()), 0);
  // One whole record of 1567 bytes and ten of the next: the first can be read, the second cannot,
  // and the reason has to name the file by its dotted folder.
  ASSERT_EQ(truncate((host.dir / ".h/data/Users.dat").c_str(), 1567 + 10), 0);
  writeFileBytes(host.dir / "top10.cfg", ".h\\\r\nx\r\nout\\\r\ntpl\\\r\n");
  host.templateFile("t.ans", "%N1");
  RunResult r = host.run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 100) << r.err;
  EXPECT_NE(r.err.find("cannot read a whole record of .h/data/Users.dat (" + host.dir.path + "/.h/data/Users.dat)"),
            std::string::npos)
      << r.err;
}

// A template that is no regular file but that a run reads (its own FIFO,
// /dev/null) is a warning of the check, never a failure: the check passes
// where the run passes.
TEST(BulletinCheck, AnInputThatTheRunReadsIsNoFailure) {
  struct Case {
    const char* what;
    const char* templateValue;
    const char* name;
    const char* says;
  } cases[] = {
      {"/dev/null as the template", "/dev/\\", "null", "is not a regular file: a run reads it as it comes"},
      {"the runner's own FIFO", "tpl\\", "t.fifo", "is a FIFO: a run would wait for its writer"},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    writeFileBytes(host.dir / "top10.cfg", std::string("\r\nx\r\nout\\\r\n") + c.templateValue + "\r\n");
    // Nothing in this test writes to the FIFO, so a check that waited for a writer as a run does
    // would hang here.
    ASSERT_EQ(mkfifo((host.dir / "tpl/t.fifo").c_str(), 0600), 0);
    RunResult checked = host.run({"--check", c.name, "o.ans"});
    EXPECT_EQ(checked.status, 0) << c.what << ": " << checked.out;
    EXPECT_NE(checked.out.find(c.says), std::string::npos) << c.what << ": " << checked.out;
    // The count makes sure that the warning is neither taken for a failure nor given twice.
    EXPECT_NE(checked.out.find("0 failures, 1 warning"), std::string::npos) << c.what << ": " << checked.out;
  }
}

TEST(BulletinCheck, WarnsOfAListingThatCannotScroll) {
  struct Case {
    const char* what;
    // Users besides SYSOP, whose record 0 is not listed: a listing's height is this number plus
    // one header row and one footer row.
    int users;
    std::string body;
    bool warns;
  } cases[] = {
      {"30 users, a body without a line end", 30, "\xF1", true},
      {"30 users, a body ending in CR LF ESC[1A", 30, "\xF1\r\n\x1b[1A", false},
      {"20 users fit a screen", 20, "\xF1", false},
      // A header line, the users, the footer's row: 24 rows fit the
      // screen's 25 with the cursor's, 25 and 26 do not.
      {"a listing of 24 rows", 22, "\xF1", false},
      {"a listing of 25 rows", 23, "\xF1", true},
      {"a listing of 26 rows", 24, "\xF1", true},
  };
  for (const Case& c : cases) {
    std::string users = userLine("SYSOP");
    for (int i = 0; i < c.users; ++i) users += userLine("U" + std::to_string(i));
    BulletinHost host(users + tenCallers() + historyLine(""));
    host.templateFile("h.ans", "Users\r\n");
    host.templateFile("b.ans", c.body);
    host.templateFile("f.ans", "End");
    RunResult r = host.run({"--check", "/us", "h.ans", "b.ans", "f.ans", "o.ans"});
    EXPECT_EQ(r.status, 0) << c.what << r.out;
    // Compared in both directions: a warning where none is due fails as well as a missing one.
    EXPECT_EQ(r.out.find("check: warning: the body template tpl/b.ans has no line end") != std::string::npos, c.warns)
        << c.what << r.out;
    if (c.warns) {
      // For 23 users the line must say 25 rows: 1 + 23 + 1.
      EXPECT_NE(r.out.find("and the listing is " + std::to_string(c.users + 2) + " rows tall"), std::string::npos)
          << c.what << r.out;
    }
  }
}

TEST(BulletinCheck, WarnsOfUtf8LineArtOnly) {
  // The cases test the range at its ends: E2 94 80 and E2 96 A3 warn, E2 96 A4 does not. With
  // 65535 bytes before it the sequence begins on the last byte of a 64 KiB block and ends in the
  // next one, and must still be found, at its offset in the whole file.
  struct Case {
    const char* what;
    std::string bytes;
    bool warns;
    long at = -1;  // the byte the warning names
  } cases[] = {
      {"a UTF-8 box-drawing line", "A\xE2\x94\x82" "B", true, 1},
      {"the first of the range", "\xE2\x94\x80", true, 0},
      // Across the reads of a large template: the offset in the whole file.
      {"across a block's end", std::string(65535, 'x') + "\xE2\x94\x82", true, 65535},
      {"past a block", std::string(70000, 'x') + "\xE2\x94\x82", true, 70000},
      {"a UTF-8 shade", "\xE2\x96\x91", true},
      {"the last of the range", "\xE2\x96\xA3", true},
      {"just past it", "\xE2\x96\xA4", false},
      {"two-byte sequences, as CP437 art has", "\xC3\xA9\xC4\xBA", false},
      {"CP437 line art", "\xC9\xCD\xBB\xB3\xDB\xB0", false},
      {"after the end of the text", "ok\x1A\xE2\x94\x82", false},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    host.templateFile("t.ans", c.bytes);
    RunResult r = host.run({"--check", "t.ans", "o.ans"});
    EXPECT_EQ(r.status, 0) << c.what << r.out;
    EXPECT_EQ(r.out.find("holds UTF-8 line art") != std::string::npos, c.warns) << c.what << r.out;
    // Cases that leave at as -1 check the warning without its offset.
    if (c.at >= 0) {
      EXPECT_NE(r.out.find("holds UTF-8 line art (at byte " + std::to_string(c.at) + ")"), std::string::npos)
          << c.what << r.out;
    }
  }
  // Neither the art set nor the shipped templates and menu warn.
  BulletinHost host(standardHost());
  std::vector<std::string> shipped;
  for (const std::string& dir : {std::string(SOURCE_DIR) + "/examples/templates", std::string(SOURCE_DIR) + "/examples"})
    for (const std::string& name : listDirectory(dir))
      if (name.size() > 4 && strcasecmp(name.substr(name.size() - 4).c_str(), ".ans") == 0)
        shipped.push_back(dir + "/" + name);
  std::vector<std::string> art = artFiles();
  // An empty set would go through the loop below without a single check, so the sizes are tested
  // first.
  ASSERT_GE(art.size(), kGeneratedArtFloor) << "the art set is missing from " << GENERATED_ART_DIR;
  ASSERT_EQ(shipped.size(), 5u) << "the shipped templates and menu are missing";
  for (const std::vector<std::string>* set : {&art, &shipped}) {
    for (const std::string& path : *set) {
      std::string name = path.substr(path.rfind('/') + 1);
      // Each file is copied into the host's template folder under its own name and checked as a
      // run's template.
      host.templateFile(name, readFileBytes(path));
      RunResult r = host.run({"--check", name, "o.ans"});
      // Only the words about UTF-8 matter here; the status is not tested, which leaves room for
      // other findings.
      EXPECT_EQ(r.out.find("UTF-8"), std::string::npos) << name << ": " << r.out;
    }
  }
}

}  // namespace
