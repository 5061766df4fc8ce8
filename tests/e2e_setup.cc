// setup in a real terminal (tmux, 80 x 25): the screen compared with the
// screen model's, characters and colours; keys, exits and terminal modes.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "console/ansi_renderer.h"
#include "console/cp437.h"
#include "tests/support/support.h"
#include "tests/support/terminal_script.h"
#include "console/text_screen.h"
#include "tests/support/tmux_session.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The model's screen as the terminal should show it.
TerminalScreen shownScreen(int columns = 80, int rows = 25) {
  TerminalScreen s(static_cast<size_t>(rows), std::vector<TerminalCell>(static_cast<size_t>(columns)));
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      const Cell& c = cellAt(consoleScreen(), x, y);
      uint8_t utf8[4];
      size_t n = encodeGlyph(c.character, utf8);
      s[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] =
          TerminalCell{std::string(reinterpret_cast<char*>(utf8), n), kAnsiOfPc[c.attribute & 7],
                       kAnsiOfPc[(c.attribute >> 4) & 7], (c.attribute & 8) != 0, (c.attribute & 0x80) != 0};
    }
  }
  return s;
}

TerminalScreen modelScreen(const std::string& bytes, int columns = 80, int rows = 25) {
  resetScriptedConsole(columns, rows);
  resetDrawing();
  drawBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  return shownScreen(columns, rows);
}

// The differing cells, at most a few, as text.
std::string differences(const TerminalScreen& expected, const TerminalScreen& actual) {
  std::string out;
  int count = 0;
  for (size_t y = 0; y < expected.size(); ++y) {
    for (size_t x = 0; x < expected[y].size(); ++x) {
      const TerminalCell &e = expected[y][x], &a = actual[y][x];
      if (e.glyph == a.glyph && e.foreground == a.foreground && e.background == a.background && e.bold == a.bold &&
          e.blink == a.blink)
        continue;
      if (++count <= 5)
        out += "row " + std::to_string(y + 1) + " col " + std::to_string(x + 1) + ": expected '" + e.glyph + "' " +
               std::to_string(e.foreground) + "/" + std::to_string(e.background) + (e.bold ? " bold" : "") +
               (e.blink ? " blink" : "") + ", got '" + a.glyph + "' " + std::to_string(a.foreground) + "/" +
               std::to_string(a.background) + (a.bold ? " bold" : "") + (a.blink ? " blink" : "") + "\n";
    }
  }
  if (count) out += std::to_string(count) + " cells differ\n";
  return out;
}

