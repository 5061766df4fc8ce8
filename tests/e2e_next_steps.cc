// Every failure says what to do, within its one reason line: a missing
// top10.cfg, a missing install.ans, a missing console font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/support.h"

namespace {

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
}

}  // namespace
