// bulletin-render's screens of any height: a canvas as tall as the
// drawing, a caller's terminal that scrolls, and the limit of both.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/ansi_renderer.h"
#include "console/cp437.h"
#include "tests/support/support.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {

constexpr int kKept = 100000;  // the rows bulletin-render keeps

RunResult render(const TempDir& dir, std::vector<std::string> args, const std::string& bytes) {
  writeFileBytes(dir / "f.ans", bytes);
  args.push_back("f.ans");
  return runProgram(renderProgram(), args, dir.path);
}

TEST(RenderHeight, AFileOf400RowsComesOutWholeEveryRowInPlace) {
  TempDir dir;
  std::string bytes;
  for (int i = 1; i <= 400; ++i) bytes += "\x1b[1;3" + std::to_string(i % 8) + "mrow " + std::to_string(i) + "\r\n";
  RunResult r = render(dir, {"--text"}, bytes);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> rows = splitLines(r.out);
  ASSERT_EQ(rows.size(), 400u) << "the last line feed adds no row";
  for (size_t i = 1; i <= 400; ++i) EXPECT_EQ(rows[i - 1], "row " + std::to_string(i));
  RunResult page = render(dir, {"--html"}, bytes);
  EXPECT_NE(page.out.find("row 400</span>\n</pre>"), std::string::npos) << "the page ends with the last row";
}

TEST(RenderHeight, AUserListingOf1000UsersComesOutWhole) {
  TempDir dir;
  std::string host = "config systemDir=\"\" extraValue=\"Example BBS\" outputDir=\"output\\\\\" templateDir=\"templates\\\\\"\n"
                     "user name=\"SYSOP\" keyU=0 keyD=0 keyP=0\n";
  for (int i = 1; i <= 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "USER%04d", i);
    host += userLine(name, 0, 0, 0, "textA=\"a" + std::to_string(i) + "\" markChar=\"+\"");
  }
  makeBoard(dir.path, host + tenCallers() + historyLine(""), {std::string(SOURCE_DIR) + "/examples/templates"});
  ASSERT_EQ(runProgram(bulletinProgram(), {"/us", "userhdr.ans", "userbody.ans", "userftr.ans", "users.ans"}, dir.path).status, 0);
  RunResult r = runProgram(renderProgram(), {"--text", "output/users.ans"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows = splitLines(r.out);
  ASSERT_EQ(rows.size(), 1006u);
  EXPECT_EQ(rows[0], "  Example BBS user list");
  for (int i = 1; i <= 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "USER%04d", i);
    EXPECT_EQ(rows[static_cast<size_t>(3 + i)], std::string(" + ") + name + std::string(16, ' ') + "a" + std::to_string(i));
  }
  EXPECT_EQ(rows[1005], "  + active member   - caller   * operator") << "the footer follows the last user";
}