class SetupTerminal : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<TmuxSession> session;

  void SetUp() override {
    if (!tmuxAvailable()) SKIP_OR_FAIL("tmux is not installed");
    writeFileBytes(dir / "top10.cfg", "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
    writeFileBytes(dir / "install.ans", readFileBytes(std::string(SOURCE_DIR) + "/examples/install.ans"));
  }
  // After setup the shell writes "AFTER" in whatever colours setup left.
  // before: what the shell writes first, by printf.
  void start(int columns = 80, int rows = 25, const std::string& before = "") {
    session = std::make_unique<TmuxSession>(
        dir.path,
        "sh -c '" + (before.empty() ? "" : "printf \"" + before + "\"; ") + "echo $$ > setup.pid; exec \"$0\"' '" +
            setupProgram() +
            "'; s=$?; stty -a > stty.txt; printf AFTER; echo $s > status.txt",
        columns, rows);
  }
  // The process id of the setup this test started, once its shell wrote it.
  pid_t setupPid() {
    EXPECT_TRUE(session->waitForFile(dir / "setup.pid"));
    pid_t pid = 0;
    for (int tries = 0; tries < 100 && pid <= 0; ++tries, usleep(10000))
      pid = static_cast<pid_t>(std::atoi(readFileBytes(dir / "setup.pid").c_str()));
    EXPECT_GT(pid, 0) << "setup.pid holds no process id";
    return pid;
  }
  // Signals the setup this test started, by its own process id.
  void signalSetup(int sig) {
    pid_t pid = setupPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
  }
  void expectDefaultColoursAfterwards() {
    ASSERT_TRUE(session->waitForText("AFTER")) << session->text();
    TerminalScreen screen = session->cells();
    for (const auto& row : screen) {
      for (size_t x = 0; x + 4 < row.size(); ++x) {
        if (row[x].glyph != "A" || row[x + 1].glyph != "F" || row[x + 4].glyph != "R") continue;
        EXPECT_EQ(row[x].foreground, 7);
        EXPECT_EQ(row[x].background, 0);
        EXPECT_FALSE(row[x].bold);
        return;
      }
    }
    ADD_FAILURE() << "no AFTER on the screen";
  }
  int status() {
    EXPECT_TRUE(session->waitForFile(dir / "status.txt")) << session->text();
    return std::stoi(readFileBytes(dir / "status.txt"));
  }
  void expectTerminalRestored() {
    std::string modes = readFileBytes(dir / "stty.txt");
    EXPECT_TRUE(std::regex_search(modes, std::regex("(^|\\s)icanon(\\s|$)"))) << modes;
    EXPECT_TRUE(std::regex_search(modes, std::regex("(^|\\s)echo(\\s|$)"))) << modes;
  }
  void expectScreenLikeModel(const std::string& bytes) { expectScreen(modelScreen(bytes)); }
  // A terminal smaller than the menu: expected above its last row, and on
  // that row the size the menu needs, as far as the row has room.
  void expectSmallScreen(TerminalScreen expected, int columns, int rows) {
    expected.resize(static_cast<size_t>(rows - 1));
    std::string said = "bulletin-setup needs 80 x 25; this terminal is " + std::to_string(columns) + " x " +
                       std::to_string(rows);
    said.resize(std::min(said.size(), static_cast<size_t>(columns - 1)));
    std::string diff, last;
    for (int tries = 0; tries < 250; ++tries) {
      TerminalScreen now = session->cells();
      last.clear();
      if (now.size() >= static_cast<size_t>(rows))
        for (const TerminalCell& cell : now[static_cast<size_t>(rows - 1)]) last += cell.glyph;
      now.resize(static_cast<size_t>(rows - 1));
      diff = differences(expected, now);
      if (diff.empty() && last.rfind(said, 0) == 0) return;
      usleep(20000);
    }
    ADD_FAILURE() << diff << "last row: " << last << "\n" << session->text();
  }
  void expectScreen(const TerminalScreen& expected) {
    std::string diff;
    for (int tries = 0; tries < 250; ++tries) {
      diff = differences(expected, session->cells());
      if (diff.empty()) return;
      usleep(20000);
    }
    ADD_FAILURE() << diff << session->text();
  }
};

TEST_F(SetupTerminal, DrawsTheMenuLikeTheModel) {
  start();
  expectScreenLikeModel(readFileBytes(dir / "install.ans"));
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
  expectTerminalRestored();
}

TEST_F(SetupTerminal, DrawsRealArtLikeTheModel) {
  std::string art_dir = GENERATED_ART_DIR;
  int drawn = 0;
  for (const char* name : {"blocks-wrap-3.ans", "lineart-2.ans", "ice-2.ans", "moves-1.ans", "clears-2.ans",
                           "edge-rows.ans"}) {
    std::string art = readFileBytes(art_dir + "/" + name);
    ASSERT_FALSE(art.empty()) << "the art set is missing " << name;
    writeFileBytes(dir / "install.ans", art);
    start();
    SCOPED_TRACE(name);
    expectScreenLikeModel(art);
    session->sendKeys({"5"});
    EXPECT_EQ(status(), 0);
    unlink((dir / "status.txt").c_str());
    ++drawn;
  }
  EXPECT_EQ(drawn, 6);
}

TEST_F(SetupTerminal, PromptsOnTheLastRowScrollTheMenuAsInTheModel) {
  std::string menu = "\x1b[0;1;33;44mTOP ROW\x1b[0m\r\n";
  for (int r = 2; r <= 24; ++r) menu += "\x1b[3" + std::to_string(r % 8) + "mrow " + std::to_string(r) + "\r\n";
  menu += "\x1b[7mlast row, the cursor waits at its end";
  writeFileBytes(dir / "install.ans", menu);
  start();
  ASSERT_TRUE(session->waitForText("the cursor waits"));
  session->sendKeys({"1"});
  ASSERT_TRUE(session->waitForText("Enter new value:"));
  modelScreen(menu);
  setForeground(2);
  writeText("\r");
  writeText("Current value, C:\\HOST\\\r\n");
  writeText("Enter new value:\r\n");
  expectScreen(shownScreen());
  session->sendKeys({"C-c"});
  EXPECT_EQ(status(), 255);
}

TEST_F(SetupTerminal, DrawsForTheTerminalsOwnSize) {
  std::string art = readFileBytes(std::string(GENERATED_ART_DIR) + "/lineart-1.ans");
  ASSERT_FALSE(art.empty()) << "the art set is missing from " << GENERATED_ART_DIR;
  writeFileBytes(dir / "install.ans", art);
  start(100, 30);
  expectScreen(modelScreen(art, 100, 30));
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
}

