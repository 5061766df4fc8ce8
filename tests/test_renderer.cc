/*
 * Drives the console's ANSI drawing with short byte strings and checks the cursor, the attribute
 * and the cells they leave. The helper draw resets the scripted console and the drawing state
 * before it hands over the bytes, so table cases do not affect one another; tests that need a size
 * smaller than the text, or a second drawing on the same screen, call drawBytes themselves. Two
 * tables cover cursor movement and colours, and later tests cover clearing, tones, text past the
 * last cell and odd screen sizes. The last test runs the art files at three sizes and checks
 * bounds, not exact pictures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ansi_renderer.h"
#include "console/text_screen.h"
#include "tests/support/support.h"
#include "tests/support/terminal_script.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {

// ESC and the bracket that open a sequence. Being a std::string, it lets the tables join their
// pieces with +.
const std::string E = "\x1b[";

// Both resets are needed: one gives the screen its size, the other drops the saved cursor and the
// colours that the previous drawing left.
void draw(const std::string& bytes, int columns = 80, int rows = 25) {
  resetScriptedConsole(columns, rows);
  resetDrawing();
  drawBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

struct RenderCase {
  const char* what;
  std::string bytes;
  int column, row;
  // The low four bits are the foreground, with 8 for bright, the next three the background, and
  // the top bit blinking. Bright red on blue, blinking, is 4 + 8, 0x10 and 0x80, together 0x9C.
  int attribute;  // the console's attribute afterwards
};

// A drawing starts in 0x0F but with bold off, so a first 31 gives 0x04 and not 0x0C. In the two
// digit-limit cases the 5 stands for blinking: after 300 zeros it is the 301st digit and is
// dropped, leaving 0 and so 0x07, while after 254 zeros it is the 255th and gives 0x8F. H takes
// the row first, the reverse of the column and row expected here.
const RenderCase kCases[] = {
    {"empty file", "", 1, 1, 0x0F},
    {"text starts bright white", "AB", 3, 1, 0x0F},
    {"31 first is dark red", E + "31m", 1, 1, 0x04},
    {"bright red on blue, blinking", E + "1;5;31;44m", 1, 1, 0x9C},
    {"7 is black on grey", E + "1;7m", 1, 1, 0x70},
    {"a colour after 7 keeps grey and brings bright back", E + "1;7m" + E + "31m", 1, 1, 0x7C},
    {"no digits, no rendition", E + "m" + E + ";m", 1, 1, 0x0F},
    {"0 is grey on black", E + "0m", 1, 1, 0x07},
    {"4 and unknown values do nothing", E + "4;99;38m", 1, 1, 0x0F},
    {"29, just below the colours, does nothing", E + "29m", 1, 1, 0x0F},
    {"40 after 0", E + "0;44m", 1, 1, 0x17},
    {"H with row and column", E + "5;10H", 10, 5, 0x0F},
    {"f as H", E + "5;10f", 10, 5, 0x0F},
    {"H with column only", "xx\n" + E + ";10H", 10, 1, 0x0F},
    {"H with row only", E + "5H", 1, 5, 0x0F},
    {"H alone", "xx\nyy" + E + "H", 1, 1, 0x0F},
    {"H with column 0 is refused", "xx\nyy" + E + "5;H", 3, 2, 0x0F},
    {"H with neither", "xx\nyy" + E + ";H", 3, 2, 0x0F},
    {"H with three parameters", "xx" + E + "1;2;3H", 3, 1, 0x0F},
    {"H beyond 255 is refused", "xx" + E + "300;300H" + E + "257;2H", 3, 1, 0x0F},
    {"H beyond the screen", "xx" + E + "26;1H" + E + "1;81H", 3, 1, 0x0F},
    {"A on row 1", "x" + E + "A", 2, 1, 0x0F},
    {"10A on row 4", "\n\n\nx" + E + "10A", 2, 1, 0x0F},
    {"0A and ;5A do not move", "\n\n\nx" + E + "0A" + E + ";5A", 2, 4, 0x0F},
    {"A moves up one", "\n\n\nx" + E + "A" + E + "2A", 2, 1, 0x0F},
    {"99C to the last column", E + "99C", 80, 1, 0x0F},
    {"32767C to the last column", E + "32767C", 80, 1, 0x0F},
    {"digits beyond 32767 saturate", "\n\n" + E + "99999999999A", 1, 1, 0x0F},
    {"99B to the last row", E + "99B", 1, 25, 0x0F},
    {"B alone", E + "B" + E + "B", 1, 3, 0x0F},
    {"B on the last row", E + "25H" + E + "B", 1, 25, 0x0F},
    {"C alone and at the last column", E + "C" + E + "1;80H" + E + "C", 80, 1, 0x0F},
    {"D alone, at column 1, and with digits", "xyz" + E + "D" + E + "9D" + E + "D", 1, 1, 0x0F},
    {"D with digits", "xyz" + E + "2D", 2, 1, 0x0F},
    {"J homes the cursor", "abc" + E + "2J", 1, 1, 0x0F},
    {"J and 0J too", "abc" + E + "J" + "d" + E + "0J", 1, 1, 0x0F},
    {"s and u", E + "5;7H" + E + "s" + E + "H" + E + "u", 7, 5, 0x0F},
    {"u without s", E + "5;7H" + E + "u", 1, 1, 0x0F},
    {"unknown command", "ab" + E + "5z", 3, 1, 0x0F},
    {"?25l ends at the question mark", E + "?25l", 4, 1, 0x0F},
    {"CR alone does nothing", "ab\rc", 4, 1, 0x0F},
    {"LF goes to column 1 of the next row", "ab\ncd", 3, 2, 0x0F},
    {"CR LF as LF", "ab\r\ncd", 3, 2, 0x0F},
    {"LF on the last row", E + "25;5H\n", 5, 25, 0x0F},
    {"the last cell keeps the cursor", E + "25;80HXY", 80, 25, 0x0F},
    {"a quoted part is skipped", E + "\"1;2;3H\"31m", 1, 1, 0x04},
    {"17 parameters: the 17th is dropped", E + "5;5;5;5;5;5;5;5;5;5;5;5;5;5;5;5;44m", 1, 1, 0x8F},
    {"more than 255 digits: the first 255 count", E + std::string(300, '0') + "5m", 1, 1, 0x07},
    {"the 255th digit still counts", E + std::string(254, '0') + "5m", 1, 1, 0x8F},
    {"file ends inside a sequence", "AB" + E + "31", 3, 1, 0x0F},
    {"file ends after ESC", "AB\x1b", 3, 1, 0x0F},
    {"file ends inside a quoted part", "AB" + E + "\"31m", 3, 1, 0x0F},
};

TEST(Renderer, CursorAndAttribute) {
  for (const RenderCase& c : kCases) {
    draw(c.bytes);
    EXPECT_EQ(cursorColumn(), c.column) << c.what;
    EXPECT_EQ(cursorRow(), c.row) << c.what;
    EXPECT_EQ(consoleScreen().attribute, c.attribute) << c.what;
  }
}

// Screens worked out by hand from the rules, a few bytes each: where each
// sequence leaves the cursor shows in where the next character lands.
TEST(Renderer, ScreensWorkedOutByHand) {
  struct Row {
    int row;
    // Trailing spaces count: they require those cells to be blank, so "ab   x  " also shows that
    // nothing was drawn after the x.
    std::string text;  // columns 1 to its length
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Row> rows;
  } cases[] = {
      {"3C moves three columns", "ab" + E + "3C" + "x", {{1, "ab   x  "}}},
      {"C alone moves one", "ab" + E + "C" + "x", {{1, "ab x"}}},
      {"C stops at the last column", E + "1;78H" + E + "5C" + "Z", {{1, std::string(79, ' ') + "Z"}}},
      {"3D moves three columns back", "abcdef" + E + "3D" + "X", {{1, "abcXef  "}}},
      {"D stops at column 1", "ab" + E + "5D" + "X", {{1, "Xb"}}},
      {"2A moves two rows up", "\r\n\r\nzz" + E + "2A" + "y", {{1, "  y "}, {3, "zz  "}}},
      {"2B moves two rows down", "a" + E + "2B" + "b", {{1, "a   "}, {3, " b  "}}},
      {"B alone moves one", E + "B" + "q", {{1, "    "}, {2, "q   "}}},
      {"H with row and column", E + "2;4H" + "x", {{2, "   x    "}}},
      {"f with row and column", E + "3;2f" + "y", {{3, " y  "}}},
      {"H alone goes home", "abc" + E + "H" + "X", {{1, "Xbc"}}},
      {"save and restore", "ab" + E + "s" + E + "3;1H" + "cd" + E + "u" + "X", {{1, "abX "}, {3, "cd  "}}},
      {"the last column wraps to the next row", E + "1;79H" + "abc", {{1, std::string(78, ' ') + "ab"}, {2, "c   "}}},
      {"K clears from the cursor to the row's end", "abcdef" + E + "1;3H" + E + "K", {{1, "ab      "}}},
      {"2J clears and goes home", "abc\r\ndef" + E + "2J" + "x", {{1, "x   "}, {2, "    "}}},
  };
  for (const Case& c : cases) {
    draw(c.bytes);
    // Rows that a case does not list go unchecked, and a listed row is compared just as far as its
    // text reaches.
    for (const Row& r : c.rows) EXPECT_EQ(rowText(r.row, static_cast<int>(r.text.size())), r.text) << c.what;
  }
}

TEST(Renderer, CellsHoldCharactersAndAttributes) {
  // The five control bytes after C take a cell each, so the text fills columns 1 to 8 and column 9
  // is the first untouched one. C gets 0x1C because the earlier red stays in force: 4, plus 8 for
  // bold, on blue.
  draw("A" + E + "31mB" + E + "1;44mC\t\b\a\x1A\x01");
  EXPECT_EQ(rowText(1, 8), std::string("ABC\t\b\a\x1A\x01"));
  EXPECT_EQ(cellAt(consoleScreen(), 1, 1).attribute, 0x0F);
  EXPECT_EQ(cellAt(consoleScreen(), 2, 1).attribute, 0x04);
  EXPECT_EQ(cellAt(consoleScreen(), 3, 1).attribute, 0x1C);
  EXPECT_EQ(cellAt(consoleScreen(), 9, 1).character, ' ');
  EXPECT_EQ(cellAt(consoleScreen(), 9, 1).attribute, 0x0F) << "cleared in 0x0F";
  EXPECT_EQ(scriptedTerminal().bells, 0) << "BEL is drawn, not sounded";
}

TEST(Renderer, EscapesNotFollowedByBracket) {
  // An ESC without a bracket after it is drawn together with the byte that follows. The second ESC
  // is that byte for the first one, so it opens no sequence although a bracket comes next, and the
  // bracket and x are plain text.
  draw("\x1b\x1b[x\x1bQ");
  EXPECT_EQ(rowText(1, 5), "\x1b\x1b[x\x1b");
  EXPECT_EQ(cellAt(consoleScreen(), 6, 1).character, 'Q');
}

TEST(Renderer, ClearsUseTheCurrentAttribute) {
  // The 44 arrives with bold off, so the foreground falls from 15 to 7 and the cleared cells get
  // 0x17, not 0x1F. Column 2 lies before the cursor and keeps its 0x0F.
  draw("abcdef" + E + "1;3H" + E + "44m" + E + "K");
  EXPECT_EQ(rowText(1, 6), "ab    ");
  EXPECT_EQ(cellAt(consoleScreen(), 2, 1).attribute, 0x0F);
  EXPECT_EQ(cellAt(consoleScreen(), 3, 1).attribute, 0x17);
  EXPECT_EQ(cellAt(consoleScreen(), 80, 1).attribute, 0x17);
  EXPECT_EQ(cursorColumn(), 3);
  // 2J fills the whole screen, so the far corner takes the new colour too: grey on grey, 0x77.
  draw("abc" + E + "47m" + E + "2J");
  EXPECT_EQ(rowText(1, 3), "   ");
  EXPECT_EQ(cellAt(consoleScreen(), 80, 25).attribute, 0x77);
}

TEST(Renderer, ToneCommandWithQuotedParameters) {
  // Quoted text, no parameter and two numbers all give the same tone: what stands before the p
  // does not change it.
  draw(E + "\"any;text 5\"p" + E + "p" + E + "1;2p");
  EXPECT_EQ(scriptedTerminal().tones, 3);
  // Each is the speaker's tone of 2500 Hz for a quarter of a second.
  EXPECT_EQ(scriptedTerminal().toneFrequency, 2500);
  EXPECT_EQ(scriptedTerminal().toneMilliseconds, 250);
  EXPECT_EQ(rowText(1, 3), "   ");
}

TEST(Renderer, QuestionMarkSequenceDrawsTheRest) {
  draw(E + "?25l");
  EXPECT_EQ(rowText(1, 4), "25l ");
}

TEST(Renderer, TextPastTheLastCellOverwritesIt) {
  // The screen has 80 * 25 = 2000 cells, so 2048 bytes run 48 past its end. The cursor stays on
  // the last cell and each further byte replaces the one there, which leaves the final Z beside an
  // untouched a.
  std::string bytes(2047, 'a');
  bytes += 'Z';
  draw(bytes);
  EXPECT_EQ(bytesConsumed(), 2048);
  EXPECT_EQ(cellAt(consoleScreen(), 80, 25).character, 'Z');
  EXPECT_EQ(cellAt(consoleScreen(), 79, 25).character, 'a');
  std::string four(4095, 'b');
  four += 'Y';
  draw(four);
  EXPECT_EQ(bytesConsumed(), 4096);
  EXPECT_EQ(cellAt(consoleScreen(), 80, 25).character, 'Y');
}

TEST(Renderer, SizeStopsTheDrawingEvenInsideTheFile) {
  resetScriptedConsole();
  resetDrawing();
  const std::string bytes = "ABCDEF";
  // The size is 3 although six bytes are there, so D must not appear. The helper draw cannot test
  // this, as it passes the whole length.
  drawBytes(reinterpret_cast<const uint8_t*>(bytes.data()), 3);
  EXPECT_EQ(rowText(1, 4), "ABC ");
}

TEST(Renderer, ResetDrawingForgetsTheLastDrawing) {
  // Leaves a saved position, bold and red behind. Had they survived the reset, u would return to
  // 5;5 and 32 would give bright green, 0x0A, in place of 0x02.
  draw(E + "5;5H" + E + "s" + E + "1;31m");
  resetDrawing();
  EXPECT_EQ(consoleScreen().attribute, 0x0F);
  const std::string bytes = E + "u" + E + "32m";
  drawBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 1);
  EXPECT_EQ(consoleScreen().attribute, 0x02) << "bold was off again";
}

TEST(Renderer, OtherScreenSizes) {
  // With 40 columns, 45 characters wrap and put five on row 2, so the cursor stands in column 6;
  // 99B then stops at row 10.
  draw(std::string(45, 'x') + E + "99B", 40, 10);
  EXPECT_EQ(cursorColumn(), 6);
  EXPECT_EQ(cursorRow(), 10);
  EXPECT_EQ(rowText(2, 5), "xxxxx");
}

// A terminal that says it has no columns or rows (a pseudo-terminal
// before its size is set) is one cell: the drawing still has somewhere to go.
TEST(Renderer, ASizeOfNothingIsOneCell) {
  for (int side : {0, -1}) {
    draw("ab", side, side);
    EXPECT_EQ(consoleScreen().columns, 1) << side;
    EXPECT_EQ(consoleScreen().rows, 1) << side;
    // A later resize has the same lower bound of one cell as the start, and the b drawn before it
    // is still there afterwards.
    resizeScreen(consoleScreen(), side, side);
    EXPECT_EQ(consoleScreen().columns, 1) << side;
    EXPECT_EQ(consoleScreen().rows, 1) << side;
    EXPECT_EQ(rowText(1, 1), "b") << side;
  }
}

// A terminal that reports the cursor outside the screen (a position of
// 0;0, or past its end): the text starts within the screen.
TEST(Console, ACursorReportedOffTheScreenIsTakenBackOnIt) {
  struct Case {
    int column, row;
    int x, y;  // where the text then starts
  } cases[] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 3, 1, 3}, {5, 90, 5, 25}};
  for (const Case& c : cases) {
    resetScriptedConsole(80, 25);
    // The reported position has to be set after the reset and before startConsole. Each coordinate
    // is limited on its own: 5;90 keeps column 5 and just the row comes back to 25.
    scriptedTerminal().startColumn = c.column;
    scriptedTerminal().startRow = c.row;
    startConsole(testConsole());
    ASSERT_TRUE(writeText(std::string_view("a")));
    EXPECT_EQ(rowText(c.y).substr(static_cast<size_t>(c.x - 1), 1), "a") << c.column << ";" << c.row;
  }
}

}  // namespace

namespace {

TEST(Renderer, RealArtDrawsAndEnds) {
  size_t drawn = 0;
  for (const std::string& name : artFiles()) {
    std::string art = readFileBytes(name);
    for (auto [w, h] : {std::pair{80, 25}, std::pair{40, 10}, std::pair{132, 50}}) {
      draw(art, w, h);
      // Equality is not asked for, as a drawing may end before its file does; what matters is that
      // it never counts more bytes than it was given.
      EXPECT_LE(bytesConsumed(), static_cast<int32_t>(art.size())) << name;
      EXPECT_GE(cursorColumn(), 1) << name;
      EXPECT_LE(cursorColumn(), w) << name;
      EXPECT_LE(cursorRow(), h) << name;
    }
    ++drawn;
  }
  // With no art files the loop would check nothing and the test would pass, so the number of
  // files, not of drawings, must reach a floor.
  ASSERT_GE(drawn, kGeneratedArtFloor) << "the art set is missing from " << GENERATED_ART_DIR;
}

}  // namespace
