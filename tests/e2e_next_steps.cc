// Every failure says what to do, within its one reason line: a missing
// top10.cfg, a missing install.ans, a missing console font, a composed
// name cut to its 79 characters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>

#include "tests/support/support.h"

namespace {

// Runs the programs in a fresh temporary directory that lacks one thing they need, then checks the
// exit status and the advice on standard error. Each test pairs countLines, which counts newlines
// so that an unended line counts as 0, with searches for the wording, so advice spread over two
// lines fails.
int countLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(NextSteps, AMissingTopTenConfigNamesTheExample) {
  TempDir dir;
  for (const std::string& program : {bulletinProgram(), setupProgram()}) {
    RunResult r = runProgram(program, program == bulletinProgram() ? std::vector<std::string>{"t.ans", "o.ans"}
                                                                   : std::vector<std::string>{},
                             dir.path);
    EXPECT_EQ(r.status, 2) << program;
    EXPECT_EQ(countLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot open top10.cfg (" + dir.path + "/top10.cfg): No such file or directory: run the "
                         "program in the board's directory, or start a trial board from the example in a new "
                         "folder: bulletin-mkhost /"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("/share/bulletin-screens/host.txt ~/trial-board\n"), std::string::npos) << r.err;
  }
}

TEST(NextSteps, AMissingMenuNamesTheFileAndTheExample) {
  TempDir dir;
  writeFileBytes(dir / "top10.cfg", "a\\\r\n\r\n\r\n\r\n");
  RunResult r = runProgram(setupProgram(), {}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("File not found."), std::string::npos) << r.out;
  EXPECT_EQ(countLines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("there is no install.ans, the menu it draws, in " + dir.path + ": copy the example's, /"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("/share/bulletin-screens/install.ans\n"), std::string::npos) << r.err;
}

TEST(NextSteps, AMissingConsoleFontNamesItsPackageAndTheOption) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root to hide the console fonts in a mount namespace");
  TempDir dir;
  writeFileBytes(dir / "f.ans", "X");
  RunResult r = runProgram("/usr/bin/unshare",
                           {"-m", "/bin/sh", "-c",
                            "if [ -d /usr/share/consolefonts ]; then mount -t tmpfs none /usr/share/consolefonts || exit 9; fi; "
                            "exec \"$0\" --png -o f.png f.ans",
                            renderProgram()},
                           dir.path);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(countLines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("install Debian's console-data, or name a PSF font with --font FILE"), std::string::npos)
      << r.err;
  // A console font that is there but no font is its own reason, with no
  // word of installing what is installed.
  r = runProgram("/usr/bin/unshare",
                 {"-m", "/bin/sh", "-c",
                  "mkdir -p /usr/share/consolefonts && mount -t tmpfs none /usr/share/consolefonts || exit 9; "
                  "echo not a font | gzip > /usr/share/consolefonts/default8x16.psf.gz || exit 9; "
                  "exec \"$0\" --png -o f.png f.ans",
                  renderProgram()},
                 dir.path);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(countLines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("/usr/share/consolefonts/default8x16.psf.gz"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("install Debian's console-data"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A composed name keeps its first 79 characters: a failure on a cut name
// says so with the whole name and the way out, and --check warns of each
// folder value that makes a cut name, with or without a failure.
TEST(NextSteps, ACutNameIsNamedInTheReasonAndWarnedOf) {
  struct Case {
    const char* what;
    int folderLine;  // the top10.cfg line given a long absolute value: 1, 3 or 4
    int length;      // that value's length, its backslash included
    std::vector<std::string> args;
    int status;
    const char* cutName;  // the whole name the reason and the warning show, after the value; "" for none
    bool failsOnIt;       // the run fails on the cut name
  } cases[] = {
      // data\history.dat is the longest of the host files' names.
      {"host files at 79", 1, 79 - 16, {"t.ans", "o.ans"}, 0, "", false},
      {"host files at 80", 1, 80 - 16, {"t.ans", "o.ans"}, 2, "data\\history.dat", true},
      {"a template at 79", 4, 79 - 5, {"t.ans", "o.ans"}, 0, "", false},
      {"a template at 80", 4, 80 - 5, {"t.ans", "o.ans"}, 2, "t.ans", true},
      {"a body past 79", 4, 79 - 5, {"/us", "h.ans", "body.ans", "f.ans", "o.ans"}, 2, "body.ans", true},
      {"an output past 79", 3, 79 - 4, {"t.ans", "o.ans"}, 0, "o.ans", false},
      {"a preview's output", 3, 79 - 4, {"--preview", "t.ans", "o.ans"}, 0, "", false},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    host.templateFile("t.ans", "%N1");
    for (const char* name : {"h.ans", "body.ans", "f.ans"}) host.templateFile(name, "x");
    // The long value names a folder that holds what the short one did.
    std::string folder = host.dir.path + "/" + std::string(static_cast<size_t>(c.length) - host.dir.path.size() - 2, 'p');
    ASSERT_EQ(folder.size() + 1, static_cast<size_t>(c.length)) << c.what;
    if (c.folderLine == 1) {
      // The host files stay in data\ below the long folder.
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
      ASSERT_EQ(rename((host.dir / "data").c_str(), (folder + "/data").c_str()), 0);
    } else {
      ASSERT_EQ(rename((host.dir / (c.folderLine == 3 ? "out" : "tpl")).c_str(), folder.c_str()), 0);
    }
    std::string lines[4] = {"", "x", "out\\", "tpl\\"};
    lines[c.folderLine - 1] = folder + "\\";
    writeFileBytes(host.dir / "top10.cfg", lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n");
    std::string whole = *c.cutName ? folder + "\\" + c.cutName : "";
    RunResult r = host.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    std::string said = "the name " + whole + " (" + std::to_string(whole.size()) +
                       " characters) was cut to its first 79: give top10.cfg a shorter folder value, or a relative one\n";
    if (c.failsOnIt) {
      EXPECT_EQ(countLines(r.err), 1) << r.err;
      // The system's reason stays, and the cut follows it.
      EXPECT_NE(r.err.find(": No such file or directory; " + said), std::string::npos) << c.what << ": " << r.err;
    } else {
      EXPECT_EQ(r.err.find("was cut"), std::string::npos) << c.what << ": " << r.err;
    }
    std::vector<std::string> check = c.args;
    check.insert(check.begin(), "--check");
    RunResult checked = host.run(check);
    EXPECT_EQ(checked.status, c.status == 0 ? 0 : 1) << c.what << checked.out;
    const char* folderName = c.folderLine == 1 ? "system" : c.folderLine == 3 ? "output" : "template";
    std::string warning = std::string("check: warning: the ") + folderName + " directory of top10.cfg (line " +
                          std::to_string(c.folderLine) + ") makes the name " + whole + " (" +
                          std::to_string(whole.size()) + " characters), which a run cuts to its first 79: give " +
                          "top10.cfg a shorter folder value, or a relative one\n";
    EXPECT_EQ(checked.out.find(warning) != std::string::npos, *c.cutName != '\0') << c.what << ": " << checked.out;
    EXPECT_EQ(checked.out.find("cuts to its first") != std::string::npos, *c.cutName != '\0') << c.what << ": " << checked.out;
  }
}

// Without words, a folder value that leaves no room for a name is warned of.
TEST(NextSteps, CheckWithoutWordsWarnsOfAValueWithNoRoomForAName) {
  for (int length : {78, 79}) {
    BulletinHost host(standardHost());
    std::string folder = host.dir.path + "/" + std::string(static_cast<size_t>(length) - host.dir.path.size() - 2, 'p');
    ASSERT_EQ(rename((host.dir / "tpl").c_str(), folder.c_str()), 0);
    writeFileBytes(host.dir / "top10.cfg", "\r\nx\r\nout\\\r\n" + folder + "\\\r\n");
    RunResult checked = host.run({"--check"});
    std::string warning = "check: warning: the template directory of top10.cfg (line 4) is " + std::to_string(length) +
                          " characters, so a run cuts every name made from it to its first 79: give top10.cfg a "
                          "shorter folder value, or a relative one\n";
    EXPECT_EQ(checked.out.find(warning) != std::string::npos, length == 79) << length << ": " << checked.out;
  }
}

}  // namespace

namespace {

// A failure on a name composed from a value of top10.cfg names the line to
// fix, or what to make, within its one reason line.
TEST(NextSteps, AFailureOnAComposedNameNamesItsLine) {
  struct Case {
    const char* what;
    const char* config;  // top10.cfg's bytes
    std::vector<std::string> args;
    int status;
    std::string step;  // the end of the reason line
  } cases[] = {
      {"a wrong system folder", "nowhere\\\r\nx\r\nout\\\r\ntpl\\\r\n", {"t.ans", "o.ans"}, 3,
       "; line 1 of top10.cfg names the system folder ('nowhere\\'): fix it with bulletin-setup, key 1\n"},
      {"a missing template", "\r\nx\r\nout\\\r\ntpl\\\r\n", {"missing.ans", "o.ans"}, 2,
       "/share/bulletin-screens/templates, or fix line 4 with bulletin-setup, key 4\n"},
      {"a missing output folder", "\r\nx\r\ngone\\\r\ntpl\\\r\n", {"t.ans", "o.ans"}, 3,
       "; line 3 of top10.cfg names the output folder ('gone\\'): mkdir gone/, or fix line 3 with bulletin-setup, "
       "key 3\n"},
      {"a template folder value without its backslash", "\r\nx\r\nout\\\r\ntpl\r\n", {"t.ans", "o.ans"}, 2,
       "; 'tpl' is a folder: end line 4 of top10.cfg with a backslash\n"},
      {"an output folder value without its backslash", "\r\nx\r\nout\r\ntpl\\\r\n", {"t.ans", "sub\\o.ans"}, 3,
       "; 'out' is a folder: end line 3 of top10.cfg with a backslash\n"},
      {"lines that end in LF alone", "\nx\nout\\\ntpl\\\n", {"t.ans", "o.ans"}, 3,
       "; its lines must end in CR LF: save it again with bulletin-setup\n"},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    host.templateFile("t.ans", "%N1");
    writeFileBytes(host.dir / "top10.cfg", c.config);
    RunResult r = host.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    EXPECT_EQ(countLines(r.err), 1) << c.what << r.err;
    ASSERT_GE(r.err.size(), c.step.size()) << c.what << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.step.size()), c.step) << c.what << r.err;
    // --check without words warns of a value without its backslash.
    if (c.step.find("backslash") != std::string::npos) {
      RunResult check = host.run({"--check"});
      std::string said = check.out + check.err;
      EXPECT_NE(said.find("names a folder but lacks its closing backslash"), std::string::npos) << c.what << said;
      EXPECT_NE(said.find(c.step.substr(2, c.step.size() - 3)), std::string::npos) << c.what << said;
    }
  }
}

// An output folder that the run may not write names its owner and mode.
TEST(NextSteps, AClosedOutputFolderNamesItsOwnerAndMode) {
  NEED_SECOND_ACCOUNT(who);
  OwnedBoard b(who, BoardOutput::kNone);
  ASSERT_EQ(chmod((b / "out").c_str(), 0555), 0);
  RunResult r = b.run({"t.ans", "o.ans"});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("Permission denied; out/ belongs to " + accountName(*who)), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(mode 0555): chmod u+w out/, or chown it to the account that runs bulletin\n"),
            std::string::npos)
      << r.err;
}

}  // namespace

namespace {

// --check says what it read and prepared before its verdict: top10.cfg
// with its path and owner, the folders its values make, each template,
// each host file with its records, and the output it did not write.
TEST(NextSteps, TheCheckSaysWhatItRead) {
  BulletinHost host(standardHost());
  for (const char* t : {"h.ans", "b.ans", "f.ans"}) host.templateFile(t, "x");
  RunResult r = host.run({"--check", "/us", "h.ans", "b.ans", "f.ans", "o.ans"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& line :
       {"bulletin: check: read top10.cfg (" + host.dir.path + "/top10.cfg), owner " ,
        std::string("bulletin: check: its folders: the host files in data/, outputs in out/, templates in tpl/\n"),
        std::string("bulletin: check: read the template tpl/h.ans\n"),
        std::string("bulletin: check: read the template tpl/b.ans\n"),
        std::string("bulletin: check: read the template tpl/f.ans\n"),
        std::string("bulletin: check: read the host file data/Users.dat: 3 records\n"),
        std::string("bulletin: check: read the host file data/laston.dat: 10 records\n"),
        std::string("bulletin: check: prepared the output out/o.ans, and wrote nothing\n")})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.rfind("bulletin: check: 0 failures, 0 warnings: nothing found would make a run fail\n"),
            r.out.size() - std::string("bulletin: check: 0 failures, 0 warnings: nothing found would make a run fail\n").size());
  EXPECT_FALSE(fileExists(host.dir / "out/o.ans"));
}

}  // namespace

namespace {

// A users file that no host wrote lists as garbage without a failure:
// --check warns of it, naming the first record and why.
TEST(NextSteps, TheCheckWarnsOfUsersNoHostWrites) {
  struct Case {
    const char* what;
    void (*spoil)(std::string& users);
    const char* said;  // nullptr: no warning
  } cases[] = {
      {"the host's own", [](std::string&) {}, nullptr},
      {"a name that fills its room",
       [](std::string& u) {
         u[0] = static_cast<char>(125);
         for (int i = 1; i <= 125; ++i) u[static_cast<size_t>(i)] = 'A';
       },
       nullptr},
      {"a name's length byte past its room", [](std::string& u) { u[1567] = static_cast<char>(200); },
       "holds 1 record that no host writes (record 2: its name says 200 bytes, past the 125 of its room)"},
      {"a control byte in a name", [](std::string& u) { u[2] = '\x1b'; },
       "holds 1 record that no host writes (record 1: its name holds the control byte 27)"},
      {"text B's length past its room", [](std::string& u) { u[2 * 1567 + 166] = static_cast<char>(114); },
       "(record 3: its text B says 114 bytes, past the 113 of its room)"},
  };
  for (const Case& c : cases) {
    BulletinHost host(standardHost());
    std::string users = readFileBytes(host.dir / "data/Users.dat");
    c.spoil(users);
    writeFileBytes(host.dir / "data/Users.dat", users);
    RunResult r = host.run({"--check"});
    EXPECT_EQ(r.status, 0) << c.what << r.out;
    if (c.said) {
      EXPECT_NE(r.out.find(c.said), std::string::npos) << c.what << r.out;
      EXPECT_NE(r.out.find("1 warning"), std::string::npos) << c.what << r.out;
    } else {
      EXPECT_EQ(r.out.find("no host writes"), std::string::npos) << c.what << r.out;
    }
  }
}

}  // namespace

namespace {

// Every name a message echoes comes out on one line that no terminal acts
// on: a control character and a quote in it are in the shell's $'...'
// form, never raw.
TEST(NextSteps, EchoedNamesAreQuoted) {
  const std::string odd = "a\x1b]0;x\a'b";  // a retitling sequence and a quote
  const std::string shown = "a\\033]0;x\\a\\'b";
  BulletinHost host(standardHost());
  host.templateFile("t.ans", "x");
  ASSERT_EQ(mkdir((host.dir / odd).c_str(), 0755), 0);
  ASSERT_EQ(mkdir((host.dir / (odd + "/data")).c_str(), 0755), 0);
  writeFileBytes(host.dir / (odd + "/data/Users.dat"), "");
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string dir;
    std::string config;  // top10.cfg's bytes; empty: the host's own
  } cases[] = {
      {"a missing template", bulletinProgram(), {"t.ans", "o.ans"}, host.dir.path,
       "\r\nx\r\nout\\\r\n" + odd + "\\\r\n"},
      {"a missing output folder", bulletinProgram(), {"t.ans", "o.ans"}, host.dir.path,
       "\r\nx\r\n" + odd + "x\\\r\ntpl\\\r\n"},
      {"--check of a missing template", bulletinProgram(), {"--check", "t.ans", "o.ans"}, host.dir.path,
       "\r\nx\r\nout\\\r\n" + odd + "\\\r\n"},
      {"bulletin-render of a missing file", renderProgram(), {"--text", odd + ".ans"}, host.dir.path, ""},
      {"bulletin-dumphost of a missing folder", toolProgram("dumphost"), {odd + "x"}, host.dir.path, ""},
      {"bulletin-mkhost into a board", toolProgram("mkhost"), {"-", odd}, host.dir.path, ""},
      {"bulletin-setup without its menu", setupProgram(), {}, host.dir / odd, ""},
  };
  std::string own = readFileBytes(host.dir / "top10.cfg");
  writeFileBytes(host.dir / (odd + "/top10.cfg"), own);
  for (const Case& c : cases) {
    writeFileBytes(host.dir / "top10.cfg", c.config.empty() ? own : c.config);
    RunResult r = runProgram(c.program, c.args, c.dir, c.program == toolProgram("mkhost") ? standardHost() : "5");
    // Without a terminal, setup's standard output is its screen, escapes and all.
    std::string said = c.program == setupProgram() ? r.err : r.out + r.err;
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(said.find('\a'), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find("$'"), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find(shown), std::string::npos) << c.what << ": " << said;
  }
}

}  // namespace
