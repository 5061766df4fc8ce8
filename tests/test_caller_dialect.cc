// The bytes as a caller's terminal reads them, against setup's reading
// where the two differ: each case worked out by hand, the rows it must
// leave (unwritten cells as blanks, trailing blanks cut), the cursor and
// the attribute.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/ansi_renderer.h"
#include "console/screen.h"

using namespace console;

namespace {

const std::string E = "\x1b[";

struct Drawn {
  std::vector<std::string> rows;  // rows 1 to 5
  int column, row;
  int attribute;
  std::vector<int> firstAttributes;  // of each row's first cell
};

Drawn drawAs(Dialect dialect, const std::string& bytes, bool ice = false) {
  static Cell cells[5 * 81];
  static Screen screen;
  static Renderer renderer;
  resetScreen(screen, ScreenStore{cells, 81, 5}, 80, 5, ScreenShape::kFixed);
  resetDrawing(renderer, screen, RendererCallbacks{nullptr, nullptr});
  DrawOptions options{false, false, false, dialect, ice};
  drawBytes(renderer, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), options);
  Drawn d{{}, screen.cursorColumn, screen.cursorRow, screen.attribute, {}};
  for (int y = 1; y <= 5; ++y) {
    std::string row;
    for (int x = 1; x <= 80; ++x) row += static_cast<char>(cellAt(screen, x, y).character ? cellAt(screen, x, y).character : ' ');
    row.erase(row.find_last_not_of(' ') + 1);
    d.rows.push_back(row);
    d.firstAttributes.push_back(cellAt(screen, 1, y).attribute);
  }
  return d;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> rows;  // the first rows; the rest are blank
  int column, row, attribute;     // as a caller's terminal leaves them
  std::vector<std::string> setupRows;  // where setup's reading draws otherwise
};