// What the canvas and a terminal of a few rows make of small drawings,
// row by row.
TEST(RenderHeight, CanvasAndCallersTerminal) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"a line feed on the last row scrolls", {"--rows", "2"}, "l1\r\nl2\r\nl3\r\nl4", "l1\nl2\nl3\nl4\n"},
      {"--screen: only what the caller sees at the end", {"--rows", "2", "--screen"}, "l1\r\nl2\r\nl3\r\nl4", "l3\nl4\n"},
      {"a character in the last cell scrolls", {"--rows", "2", "--screen"}, "a\r\n" + std::string(80, 'b') + "c",
       std::string(80, 'b') + "\nc\n"},
      {"positions count from the top of the screen after a scroll", {"--rows", "3"}, "1\r\n2\r\n3\r\n\x1b[1;1HX",
       "1\nX\n3\n"},
      {"saved positions too", {"--rows", "2"}, "1\x1b[s\r\n2\r\n3\x1b[uY", "1\n2Y\n3\n"},
      {"a move down stops at the last row and never scrolls", {"--rows", "3"}, "a\x1b[5Bb", "a\n\n b\n"},
      {"the final screen's blank rows are left out", {"--rows", "4"}, "a\r\nb\r\n", "a\nb\n"},
      {"but --screen is the whole screen", {"--rows", "4", "--screen"}, "a\r\nb", "a\nb\n\n\n"},
      {"a clear of the screen draws all of its rows", {"--rows", "3"}, "\x1b[2Ja", "a\n\n\n"},
      {"the canvas grows as the cursor goes down", {}, "a\x1b[10Bb", "a\n\n\n\n\n\n\n\n\n\n b\n"},
      {"a position far below the rows drawn", {}, "\x1b[300;5HZ", std::string(299, '\n') + "    Z\n"},
      {"a cursor move alone adds no row", {}, "a\r\n\x1b[20B\x1b[5C", "a\n"},
      {"a line clear adds its row", {}, "a\x1b[3;1H\x1b[K", "a\n\n\n"},
      {"a clear draws the rows reached so far", {}, "a\r\nb\r\nc\x1b[2Jx", "x\n\n\n"},
      {"a wrap goes on to the next row, a line feed down in the same column", {}, std::string(81, 'w') + "\nv",
       std::string(80, 'w') + "\nw\n v\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args{"--text"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = render(dir, args, c.bytes);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(r.out, c.text) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST(RenderHeight, AtTheLimitTheTopRowsAreDroppedWithANote) {
  TempDir dir;
  std::string bytes;
  for (int i = 1; i <= kKept + 5; ++i) bytes += std::to_string(i) + "\r\n";
  // Rows 1 to 5 slide off the top as rows 100,001 to 100,005 are drawn;
  // the last line end, after which nothing is drawn, adds no row.
  RunResult r = render(dir, {"--text"}, bytes + "\x1b[1;1HX");
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows = splitLines(r.out);
  ASSERT_EQ(rows.size(), static_cast<size_t>(kKept));
  EXPECT_EQ(rows.front(), "X") << "positions count from the first row kept: 6 was overwritten";
  EXPECT_EQ(rows[1], "7");
  EXPECT_EQ(rows.back(), std::to_string(kKept + 5));
  EXPECT_EQ(r.err, "render: 5 rows dropped off the top: at most 100000 rows are kept\n");
  // A terminal's history shares the limit; its last line end scrolls.
  RunResult history = render(dir, {"--text", "--rows", "25"}, bytes);
  EXPECT_EQ(splitLines(history.out).size(), static_cast<size_t>(kKept - 1));
  EXPECT_EQ(splitLines(history.out).front(), "7");
  EXPECT_EQ(history.err, "render: 6 rows dropped off the top: at most 100000 rows are kept\n");
  RunResult screen = render(dir, {"--text", "--rows", "25", "--screen"}, bytes);
  ASSERT_EQ(splitLines(screen.out).size(), 25u);
  EXPECT_EQ(splitLines(screen.out)[23], std::to_string(kKept + 5));
  EXPECT_EQ(splitLines(screen.out)[24], "");
}

// A canvas's clears are made as rows are next used, and its stamps of them
// start again after 65,534 clears: whatever the count, a clear leaves every
// row blank in its colours, and what follows it shows.
TEST(RenderHeight, ManyClearsLeaveWhatTheLastOneLeft) {
  TempDir dir;
  for (int clears : {3, 65533, 65534, 65535, 70000}) {
    std::string bytes = "x\r\nx\r\nx";
    for (int i = 0; i < clears; ++i) bytes += i % 2 ? "\x1b[44m\x1b[2J" : "\x1b[41m\x1b[2J";
    bytes += "\x1b[0;1mab\r\n\r\nc";
    RunResult r = render(dir, {"--html"}, bytes);
    ASSERT_EQ(r.status, 0) << clears << r.err;
    std::string rows = r.out.substr(r.out.find("<pre>") + 5);
    rows = rows.substr(0, rows.find("</pre>"));
    const char* last = clears % 2 ? "b4" : "b1";  // the last clear's background
    std::vector<std::string> lines = splitLines(rows);
    ASSERT_EQ(lines.size(), 3u) << clears << rows;
    EXPECT_EQ(lines[0].rfind("<span class=\"f15 b0\">ab</span>", 0), 0u) << clears << lines[0];
    EXPECT_NE(lines[1].find(std::string("f7 ") + last), std::string::npos) << clears << lines[1];
    EXPECT_EQ(lines[1].find("x"), std::string::npos) << clears;
  }
}

