/*
 * Feeds scripted keys to the value prompt, the line reader and the whole setup run, then checks
 * the edited value, the screen cells, the exit status or the file left behind. Most tests share
 * one scripted console, so they reset it first, then draw if they need a menu, and script the keys
 * before the call that reads them. The SetupRun tests do this in a child process, whose results
 * come back only as its status and its files. The last test has two consoles of its own instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "console/ansi_renderer.h"
#include "setup/config_editor.h"
#include "setup/setup_run.h"
#include "tests/support/setup_end.h"
#include "tests/support/support.h"
#include "tests/support/terminal_script.h"
#include "console/text_screen.h"

// The tests read the console's pieces by their own names.
using namespace console;
using namespace setup;

namespace {

// Gives back the value as the keys left it. The check is an EXPECT because the ASSERT macros need
// a function that returns void.
std::string edit(const std::string& value, const std::string& keys, bool backslash) {
  resetScriptedConsole();
  scriptKeys(keys);
  PString v = makeString(value);
  EXPECT_TRUE(editValue(testConsole(), v, backslash)) << "a break";
  return std::string(asStringView(v));
}

TEST(EditValue, AnswersAndBackslashes) {
  const std::string a100(100, 'a'), a80(80, 'a');
  // With backslash set, one is added unless the value ends in one or already has 80 characters. In
  // the last row 126 of 130 q are stored, the backspace leaves 125 and the cut to 80 hides that
  // number, so the next test reads the line itself.
  struct Case {
    const char* what;
    std::string value, keys;
    bool backslash;
    std::string expected;
  } cases[] = {
      {"empty answer keeps a value with its backslash", "D:\\HOST\\", "\r", true, "D:\\HOST\\"},
      {"empty answer still gains the backslash", "D:\\HOST", "\r", true, "D:\\HOST\\"},
      {"empty value becomes a backslash", "", "\r", true, "\\"},
      {"an answer gains the backslash", "old", "D:\\OUT\r", true, "D:\\OUT\\"},
      {"value 2 stays as typed", "old", "E:\\X\r", false, "E:\\X"},
      {"value 2 keeps the old value on an empty answer", "old", "\r", false, "old"},
      {"a 100-character answer is cut to 80, no room for the backslash", "", a100 + "\r", true, a80},
      {"80 characters already: no backslash", a80, "\r", true, a80},
      {"blanks are kept", "", "  x y  \r", true, "  x y  \\"},
      {"backspace removes the last character", "", "abc\bd\r", false, "abd"},
      {"Esc removes all", "", "abc\x1bxy\r", false, "xy"},
      {"backspace on an empty line", "", "\b\ba\r", false, "a"},
      {"function and cursor keys are ignored", "", std::string("a\0;b\0H", 6) + "c\r", false, "abc"},
      {"control keys are ignored", "", "a\x01\tb\x03\r", false, "ab"},
      {"8-bit characters are kept", "", "\x84\xE1\r", false, "\x84\xE1"},
      {"at most 126 characters are stored", "", std::string(130, 'q') + "\b\r", false, std::string(80, 'q')},
  };
  for (const Case& c : cases) EXPECT_EQ(edit(c.value, c.keys, c.backslash), c.expected) << c.what;
}

TEST(EditValue, ReadLineStopsAt126) {
  resetScriptedConsole();
  // The last four q are dropped, not counted: the backspace takes the length from 126 to 125, and
  // r then fills index 125.
  scriptKeys(std::string(130, 'q') + "\b" + "r\r");
  PString line{};
  ASSERT_TRUE(readLine(&line));
  EXPECT_EQ(line.length, 126);
  EXPECT_EQ(line.chars[125], 'r');
}

TEST(EditValue, PromptsInGreenFromTheRowTheDrawingLeft) {
  resetScriptedConsole();
  resetDrawing();
  // Leaves the cursor at row 10, column 30, in reverse video. The prompts still start at column 1,
  // and green (2) replaces only the foreground, so 0x70 becomes 0x72.
  const std::string menu = "menu line\r\n\x1b[7mgrey\x1b[10;30H";
  drawBytes(reinterpret_cast<const uint8_t*>(menu.data()), static_cast<int32_t>(menu.size()));
  scriptKeys("new\r");
  PString v = makeString("C:\\OLD\\");
  ASSERT_TRUE(editValue(testConsole(), v, true));
  EXPECT_EQ(rowText(10, 24), "Current value, C:\\OLD\\  ");
  EXPECT_EQ(rowText(11, 17), "Enter new value: ");
  EXPECT_EQ(rowText(12, 4), "new ");
  EXPECT_EQ(cellAt(consoleScreen(), 1, 10).attribute, 0x72) << "green on the grey the drawing left";
  EXPECT_EQ(cellAt(consoleScreen(), 1, 12).attribute, 0x72);
  EXPECT_EQ(cellAt(consoleScreen(), 25, 10).attribute, 0x0F) << "the row is overwritten only as far as the text";
  EXPECT_EQ(rowText(1, 9), "menu line");
  // Three line ends, after the value, the prompt and the answer, take the cursor from row 10 to
  // row 13.
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 13);
}

TEST(EditValue, OnTheLastRowThePromptsScrollTheMenu) {
  resetScriptedConsole();
  resetDrawing();
  std::string menu;
  // Each row carries its own number, so the scroll can be read off: after three line ends row4
  // stands on row 1 and row24 on row 21. The text row25 is overwritten by the first prompt before
  // it moves up to row 22.
  for (int r = 1; r <= 25; ++r) menu += "\x1b[" + std::to_string(r) + ";1Hrow" + std::to_string(r);
  menu += "\x1b[25;10H";
  drawBytes(reinterpret_cast<const uint8_t*>(menu.data()), static_cast<int32_t>(menu.size()));
  scriptKeys("x\r");
  PString v = makeString("v");
  ASSERT_TRUE(editValue(testConsole(), v, false));
  EXPECT_EQ(rowText(1, 4), "row4") << "three lines scrolled off";
  EXPECT_EQ(rowText(21, 5), "row24");
  EXPECT_EQ(rowText(22, 16), "Current value, v");
  EXPECT_EQ(rowText(23, 16), "Enter new value:");
  EXPECT_EQ(rowText(24, 2), "x ");
  EXPECT_EQ(rowText(25, 5), "     ");
  EXPECT_EQ(cellAt(consoleScreen(), 1, 25).attribute, 0x02) << "the new row is blank in the current attribute";
  EXPECT_EQ(cursorRow(), 25);
}

// Runs the whole program in a child process, in a host directory.
class SetupRun : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    writeFileBytes(dir / "top10.cfg", "C:\\HOST\nmore\r\n" + std::string(90, 'o') + "\r\n\r\nline 5\r\n");
    writeFileBytes(dir / "install.ans", "\x1b[1;33mMENU\r\n");
  }
  // The child inherits the directory entered here. The console is reset and the keys are scripted
  // inside the child, and the empty pattern accepts whatever it writes to standard error.
  void run(const std::string& keys, int status) {
    ChangeDirectory in(dir.path);
    EXPECT_EXIT(
        {
          resetScriptedConsole();
          scriptKeys(keys);
          endAsSetupEnded(runTestSetup());
        },
        ::testing::ExitedWithCode(status), "");
  }
  std::string config() { return readFileBytes(dir / "top10.cfg"); }
};

// Only the cut from 90 to 80 characters changes the file. Value 1 gains no backslash, since that
// is added by an edit and not by a save.
const std::string kNormalised = "C:\\HOST\nmore\r\n" + std::string(80, 'o') + "\r\n\r\nline 5\r\n";

TEST_F(SetupRun, FiveAtOnceNormalisesTheFile) {
  run("5", 0);
  EXPECT_EQ(config(), kNormalised);
}

TEST_F(SetupRun, EditsThenSaves) {
  // Value 2 gets an empty answer and stays as it was; values 1 and 4 gain a backslash, and the
  // blank before tpl is kept.
  run("1/srv/bbs\r2\r4 tpl\r5", 0);
  EXPECT_EQ(config(), "/srv/bbs\\\r\n" + std::string(80, 'o') + "\r\n\r\n tpl\\\r\n");
}

TEST_F(SetupRun, AFunctionKeyCountsAsTwoKeys) {
  run(std::string("\0\x31", 2) + "X\r5", 0);  // Alt+N: 0, then 49, the code of "1"
  EXPECT_EQ(config(), "X\\\r\n" + std::string(80, 'o') + "\r\n\r\nline 5\r\n");
  // Were 53 not taken as "5", the script would run out and the status would be 255.
  run(std::string("\0\x35", 2), 0);  // scan code 53 acts as "5"
}

TEST_F(SetupRun, OtherKeysOnlyDrawAgain) {
  run("\x03x9\x1b\r5", 0);
  EXPECT_EQ(config(), kNormalised);
}

TEST_F(SetupRun, MissingMenuEndsWith2AndSavesNothing) {
  unlink((dir / "install.ans").c_str());
  std::string before = config();
  // These keys would change value 1 and save it if the menu were reached.
  run("1new\r5", 2);
  EXPECT_EQ(config(), before);
}

TEST_F(SetupRun, MenuFileFoundButNotOpenable) {
  std::string before = config();
  // A menu that may be read but not written is refused too. The directory made below has full
  // permissions, so there the 5 comes from its not being a file.
  chmod((dir / "install.ans").c_str(), 0444);
  run("5", 5);
  unlink((dir / "install.ans").c_str());
  mkdir((dir / "install.ans").c_str(), 0777);
  run("5", 5);
  EXPECT_EQ(config(), before);
}

TEST_F(SetupRun, MenuFileInAnotherLetterCase) {
  rename((dir / "install.ans").c_str(), (dir / "INSTALL.ANS").c_str());
  run("5", 0);
  EXPECT_EQ(config(), kNormalised);
}

TEST_F(SetupRun, BreakAndEndOfInputSaveNothing) {
  std::string before = config();
  run("1abc", 255);  // the script ends inside the answer
  EXPECT_EQ(config(), before);
  {
    // Does not use run(), which resets the console itself and leaves no place to set the flag
    // between the reset and the start.
    ChangeDirectory in(dir.path);
    EXPECT_EXIT(
        {
          resetScriptedConsole();
          scriptedTerminal().breakPending = true;
          endAsSetupEnded(runTestSetup());
        },
        ::testing::ExitedWithCode(255), "");
  }
  EXPECT_EQ(config(), before);
}

TEST_F(SetupRun, MissingConfigurationIsError2) {
  unlink((dir / "top10.cfg").c_str());
  run("5", 2);
  EXPECT_FALSE(fileExists(dir / "top10.cfg"));
}

TEST_F(SetupRun, ReadOnlyConfigurationAtSave) {
  chmod((dir / "top10.cfg").c_str(), 0444);
  std::string before = config();
  run("1x\r5", 5);
  EXPECT_EQ(config(), before);
}

}  // namespace

namespace {

// A resize that comes at a flush in the middle of a drawing (the tone's)
// is taken where the next key is read, and the screen follows it there;
// nothing on the way asks the terminal's size and loses the change.
TEST(Console, AResizeAtAToneIsTakenWhereTheNextKeyIsRead) {
  resetScriptedConsole(80, 25);
  ScriptedTerminal& t = scriptedTerminal();
  // The first flush brings the new size. The drawing flushes once, at the tone between A and B, so
  // B is drawn when the terminal is already 60 by 20 and the screen still 80 wide.
  t.resizeAtFlush = 1;
  t.resizeColumns = 60;
  t.resizeRows = 20;
  resetDrawing();
  const std::string menu = "A\x1b[pB";
  drawBytes(reinterpret_cast<const uint8_t*>(menu.data()), static_cast<int32_t>(menu.size()));
  EXPECT_EQ(t.tones, 1);
  EXPECT_EQ(t.flushes, 1) << "the tone shows what is drawn first";
  EXPECT_EQ(consoleScreen().columns, 80) << "the drawing goes on at the screen's own size";
  scriptKeys("x");
  uint8_t key = 0;
  ASSERT_TRUE(readKey(&key));
  EXPECT_EQ(key, 'x');
  EXPECT_EQ(consoleScreen().columns, 60);
  EXPECT_EQ(consoleScreen().rows, 20);
  EXPECT_EQ(rowText(1, 3), "AB ") << "the cells stay";
}

}  // namespace

namespace {

// Two scripted consoles at once: each callback reaches its own terminal
// through its user pointer, so keys, sizes and counts never cross.
TEST(ScriptedConsole, TwoAtOnceKeepToThemselves) {
  auto first = std::make_unique<ScriptedConsole>();
  auto second = std::make_unique<ScriptedConsole>();
  resetScriptedConsole(*first, 80, 25);
  resetScriptedConsole(*second, 40, 10);
  first->terminal.keys = {KeyEvent{'a', 0}, KeyEvent{'\r', 0}};
  // The extra control key is ignored in the value but still read, so the two consoles end at
  // different counts, 2 and 3, and a mix-up would show.
  second->terminal.keys = {KeyEvent{'b', 0}, KeyEvent{'\a', 0}, KeyEvent{'\r', 0}};
  PString a = makeString("old"), b = makeString("old");
  ASSERT_TRUE(editValue(second->console, b, false));
  ASSERT_TRUE(editValue(first->console, a, false));
  EXPECT_EQ(asStringView(a), "a");
  EXPECT_EQ(asStringView(b), "b");
  EXPECT_EQ(first->console.screen.columns, 80);
  EXPECT_EQ(second->console.screen.columns, 40);
  EXPECT_EQ(first->terminal.nextKey, 2u);
  EXPECT_EQ(second->terminal.nextKey, 3u);
  EXPECT_GT(first->terminal.flushes, 0);
  EXPECT_GT(second->terminal.flushes, 0);
}

}  // namespace