const Case kCases[] = {
    // A control sequence is consumed whole, known or not.
    {"private sequences draw nothing", E + "?7hX" + E + "?25lY\r\n", {"XY"}, 1, 2, 0x07, {"7hX25lY"}},
    {"an unknown final byte", "a" + E + "5;7zb", {"ab"}, 3, 1, 0x07, {}},
    {"~, the last final byte", "a" + E + "2~b", {"ab"}, 3, 1, 0x07, {}},
    {"intermediate bytes", "a" + E + "1 qb", {"ab"}, 3, 1, 0x07, {"aqb"}},
    {"a final byte after intermediates is no move", "abc" + E + "2 Dx", {"abcx"}, 5, 1, 0x07, {"abcDx"}},
    {"ESC and any other byte", "a\x1b" "cb", {"ab"}, 3, 1, 0x07, {"a\x1b" "cb"}},
    {"ESC 7 and ESC 8 save and restore", E + "3;5H\x1b" "7" + E + "H\x1b" "8X", {"", "", "    X"}, 6, 3, 0x07,
     {"\x1b" "8X", "", "    \x1b" "7"}},
    // Read by ECMA-48's byte classes: a parameter byte after an
    // intermediate, or a private marker past the first byte, makes the
    // sequence ignored through its final byte; CR, LF, BS and TAB inside
    // one act; ESC starts a new one; any other control ends it and is drawn.
    {"a private marker past the first byte", "a" + E + "4?7.(3eb", {"ab"}, 3, 1, 0x07, {}},
    {"0H: a caller's home, nowhere in setup's reading", "ab" + E + "0HX", {"Xb"}, 2, 1, 0x07, {"abX"}},
    {"NUL inside a sequence", "a" + E + std::string(1, '\0') + "b", {"ab"}, 3, 1, 0x07, {"ab"}},
    {"a private marker past the first byte of a move", "abc" + E + "4?2DX", {"abcX"}, 5, 1, 0x07, {}},
    {"a second private marker", E + "?7?l" + std::string(80, 'a') + "b", {std::string(80, 'a'), "b"}, 2, 2, 0x07, {}},
    {"a parameter byte after an intermediate", "a" + E + "7?.;&@b", {"ab"}, 3, 1, 0x07, {}},
    {"a parameter after intermediates", "a" + E + "1 2Cb", {"ab"}, 3, 1, 0x07, {}},
    {"CR, LF, BS and TAB act inside a sequence", "abc" + E + "\r\n\t\b2CX", {"abc", "         X"}, 11, 2, 0x07, {}},
    {"ESC inside a sequence starts a new one", "a" + E + "5" + E + "31mb", {"ab"}, 3, 1, 0x04, {}},
    {"a stray control ends the sequence and is drawn", "a" + E + "5\x01" "b", {"a\x01" "b"}, 4, 1, 0x07, {}},
    {"ESC 7 and ESC[s keep positions of their own", E + "2;3H\x1b" "7" + E + "4;6H" + E + "s" + E + "H\x1b" "8X" + E + "uY",
     {"", "  X", "", "     Y"}, 7, 4, 0x07, {}},
    {"ESC[s and ESC 8 are not one pair", E + "2;3H" + E + "s" + E + "4;6H\x1b" "8X", {"X"}, 2, 1, 0x07, {}},
    {"?33h and ?33l draw nothing", "a" + E + "?33hb" + E + "?33lc", {"abc"}, 4, 1, 0x07, {}},
    // Moves: an empty or 0 parameter is 1; past an edge is the edge.
    {"0A moves one up", "\n\n\nx" + E + "0A", {"", "", "", "x"}, 2, 3, 0x07, {}},
    {"0;0H is home", "xx\r\nyy" + E + "0;0HZ", {"Zx", "yy"}, 2, 1, 0x07, {"xx", "yyZ"}},
    {"3;0H is row 3, column 1", E + "3;0HZ", {"", "", "Z"}, 2, 3, 0x07, {"Z"}},
    {"3;H too", E + "3;HZ", {"", "", "Z"}, 2, 3, 0x07, {"Z"}},
    {"a position past the edges", E + "99;99H", {}, 80, 5, 0x07, {}},
    {"a move past the top and the left stops at the edge", E + "3;5H" + E + "5AX" + E + "3;5H" + E + "9DY",
     {"    X", "", "Y"}, 2, 3, 0x07, {}},
    {"E, F, G and d", E + "2;5H" + E + "2E" + E + "F" + E + "10G" + E + "5dZ", {"", "", "", "", "         Z"}, 11, 5,
     0x07, {}},
    // Clears of part of the screen or the line.
    {"1K clears to the cursor", "abcdef" + E + "3G" + E + "1K", {"   def"}, 3, 1, 0x07, {}},
    {"2K clears the line", "abcdef" + E + "3G" + E + "2K", {}, 3, 1, 0x07, {}},
    {"2K where setup has a column", "abcdef" + E + "1;3H" + E + "2K", {}, 3, 1, 0x07, {"ab"}},
    {"K clears from the cursor", "abcdef" + E + "3G" + E + "K", {"ab"}, 3, 1, 0x07, {}},
    {"0J clears from the cursor to the end", "line1\r\nline2" + E + "1;3H" + E + "0J", {"li"}, 3, 1, 0x07,
     {}},
    {"1J clears from the start to the cursor", "line1\r\nline2" + E + "2;3H" + E + "1J", {"", "   e2"}, 3, 2,
     0x07, {}},
    {"2J clears all and goes home", "line1" + E + "2J", {}, 1, 1, 0x07, {}},
    {"one inserted, one deleted", "abc" + E + "1G" + E + "@\r\nabc" + E + "1G" + E + "P", {" abc", "bc"}, 1, 2, 0x07,
     {}},
    {"one deleted from a full row blanks its last column", std::string(80, 'a') + E + "1;1H" + E + "P",
     {std::string(79, 'a')}, 1, 1, 0x07, {}},
    // The last row of the store, out to its last column: nothing is
    // written past the row.
    {"K and @ on the last row at its full width", E + "5;1H" + std::string(79, 'z') + E + "1G" + E + "@" + E + "78G" +
         E + "K",
     {"", "", "", "", " " + std::string(76, 'z')}, 78, 5, 0x07, {}},
    {"@, P and X", "abcdef" + E + "3G" + E + "2@\r\nabcdef" + E + "3G" + E + "2P\r\nabcdef" + E + "3G" + E + "2X",
     {"ab  cdef", "abef", "ab  ef"}, 3, 3, 0x07, {"abcdef", "abcdef", "abcdef"}},
    // Lines inserted and deleted at the cursor's row, and the screen
    // scrolled up and down: rows move within the screen, blanks come in.
    {"L and M with a count insert and delete lines", "ab" + E + "2L" + E + "2Mc", {"cb"}, 2, 1, 0x07, {}},
    {"L inserts at the cursor's row", "1\r\n2\r\n3\r\n4\r\n5" + E + "2;3H" + E + "2L", {"1", "", "", "2", "3"}, 1, 2,
     0x07, {}},
    {"M deletes at the cursor's row", "1\r\n2\r\n3\r\n4\r\n5" + E + "2;3H" + E + "2M", {"1", "4", "5"}, 1, 2, 0x07,
     {}},
    {"0L and L are one line", "1\r\n2\r\n3" + E + "1;1H" + E + "0L" + E + "L", {"", "", "1", "2", "3"}, 1, 1, 0x07, {}},
    {"M past the screen's end empties it from the cursor", "1\r\n2\r\n3\r\n4\r\n5" + E + "2;1H" + E + "9M", {"1"}, 1,
     2, 0x07, {}},
    {"S scrolls the screen up", "1\r\n2\r\n3\r\n4\r\n5" + E + "2S", {"3", "4", "5"}, 2, 5, 0x07, {}},
    {"T scrolls it down", "1\r\n2\r\n3\r\n4\r\n5" + E + "T", {"", "1", "2", "3", "4"}, 2, 5, 0x07, {}},
    // At the last row, and by more rows than the screen has.
    {"L at the last row blanks it alone", "1\r\n2\r\n3\r\n4\r\n5" + E + "5;3H" + E + "L", {"1", "2", "3", "4"}, 1, 5,
     0x07, {}},
    {"M at the last row blanks it alone", "1\r\n2\r\n3\r\n4\r\n5" + E + "5;3H" + E + "1M", {"1", "2", "3", "4"}, 1, 5,
     0x07, {}},
    {"9L at the first row blanks the screen", "1\r\n2\r\n3\r\n4\r\n5" + E + "1;1H" + E + "9L", {}, 1, 1, 0x07, {}},
    {"9S and 9T blank the screen", "1\r\n2\r\n3\r\n4\r\n5" + E + "9S" + E + "HA" + E + "9T", {}, 2, 1, 0x07, {}},
    // At the last column: each operation there touches that column alone.
    {"@ at the last column blanks it alone", "abc" + E + "1;80Hz" + E + "1;80H" + E + "@", {"abc"}, 80, 1, 0x07, {}},
    {"P at the last column blanks it alone", "abc" + E + "1;80Hz" + E + "1;80H" + E + "P", {"abc"}, 80, 1, 0x07, {}},
    {"9X at the last column blanks it alone", "abc" + E + "1;80Hz" + E + "1;80H" + E + "9X", {"abc"}, 80, 1, 0x07, {}},
    {"K at the last column blanks it alone", "abc" + E + "1;80Hz" + E + "1;80H" + E + "K", {"abc"}, 80, 1, 0x07, {}},
    {"1K at the last column blanks the row", "abc" + E + "1;80Hz" + E + "1;80H" + E + "1K", {}, 80, 1, 0x07, {}},
    {"99C stops at the last column, where a glyph wraps the cursor", "abc" + E + "9C" + E + "99CX",
     {"abc" + std::string(76, ' ') + "X"}, 1, 2, 0x07, {}},

    // ANSI music is consumed to its 0Eh, or to a CR, LF or ESC.
    {"music to 0Eh", "a" + E + "MT120 O3 CDE\x0e" "b", {"ab"}, 3, 1, 0x07, {"aT120 O3 CDE\x0e" "b"}},
    {"music to a line end", "a" + E + "NMFT120 C\r\nb", {"a", "b"}, 2, 2, 0x07, {"aMFT120 C", "b"}},
    // Colours.
    {"the drawing starts light grey", "X", {"X"}, 2, 1, 0x07, {}},
    {"bold, blink and red", E + "1;5;31m", {}, 1, 1, 0x8C, {}},
    {"2 and 22 end bold", E + "1;31m" + E + "22m", {}, 1, 1, 0x04, {}},
    {"6 blinks, 25 stops it", E + "6m" + E + "44m" + E + "25m", {}, 1, 1, 0x17, {}},
    {"7 reverses, 27 ends it", E + "31;44;7m", {}, 1, 1, 0x41, {}},
    {"27", E + "31;44;7m" + E + "27m", {}, 1, 1, 0x14, {}},
    {"8 draws in the background colour", E + "31;44;8m", {}, 1, 1, 0x11, {}},
    {"39 and 49 are the defaults", E + "31;44m" + E + "39;49m", {}, 1, 1, 0x07, {}},
    {"90 to 97 are bright", E + "91m", {}, 1, 1, 0x0C, {}},
    {"100 to 107 a bright background", E + "104m", {}, 1, 1, 0x97, {}},
    {"38;5;196 is the nearest of the sixteen", E + "38;5;196m", {}, 1, 1, 0x04, {}},
    {"38;5;9 is bright red", E + "38;5;9m", {}, 1, 1, 0x0C, {}},
    {"38;2;r;g;b", E + "38;2;0;170;0m", {}, 1, 1, 0x02, {}},
    {"48;5;n takes the nearest of eight", E + "48;5;21m", {}, 1, 1, 0x17, {}},
    {"48;2 white is grey without iCE", E + "48;2;255;255;255m", {}, 1, 1, 0x77, {}},
    {"an extended colour's numbers are no codes", E + "38;5;1m", {}, 1, 1, 0x04, {}},
    // Each end of each range of colour codes.
    {"30 is black", E + "30m", {}, 1, 1, 0x00, {}},
    {"37 is light grey", E + "31m" + E + "37m", {}, 1, 1, 0x07, {}},
    {"40 is a black background", E + "44m" + E + "40m", {}, 1, 1, 0x07, {}},
    {"47 is a light grey background", E + "47m", {}, 1, 1, 0x77, {}},
    {"90 is dark grey", E + "90m", {}, 1, 1, 0x08, {}},
    {"97 is white", E + "97m", {}, 1, 1, 0x0F, {}},
    {"100 is a bright black background", E + "100m", {}, 1, 1, 0x87, {}},
    {"107 is a bright white background", E + "107m", {}, 1, 1, 0xF7, {}},
    {"29 is no colour", E + "29m", {}, 1, 1, 0x07, {}},
    {"38;5;16, the cube's first, is black", E + "38;5;16m", {}, 1, 1, 0x00, {}},
    {"38;5;231, the cube's last, is white", E + "38;5;231m", {}, 1, 1, 0x0F, {}},
    {"38;5;232, the first grey, is black", E + "38;5;232m", {}, 1, 1, 0x00, {}},
    {"38;5;255, the last grey, is white", E + "38;5;255m", {}, 1, 1, 0x0F, {}},
    {"38;5;15, the last of the sixteen, is white", E + "38;5;15m", {}, 1, 1, 0x0F, {}},
    {"38;5;0 is black", E + "38;5;0m", {}, 1, 1, 0x00, {}},
    {"28 reveals what 8 hid", E + "31;44;8m" + E + "28m", {}, 1, 1, 0x14, {}},
    // Each cursor move by a count of its own, between the edges.
    {"2A, 2B, 2C and 2D", E + "3;5H" + E + "2AA" + E + "2BB" + E + "2CC" + E + "2DD", {"    A", "", "     B DC"}, 9, 3,
     0x07, {}},
    // Each cursor move with an empty, a 0 and a large count.
    {"A, 0A and 999A", E + "3;5HA" + E + "AB" + E + "0AC" + E + "999AD", {"      CD", "     B", "    A"}, 9, 1, 0x07,
     {}},
    {"B, 0B and 999B", E + "2;5HA" + E + "BB" + E + "0BC" + E + "999BD", {"", "    A", "     B", "      C", "       D"},
     9, 5, 0x07, {}},
    {"C, 0C and 999C", "A" + E + "CB" + E + "0CC" + E + "999CD", {"A B C" + std::string(74, ' ') + "D"}, 1, 2, 0x07,
     {}},
    {"D, 0D and 999D", E + "1;20HA" + E + "DB" + E + "0DC" + E + "999DD", {"D" + std::string(18, ' ') + "C"}, 2, 1,
     0x07, {}},
    // The other ways a music string ends.
    {"music to an LF", "a" + E + "MC D\nb", {"a", " b"}, 3, 2, 0x07, {}},
    {"music to an ESC", "a" + E + "MC D" + E + "31mb", {"ab"}, 3, 1, 0x04, {}},
    // Line ends as a terminal has them: CR alone to the first column of its
    // row, LF alone down in the same column, CR LF to the next line.
    {"CR alone goes back to the first column", "abc\rX", {"Xbc"}, 2, 1, 0x07, {"abcX"}},
    {"LF alone goes down in the same column", "abc\ndef", {"abc", "   def"}, 7, 2, 0x07, {"abc", "def"}},
    {"CR LF starts the next line", "abc\r\ndef", {"abc", "def"}, 4, 2, 0x07, {}},
    {"LF CR too", "abc\n\rdef", {"abc", "def"}, 4, 2, 0x07, {}},
    {"LF on the last row of a screen that does not scroll stays", "\n\n\n\nab\ncd" + E + "31m",
     {"", "", "", "", "abcd"}, 5, 5, 0x04, {}},
    {"CR after the wrap stays on the new row", std::string(80, 'a') + "\rX", {std::string(80, 'a'), "X"}, 2, 2, 0x07,
     {}},
    // Controls.
    {"TAB to the next stop", "a\tb\tc", {"a       b       c"}, 18, 1, 0x07, {"a\tb\tc"}},
    {"E and F take their counts", E + "3;5H" + E + "2FX" + E + "2EY", {"X", "", "Y"}, 2, 3, 0x07, {}},
    // The stops are every eighth column after the first: 9, 17, 25 ...
    {"TAB from the column before a stop", E + "8G\tX", {"        X"}, 10, 1, 0x07, {}},
    {"TAB from the column before the next", E + "16G\tX", {std::string(16, ' ') + "X"}, 18, 1, 0x07, {}},
    {"TAB from a stop to the next", E + "9G\tX", {std::string(16, ' ') + "X"}, 18, 1, 0x07, {}},
    {"TAB at the end stays at the last column", E + "79GT\tX", {std::string(78, ' ') + "TX"}, 1, 2, 0x07, {}},
    {"BS one left, not past the first", "ab\bc\b\b\b\bd", {"dc"}, 2, 1, 0x07, {"ab\bc\b\b\b\bd"}},
    {"BEL and NUL draw nothing", std::string("a\x07\x00" "b", 4), {"ab"}, 3, 1, 0x07, {}},
    // The wrap at the last column, and without it.
    {"the wrap happens as the last column is written", std::string(80, 'a') + "b", {std::string(80, 'a'), "b"}, 2, 2,
     0x07, {}},
    {"?7l: the last column is written over", E + "?7l" + std::string(80, 'a') + "b",
     {std::string(79, 'a') + "b"}, 80, 1, 0x07, {}},
    {"?7h: the wrap again", E + "?7l" + E + "?7h" + std::string(80, 'a') + "b", {std::string(80, 'a'), "b"}, 2, 2,
     0x07, {}},
};