// The widest terminal the console takes, 255 columns: its last column is
// the screen's too.
TEST_F(SetupTerminal, TheWidestTerminalIsDrawnToItsLastColumn) {
  writeFileBytes(dir / "install.ans", "\x1b[1;254HY\x1b[1;255HX");
  start(255, 30);
  std::string last;
  for (int tries = 0; tries < 250; ++tries, usleep(20000)) {
    TerminalScreen now = session->cells();
    if (now.empty() || now[0].size() < 255) continue;
    last = now[0][253].glyph + now[0][254].glyph;
    if (last == "YX") break;
  }
  EXPECT_EQ(last, "YX") << session->text();
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
}

TEST_F(SetupTerminal, ResizedTerminalIsDrawnAtItsNewSize) {
  start();
  std::string menu = readFileBytes(dir / "install.ans");
  expectScreenLikeModel(menu);
  session->resize(60, 20);
  session->sendKeys({"x"});
  expectSmallScreen(modelScreen(menu, 60, 20), 60, 20);
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
}

TEST_F(SetupTerminal, ResizeRedrawsAtOnceWithoutAKey) {
  start();
  std::string menu = readFileBytes(dir / "install.ans");
  expectScreenLikeModel(menu);
  // Made smaller, the terminal keeps the rows around its cursor; the
  // program paints the model's top left corner again at once.
  session->resize(30, 6);
  TerminalScreen corner = modelScreen(menu);
  corner.resize(6);
  for (auto& row : corner) row.resize(30);
  expectSmallScreen(corner, 30, 6);
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
}

TEST_F(SetupTerminal, EditsAValueAndSaves) {
  start();
  ASSERT_TRUE(session->waitForText("Save and quit"));
  session->sendKeys({"1"});
  ASSERT_TRUE(session->waitForText("Enter new value:"));
  EXPECT_TRUE(session->waitForText("Current value, C:\\HOST\\"));
  session->sendText("D:\\NEW");
  session->sendKeys({"BSpace", "W", "Enter"});
  ASSERT_TRUE(session->waitForText("Save and quit"));
  session->sendKeys({"F1", "Up", "2"});
  ASSERT_TRUE(session->waitForText("Current value, extra"));
  session->sendText("  é  ");
  session->sendKeys({"Enter", "5"});
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "D:\\NEW\\\r\n  \x82  \r\nout\\\r\ntpl\\\r\n");
  expectTerminalRestored();
}

TEST_F(SetupTerminal, MissingMenuFile) {
  unlink((dir / "install.ans").c_str());
  start();
  EXPECT_EQ(status(), 2);
  EXPECT_NE(session->text().find("File not found."), std::string::npos);
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
  expectTerminalRestored();
}

// The terminal's report of its cursor places the message after what the
// shell wrote, on the row and at the column it left off.
TEST_F(SetupTerminal, MissingMenuFileIsSaidWhereTheShellLeftOff) {
  unlink((dir / "install.ans").c_str());
  start(80, 25, "one\\ntwo PRE");
  EXPECT_EQ(status(), 2);
  std::string text = session->text();
  EXPECT_EQ(text.rfind("one\ntwo PREFile not found.", 0), 0u) << text;
}

TEST_F(SetupTerminal, MissingConfigurationDrawsNothing) {
  unlink((dir / "top10.cfg").c_str());
  start();
  EXPECT_EQ(status(), 2);
  std::string text = session->text();
  EXPECT_TRUE(std::regex_search(text, std::regex("Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\."))) << text;
  EXPECT_EQ(text.find("Save and quit"), std::string::npos);
  expectTerminalRestored();
}

TEST_F(SetupTerminal, BreakAtTheKeyWait) {
  start();
  ASSERT_TRUE(session->waitForText("Save and quit"));
  session->sendKeys({"C-c"});
  EXPECT_EQ(status(), 255);
  EXPECT_NE(session->text().find("^C"), std::string::npos);
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
  expectTerminalRestored();
}

TEST_F(SetupTerminal, BreakInsideTheAnswer) {
  start();
  ASSERT_TRUE(session->waitForText("Save and quit"));
  session->sendKeys({"3"});
  ASSERT_TRUE(session->waitForText("Enter new value:"));
  session->sendText("half");
  ASSERT_TRUE(session->waitForText("half"));
  session->sendKeys({"C-c"});
  EXPECT_EQ(status(), 255);
  EXPECT_NE(session->text().find("half^C"), std::string::npos) << session->text();
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
  expectTerminalRestored();
}