// Whatever goes below the canvas's last row slides it: a line feed, a
// move down (the user listing's move to its next row), a position; only a
// last line end adds no row, and blank lines in between keep theirs.
TEST(RenderHeight, NothingPastTheLimitIsDrawnOntoTheLastRow) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::string first, last;  // the first and the last row shown
    size_t rows;
    std::string note;
  } cases[] = {
      {"exactly 100,000 lines, each with its line end", "", "1", "100000", kKept, ""},
      {"one line more", "", "2", "100001", kKept, "render: 1 row dropped off the top: at most 100000 rows are kept\n"},
      {"200,000 users, each ending in the listing's move down", "", "user 100001", "user 200000", kKept,
       "render: 100000 rows dropped off the top: at most 100000 rows are kept\n"},
      {"a position past the last row", "top\x1b[30000B\x1b[30000B\x1b[30000B\x1b[30000BX\x1b[5;1HY", "",
       "   X", kKept, "render: 20001 rows dropped off the top: at most 100000 rows are kept\n"},
      {"blank lines in between keep their rows", "a\r\n\r\n\r\nb\r\n\r\n", "a", "b", 4, ""},
  };
  for (int i = 1; i <= kKept; ++i) cases[0].bytes += std::to_string(i) + "\r\n";
  cases[1].bytes = cases[0].bytes + std::to_string(kKept + 1) + "\r\n";
  for (int i = 1; i <= 2 * kKept; ++i) cases[2].bytes += "user " + std::to_string(i) + "\x1b[255D\x1b[1B";
  for (const Case& c : cases) {
    RunResult r = render(dir, {"--text"}, c.bytes);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    std::vector<std::string> rows = splitLines(r.out);
    ASSERT_EQ(rows.size(), c.rows) << c.what;
    EXPECT_EQ(rows.front(), c.first) << c.what;
    EXPECT_EQ(rows.back(), c.last) << c.what;
    EXPECT_EQ(r.err, c.note) << c.what;
    // What slid off the top comes back nowhere further down.
    if (c.bytes.rfind("top", 0) == 0) {
      for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].find("top"), std::string::npos) << c.what << ", row " << k;
    }
  }
}

// The screen model as tall as bulletin-render keeps it, drawn as it
// draws (its codes as text, on past 1Ah, scrolling at the end), as text.
std::string tallModelText(const std::string& bytes, ScreenShape shape, int rows, bool screenOnly,
                          Dialect dialect = Dialect::kSetup) {
  static std::vector<Cell> cells(static_cast<size_t>(kKept) * 81);
  static Screen screen;
  static Renderer renderer;
  resetScreen(screen, ScreenStore{cells.data(), 81, kKept}, 80, rows, shape);
  resetDrawing(renderer, screen, RendererCallbacks{nullptr, nullptr});
  drawBytes(renderer, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
            DrawOptions{false, false, true, dialect});
  std::string out;
  bool ice = bytes.size() >= 128 && bytes.compare(bytes.size() - 128, 7, "SAUCE00") == 0 &&
             (bytes[bytes.size() - 128 + 105] & 1);
  int history = screenOnly ? 0 : screen.historyRows;
  int last = screenOnly ? screen.rows : screen.lowestDrawnRow < screen.rows ? screen.lowestDrawnRow : screen.rows;
  for (int k = 1; k <= history + last; ++k) {
    const Cell* row = keptRow(screen, screen.historyRows - history + k);
    std::string line;
    for (int x = 1; x <= 80; ++x) {
      uint8_t glyph[4];
      // A cell in its own background's colour shows as a blank; a SAUCE
      // record's iCE flag makes the blink bit a bright background.
      uint8_t a = row[x].attribute;
      bool hidden = (a & 0x0F) == ((a >> 4) & 7) + (ice && (a & 0x80) ? 8 : 0);
      line.append(reinterpret_cast<char*>(glyph),
                  encodeGlyph(row[x].written && !hidden ? row[x].character : ' ', glyph));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// A caller's positions reach as far as the tall canvas: ESC[50000H is row
// 50,000, and a row past the canvas's 100,000 is its last.
TEST(RenderHeight, APositionReachesTheCanvasEdge) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string row;
    size_t lines;
  } cases[] = {{"row 32,768, past 16 bits", "32768", 32768}, {"row 50,000", "50000", 50000},
               {"row 100,000, the edge", "100000", 100000}, {"past the edge", "250000", 100000}};
  for (const Case& c : cases) {
    writeFileBytes(dir / "f.ans", "\x1b[" + c.row + ";3HX");
    RunResult r = runProgram(renderProgram(), {"--text", "f.ans"}, dir.path);
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    std::vector<std::string> lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), c.lines) << c.what;
    EXPECT_EQ(lines.back(), "  X") << c.what;
  }
}