TEST(CallerDialect, HandWorkedCases) {
  for (const Case& c : kCases) {
    Drawn d = drawAs(Dialect::kCaller, c.bytes);
    std::vector<std::string> want = c.rows;
    want.resize(5);
    EXPECT_EQ(d.rows, want) << c.what;
    EXPECT_EQ(d.column, c.column) << c.what;
    EXPECT_EQ(d.row, c.row) << c.what;
    EXPECT_EQ(d.attribute, c.attribute) << c.what;
    if (!c.setupRows.empty()) {
      std::vector<std::string> setup = c.setupRows;
      setup.resize(5);
      EXPECT_EQ(drawAs(Dialect::kSetup, c.bytes).rows, setup) << c.what << ", as setup reads it";
    }
  }
}

// Setup's clear to the end of the line on the store's last row stops at
// the row's end (the harness's store is exactly 5 rows of 81 cells).
TEST(SetupDialect, ClearsToTheLineEndOfTheLastRowAndNoFurther) {
  Drawn d = drawAs(Dialect::kSetup, E + "5;1H" + std::string(79, 'z') + E + "5;3H" + E + "K");
  EXPECT_EQ(d.rows[4], "zz");
}

// The rows that L, M, S and T bring in are blank in the current attribute.
TEST(CallerDialect, LinesBroughtInTakeTheCurrentAttribute) {
  for (const char* op : {"L", "1M", "S", "T"}) {
    Drawn d = drawAs(Dialect::kCaller, "1\r\n2\r\n3\r\n4\r\n5" + E + "44m" + E + "3;1H" + E + op);
    char final = op[std::strlen(op) - 1];
    bool up = final == 'S' || final == 'M';
    int blank = final == 'T' ? 0 : final == 'L' ? 2 : 4;
    EXPECT_EQ(d.rows[static_cast<size_t>(blank)], "") << op;
    EXPECT_EQ(d.firstAttributes[static_cast<size_t>(blank)], 0x17) << op;
    EXPECT_EQ(d.firstAttributes[up ? 0 : 4], 0x07) << op << ": a row moved keeps its cells";
  }
}

