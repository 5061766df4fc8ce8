/*
 * Checks the exact bytes that renderUpdate sends to bring a terminal in line with the model
 * screen. The shadow carries what the terminal already shows from one update to the next, so a
 * test calls start() once, then changes the model and calls update() in turn.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "console/terminal_writer.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {

// start() passes the same two dimensions to resetScreen; change them together.
Cell modelCells[(kMaxScreenSide + 1) * (kMaxScreenSide + 1)];
Screen model;
TerminalShadow shadow;
OutputBuffer out;

// The buffer is emptied first, so the string holds this update alone.
std::string update(int columns = 4, int rows = 2, bool utf8 = true) {
  out.length = 0;
  renderUpdate(model, columns, rows, utf8, shadow, out);
  return std::string(reinterpret_cast<char*>(out.data), out.length);
}

// A zeroed shadow knows nothing of the terminal, not even its cursor.
void start() {
  resetScreen(model, ScreenStore{modelCells, kMaxScreenSide + 1, kMaxScreenSide + 1}, 4, 2);
  std::memset(&shadow, 0, sizeof shadow);
}

// Takes column before row, while the sequences expected below give row before column.
void put(int x, int y, uint8_t c, uint8_t a) { putCell(model, x, y, c, a); }

TEST(TerminalWriter, SendsOnlyWrittenAndChangedCells) {
  start();
  EXPECT_EQ(update(), "\x1b[1;1H") << "nothing written: only the cursor";
  put(1, 1, 'A', 0x07);
  put(2, 1, 'B', 0x07);
  put(3, 1, 'C', 0x1C);
  EXPECT_EQ(update(), "\x1b[0;37;40mAB\x1b[0;1;31;44mC\x1b[1;1H") << "the cursor is known to be at 1,1";
  EXPECT_EQ(update(), "") << "nothing changed";
  // One changed cell costs a move to it, its colours, the character and a move to the model's
  // cursor.
  put(2, 1, 'b', 0x07);
  model.cursorColumn = 4;
  model.cursorRow = 2;
  EXPECT_EQ(update(), "\x1b[1;2H\x1b[0;37;40mb\x1b[2;4H");
}

TEST(TerminalWriter, GlyphsAndAttributes) {
  start();
  put(1, 1, 0x01, 0x8F);
  put(2, 1, 0xB0, 0x70);
  put(3, 1, 0x00, 0x07);
  EXPECT_EQ(update(), "\x1b[1;1H\x1b[0;1;5;37;40m\xe2\x98\xba\x1b[0;30;47m\xe2\x96\x91\x1b[0;37;40m \x1b[1;1H");
  start();
  put(1, 1, 0x01, 0x07);
  put(2, 1, 0xB0, 0x07);
  EXPECT_EQ(update(4, 2, false), "\x1b[1;1H\x1b[0;37;40m \xb0\x1b[1;1H") << "no UTF-8: bytes, controls blank";
  start();
  put(1, 1, 0x9B, 0x07);  // CSI on a terminal of 8-bit controls
  put(2, 1, 0x80, 0x07);
  put(3, 1, 0x9F, 0x07);
  put(4, 1, 0xA0, 0x07);
  EXPECT_EQ(update(4, 2, false), "\x1b[1;1H\x1b[0;37;40m   \xa0\x1b[1;1H") << "no UTF-8: C1 bytes blank too";
}

TEST(TerminalWriter, ScrollsLikeTheModel) {
  start();
  put(1, 1, 'A', 0x07);
  put(1, 2, 'B', 0x07);
  update();
  // The model scrolled: B moved up, the new row is blank.
  scrollUp(model);
  std::string bytes = update();
  // A line feed on the bottom row makes the terminal itself scroll.
  EXPECT_EQ(bytes.substr(0, 7), "\x1b[2;1H\n");
  EXPECT_EQ(bytes.find('B'), std::string::npos) << "row 1 already shows B after the terminal scrolled";
  EXPECT_EQ(update().find('\n'), std::string::npos) << "a scroll is made once";
}

TEST(TerminalWriter, AnotherSizeRepaintsEverything) {
  start();
  put(1, 1, 'A', 0x07);
  update();
  // "A" is unchanged, yet the new width makes it go out again.
  EXPECT_EQ(update(5, 2), "\x1b[1;1H\x1b[0;37;40mA\x1b[1;1H");
}

}  // namespace