// On the tall canvas, L, M, S and T act on the 25 rows ending at the lowest
// row reached so far, as a caller's 80 x 25 terminal shows them; with
// --rows N, on the terminal's screen. The rows above are not touched.
TEST(RenderHeight, LinesAndScrollsActOnTheCallersScreen) {
  TempDir dir;
  std::string thirty;
  for (int i = 1; i <= 30; ++i) thirty += "L" + std::to_string(i) + (i < 30 ? "\r\n" : "");
  auto rowsOf = [](std::initializer_list<std::pair<int, int>> runs) {
    std::vector<std::string> rows;
    for (auto [from, to] : runs) {
      if (from == 0) rows.push_back("");
      else for (int i = from; i <= to; ++i) rows.push_back("L" + std::to_string(i));
    }
    return rows;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    std::vector<std::string> rows;
  } cases[] = {
      {"S drops the screen's top row", thirty + "\x1b[S", {}, rowsOf({{1, 5}, {7, 30}, {0, 0}})},
      {"T drops its bottom row", thirty + "\x1b[T", {}, rowsOf({{1, 5}, {0, 0}, {6, 29}})},
      {"2S", thirty + "\x1b[2S", {}, rowsOf({{1, 5}, {8, 30}, {0, 0}, {0, 0}})},
      {"L inside the screen", thirty + "\x1b[10;1H\x1b[L", {}, rowsOf({{1, 9}, {0, 0}, {10, 29}})},
      {"M inside the screen (ESC[M alone is music)", thirty + "\x1b[10;1H\x1b[1M", {}, rowsOf({{1, 9}, {11, 30}, {0, 0}})},
      {"L above the screen does nothing", thirty + "\x1b[3;1H\x1b[L", {}, rowsOf({{1, 30}})},
      {"M above the screen does nothing", thirty + "\x1b[5;1H\x1b[2M", {}, rowsOf({{1, 30}})},
      {"a short canvas is all screen", "L1\r\nL2\r\nL3\x1b[S", {}, rowsOf({{2, 3}, {0, 0}})},
      {"--rows 25: S on the terminal's screen, the history kept", thirty + "\x1b[S", {"--rows", "25"},
       rowsOf({{1, 5}, {7, 30}, {0, 0}})},
  };
  for (const Case& c : cases) {
    writeFileBytes(dir / "f.ans", c.bytes);
    std::vector<std::string> args{"--text"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("f.ans");
    RunResult r = runProgram(renderProgram(), args, dir.path);
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(splitLines(r.out), c.rows) << c.what;
  }
}

TEST(RenderHeight, ArtFilesAsTheTallModelDrawsThem) {
  size_t compared = 0;
  for (const std::string& path : artFiles()) {
    std::string name = path.substr(path.rfind('/') + 1);
    std::string bytes = readFileBytes(path);
    for (Dialect dialect : {Dialect::kSetup, Dialect::kCaller}) {
      std::string as = dialect == Dialect::kSetup ? "setup" : "caller";
      std::string at = name + " as " + as;
      RunResult canvas = runProgram(renderProgram(), {"--text", "--as", as, "--raw", "--past-eof", path}, "/");
      EXPECT_EQ(canvas.status, 0) << at << canvas.err;
      EXPECT_EQ(canvas.out, tallModelText(bytes, ScreenShape::kCanvas, 1, false, dialect)) << at;
      RunResult terminal =
          runProgram(renderProgram(), {"--text", "--as", as, "--rows", "25", "--raw", "--past-eof", path}, "/");
      EXPECT_EQ(terminal.out, tallModelText(bytes, ScreenShape::kWithHistory, 25, false, dialect)) << at;
      RunResult screen =
          runProgram(renderProgram(), {"--text", "--as", as, "--rows", "25", "--screen", "--raw", "--past-eof", path}, "/");
      EXPECT_EQ(screen.out, tallModelText(bytes, ScreenShape::kWithHistory, 25, true, dialect)) << at;
      EXPECT_EQ(splitLines(screen.out).size(), 25u) << at;
    }
    ++compared;
  }
  ASSERT_GE(compared, kGeneratedArtFloor) << "the art set is missing from " << GENERATED_ART_DIR;
}

}  // namespace
