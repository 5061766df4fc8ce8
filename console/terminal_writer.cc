/*
 * Compares the screen model with a shadow of what the terminal already shows and appends the
 * escape sequences and glyphs that close the gap. An update replays scrolls, then sends changed
 * cells row by row, then places the cursor. The shadow changes as the bytes are appended, so it
 * holds true only while each buffer reaches the terminal whole and in order; otherwise
 * forgetShadow has to come before the next update.
 */
#include "console/terminal_writer.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/cp437.h"
#include "console/pc_colours.h"

namespace console {

namespace {

void appendCursorMove(OutputBuffer& out, int column, int row) {
  char seq[24];
  int n = std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", row, column);
  appendOutput(out, seq, static_cast<size_t>(n));
}

void appendGlyph(OutputBuffer& out, uint8_t c, bool utf8) {
  uint8_t bytes[4];
  appendOutput(out, bytes, terminalGlyph(c, utf8, bytes));
}

}  // namespace

// What does not fit is cut off at the end of the buffer; length never passes kTerminalBuffer,
// which keeps the subtraction from wrapping.
void appendOutput(OutputBuffer& out, const void* bytes, size_t count) {
  if (count > kTerminalBuffer - out.length) count = kTerminalBuffer - out.length;
  std::memcpy(out.data + out.length, bytes, count);
  out.length += count;
}

void forgetShadow(TerminalShadow& shadow) {
  std::memset(shadow.cellKnown, 0, sizeof shadow.cellKnown);
  shadow.attributeKnown = false;
  shadow.cursorKnown = false;
}

bool terminalTakesUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset; the first one with a value decides alone, so
    // LC_ALL=C.UTF-8 hides a CP437 in LANG.
    if (!v || !*v) continue;
    // The character set follows the dot: "en_US.IBM437", "xx.CP437@euro".
    const char* set = std::strchr(v, '.');
    set = set ? set + 1 : v;
    for (const char* cp437 : {"cp437", "ibm437", "ibm-437", "437"})
      if (strncasecmp(set, cp437, std::strlen(cp437)) == 0) return false;
    return true;
  }
  return true;
}

size_t terminalGlyph(uint8_t c, bool utf8, uint8_t* out) {
  if (utf8) return encodeGlyph(c, out);
  // Control bytes would act on the terminal, C1 ones (9Bh is CSI) on
  // terminals that honour 8-bit controls: they show as blanks.
  bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  out[0] = control ? ' ' : c;
  return 1;
}

// The leading 0 switches off bold and blink left from earlier cells, so the sequence depends on
// nothing sent before. 1Eh gives ESC[0;1;33;44m: colour 6 maps to 3, background 1 to 4.
size_t formatAttribute(uint8_t attribute, char* out) {
  int n = std::snprintf(out, 32, "\x1b[0;%s%s3%d;4%dm", (attribute & 0x08) ? "1;" : "", (attribute & 0x80) ? "5;" : "",
                        ansiColourMap[attribute & 7], ansiColourMap[(attribute >> 4) & 7]);
  return static_cast<size_t>(n);
}

void renderUpdate(const Screen& screen, int columns, int rows, bool utf8, TerminalShadow& shadow, OutputBuffer& out) {
  if (shadow.columns != columns || shadow.rows != rows) {
    forgetShadow(shadow);
    shadow.columns = columns;
    shadow.rows = rows;
  }
  // The terminal scrolls as the model did: an LF on its last row.
  for (; shadow.scrollsShown != screen.scrolls; ++shadow.scrollsShown) {
    appendCursorMove(out, 1, rows);
    appendOutput(out, "\n", 1);
    // The shadow moves up with the terminal's rows; the row that came in is marked unknown, so its
    // written cells are all sent.
    std::memmove(&shadow.cell[1], &shadow.cell[2], sizeof shadow.cell[0] * static_cast<size_t>(rows - 1));
    std::memmove(&shadow.cellKnown[1], &shadow.cellKnown[2], sizeof shadow.cellKnown[0] * static_cast<size_t>(rows - 1));
    std::memset(&shadow.cellKnown[rows], 0, sizeof shadow.cellKnown[0]);
    shadow.cursorKnown = false;
  }
  for (int y = 1; y <= rows; ++y) {
    const Cell* row = screenRow(screen, y);
    for (int x = 1; x <= columns; ++x) {
      const Cell& c = row[x];
      // The terminal keeps whatever it had in cells the program never wrote.
      if (!c.written) continue;
      Cell& shown = shadow.cell[y][x];
      if (shadow.cellKnown[y][x] && sameLook(shown, c)) continue;
      // After a glyph the cursor already stands on the next column, so a run of changed cells
      // needs one move at its start.
      if (!shadow.cursorKnown || shadow.cursorColumn != x || shadow.cursorRow != y) appendCursorMove(out, x, y);
      if (!shadow.attributeKnown || shadow.attribute != c.attribute) {
        char sgr[32];
        appendOutput(out, sgr, formatAttribute(c.attribute, sgr));
        shadow.attribute = c.attribute;
        shadow.attributeKnown = true;
      }
      appendGlyph(out, c.character, utf8);
      shown = c;
      shadow.cellKnown[y][x] = true;
      // After the last column the terminal's cursor waits to wrap: its
      // position is not to be relied on.
      shadow.cursorKnown = x < columns;
      shadow.cursorColumn = x + 1;
      shadow.cursorRow = y;
    }
  }
  int cx = screen.cursorColumn, cy = screen.cursorRow;
  if (!shadow.cursorKnown || shadow.cursorColumn != cx || shadow.cursorRow != cy) {
    appendCursorMove(out, cx, cy);
    shadow.cursorKnown = true;
    shadow.cursorColumn = cx;
    shadow.cursorRow = cy;
  }
}

}  // namespace console