TEST_F(SetupTerminal, ReadOnlyConfigurationAtSave) {
  chmod((dir / "top10.cfg").c_str(), 0444);
  start();
  ASSERT_TRUE(session->waitForText("Save and quit"));
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 5);
  EXPECT_TRUE(std::regex_search(session->text(), std::regex("Runtime error 005 at")));
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
  expectTerminalRestored();
}

TEST_F(SetupTerminal, SuspendGivesTheTerminalBackAndResumeRedraws) {
  // A shell with job control: Ctrl-Z stops setup, the shell notes the
  // modes and brings it back with fg.
  session = std::make_unique<TmuxSession>(
      dir.path, "bash -c \"set -m; '" + setupProgram() +
                    "'; stty -a > stopped.txt; clear; fg; s=\\$?; stty -a > stty.txt; echo \\$s > status.txt\"");
  ASSERT_TRUE(session->waitForText("Save and quit"));
  session->sendKeys({"C-z"});
  ASSERT_TRUE(session->waitForFile(dir / "stopped.txt"));
  std::string modes = readFileBytes(dir / "stopped.txt");
  EXPECT_TRUE(std::regex_search(modes, std::regex("(^|\\s)icanon(\\s|$)"))) << modes;
  expectScreenLikeModel(readFileBytes(dir / "install.ans"));
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
  expectTerminalRestored();
}

TEST_F(SetupTerminal, TerminatedRestoresTheTerminal) {
  start();
  ASSERT_TRUE(session->waitForText("Save and quit"));
  signalSetup(SIGTERM);
  EXPECT_EQ(status(), 128 + SIGTERM);
  expectTerminalRestored();
}

TEST_F(SetupTerminal, EndingSignalsAtThePromptRestoreModesAndColours) {
  for (int sig : {SIGQUIT, SIGHUP, SIGUSR1, SIGALRM}) {
    std::remove((dir / "status.txt").c_str());
    std::remove((dir / "setup.pid").c_str());
    start();
    ASSERT_TRUE(session->waitForText("Save and quit"));
    session->sendKeys({"1"});  // the prompt is written in green
    ASSERT_TRUE(session->waitForText("Enter new value:"));
    signalSetup(sig);
    EXPECT_EQ(status(), 128 + sig) << strsignal(sig);
    expectTerminalRestored();
    expectDefaultColoursAfterwards();
  }
}

TEST_F(SetupTerminal, TerminatedDuringARunOfTonesEndsAtOnce) {
  // 200 tones of 250 ms: fifty seconds of drawing.
  std::string tones;
  for (int i = 0; i < 200; ++i) tones += "\x1b[p";
  writeFileBytes(dir / "install.ans", "\x1b[1;32mTONES" + tones + "Save and quit");
  start();
  ASSERT_TRUE(session->waitForText("TONES"));
  pid_t pid = setupPid();
  ASSERT_GT(pid, 0);
  // The signal comes while a tone sounds.
  ASSERT_EQ(waitUntilSleepingIn(pid, {SYS_nanosleep, SYS_clock_nanosleep, SYS_poll, SYS_ppoll}), "");
  auto began = std::chrono::steady_clock::now();
  signalSetup(SIGTERM);
  EXPECT_EQ(status(), 128 + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(25)) << "not after the tones";
  expectTerminalRestored();
  expectDefaultColoursAfterwards();
}

}  // namespace