// Text written through the screen (setup's prompts) wraps after the last
// column to the first column of the next row.
TEST(ScreenText, WrapsToTheNextRowsFirstColumn) {
  static Cell cells[5 * 81];
  Screen screen{};
  resetScreen(screen, ScreenStore{cells, 81, 5}, 80, 5, ScreenShape::kFixed);
  for (int i = 0; i < 85; ++i) outputText(screen, static_cast<uint8_t>('a' + i % 26));
  EXPECT_EQ(cellAt(screen, 80, 1).character, 'a' + 79 % 26);
  EXPECT_EQ(cellAt(screen, 1, 2).character, 'a' + 80 % 26);
  EXPECT_EQ(cellAt(screen, 5, 2).character, 'a' + 84 % 26);
  EXPECT_EQ(screen.cursorColumn, 6);
  EXPECT_EQ(screen.cursorRow, 2);
}

// A canvas that must slide to take the range's last row keeps the range
// inside what it holds: the rows that slid away above its top are gone,
// and the range starts at its first row.
TEST(ScreenRows, ARangePastASlidCanvasStartsAtItsFirstRow) {
  static Cell cells[4 * 81];
  Screen screen{};
  resetScreen(screen, ScreenStore{cells, 81, 4}, 80, 1, ScreenShape::kCanvas);
  for (int y = 1; y <= 4; ++y) putCell(screen, 1, y, static_cast<uint8_t>('0' + y), 0x07);
  moveRows(screen, 1, 5, 1);
  std::string rows;
  for (int y = 1; y <= 4; ++y) rows += static_cast<char>(cellAt(screen, 1, y).character);
  EXPECT_EQ(rows, " 234");
}

TEST(CallerDialect, IceColoursTakeABrightBackground) {
  EXPECT_EQ(drawAs(Dialect::kCaller, E + "48;2;255;255;255m", true).attribute, 0xF7);
  EXPECT_EQ(drawAs(Dialect::kCaller, E + "48;5;21m", true).attribute, 0x17);
  // Setup reads 38;5;196 as blink, and starts bright white.
  EXPECT_EQ(drawAs(Dialect::kSetup, E + "38;5;196m").attribute, 0x8F);
  EXPECT_EQ(drawAs(Dialect::kSetup, "X").attribute, 0x0F);
}

}  // namespace