namespace {

// A resize while the menu sounds its tones (and so is flushed in the
// middle of its drawing) is still reported where a key is read: the next
// drawing is laid out at the new size.
TEST_F(SetupTerminal, AResizeDuringAToneIsNotLost) {
  std::string menu = "before the tones\r\n";
  for (int i = 0; i < 8; ++i) menu += "\x1b[p";
  menu += std::string(70, 'x') + "END\r\nlast line";
  writeFileBytes(dir / "install.ans", menu);
  start();
  ASSERT_TRUE(session->waitForText("before the tones"));
  session->resize(60, 20);
  ASSERT_TRUE(session->waitForText("last line"));
  session->sendKeys({"x"});
  expectSmallScreen(modelScreen(menu, 60, 20), 60, 20);
  session->sendKeys({"5"});
  EXPECT_EQ(status(), 0);
}

// In a terminal smaller than the menu, setup draws what fits, names on the
// last row the size it needs, and says it once more on standard error as
// it ends.
TEST_F(SetupTerminal, ASmallTerminalSaysTheSizeTheMenuNeeds) {
  // Too small both ways, too narrow alone, too short alone.
  for (auto [columns, rows] : {std::pair{50, 12}, std::pair{60, 30}, std::pair{90, 20}}) {
    unlink((dir / "status.txt").c_str());
    session = std::make_unique<TmuxSession>(
        dir.path, "'" + setupProgram() + "' 2> err.txt; echo $? > status.txt", columns, rows);
    std::string menu = readFileBytes(dir / "install.ans");
    expectSmallScreen(modelScreen(menu, columns, rows), columns, rows);
    session->sendKeys({"5"});
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(readFileBytes(dir / "err.txt"), "setup: the menu needs a terminal of 80 x 25; this one is " +
                                                  std::to_string(columns) + " x " + std::to_string(rows) +
                                                  ", so it was cut\n");
  }
}

}  // namespace

namespace {

// A board for setup without a terminal: the example's four values and a
// menu of its own.
struct MenuBoard {
  TempDir dir;
  explicit MenuBoard(const std::string& menu) {
    writeFileBytes(dir / "top10.cfg", "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
    writeFileBytes(dir / "install.ans", menu);
  }
};

// A value's line read to its end leaves no key behind: the menu is drawn
// once more after the edit, and not again for a key no one pressed (each
// drawing sounds the menu's one tone).
TEST(SetupWithoutATerminal, AnEditLeavesNoKeyBehind) {
  MenuBoard board("MENU\x1b[pEND");
  const TempDir& dir = board.dir;
  RunResult r = runProgram(setupProgram(), {}, dir.path, "1abc\r5");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\a'), 2) << "two drawings: before and after the edit";
}

// A terminal that answers the cursor query and sends a key in the same
// write: the key after the report is taken, here 5 to save and quit. A
// pseudo-terminal of python's writes both at once, as tmux never would.
TEST(SetupOnAPseudoTerminal, AKeyInTheSameReadAsTheCursorReportIsTaken) {
  MenuBoard board("MENU");
  const TempDir& dir = board.dir;
  static const char kScript[] = R"(
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    os.execv(sys.argv[1], [sys.argv[1]])
seen, answered, end = b"", False, time.time() + 20
while time.time() < end:
    ready, _, _ = select.select([fd], [], [], 0.1)
    if ready:
        try:
            seen += os.read(fd, 4096)
        except OSError:
            pass
    if not answered and b"[6n" in seen:
        os.write(fd, b"[3;4R5")
        answered = True
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        print("answered" if answered else "never asked", os.waitstatus_to_exitcode(status))
        sys.exit(0)
os.kill(pid, 9)
print("no end after the key")
)";
  RunResult r = runProgram("/usr/bin/python3", {"-c", kScript, setupProgram()}, dir.path);
  EXPECT_EQ(r.out, "answered 0\n") << r.err;
}

// Without a terminal the keys' common sequences are still read as keys: an
// arrow key or F1 inside an answer is no part of the value.
TEST(SetupWithoutATerminal, CursorAndFunctionKeysInAnAnswerAreNoText) {
  MenuBoard board("MENU");
  const TempDir& dir = board.dir;
  RunResult r = runProgram(setupProgram(), {}, dir.path, "1a\x1b[Db\x1bOPc\r5");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "abc\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
  // At the menu the arrow key is the PC's two keys, 0 and its scan code,
  // and each draws the menu again (each drawing sounds its one tone).
  MenuBoard toned("MENU\x1b[pEND");
  RunResult arrow = runProgram(setupProgram(), {}, toned.dir.path, "\x1b[A5");
  EXPECT_EQ(arrow.status, 0) << arrow.err;
  EXPECT_EQ(std::count(arrow.out.begin(), arrow.out.end(), '\a'), 3);
}

// Without a terminal (keys from standard input), a tone of the menu is the
// bell: one BEL byte a tone, and nothing after it.
TEST(SetupWithoutATerminal, AToneIsOneBell) {
  TempDir dir;
  writeFileBytes(dir / "top10.cfg", "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n");
  writeFileBytes(dir / "install.ans", "MENU\x1b[p\x1b[pEND");
  RunResult r = runProgram(setupProgram(), {}, dir.path, "5");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\a'), 2) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos) << "a NUL after a bell";
  EXPECT_NE(r.out.find("\a\aEND"), std::string::npos);
}

}  // namespace
