// The bytes as a caller's terminal reads them (ANSI-BBS, on ECMA-48): a
// control sequence is ESC "[", parameter bytes 30h-3Fh, intermediate bytes
// 20h-2Fh and one final byte 40h-7Eh, consumed whole whether it is known
// or not; an empty or 0 parameter of a move means 1; J and K clear part of
// the screen or the line; SGR takes the extended colours to the nearest PC
// colour; TAB goes to the next tab stop.
#include <cstring>
#include <iterator>

#include "console/pc_colours.h"
#include "console/renderer_input.h"

namespace console::detail {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kMusicEnd = 0x0E;

// The sequence as read: its parameters (slot 1 to count; an empty one has
// no digits), whether it is private ("<=>?" first), whether its bytes broke
// ECMA-48's order (then it is ignored), and its final byte.
struct Sequence {
  int count;
  bool isPrivate;
  bool intermediates;
  bool malformed;
  uint8_t final;
};

int value(const Renderer& r, const Sequence& q, int i) {
  return i >= 1 && i <= q.count && i <= kParamSlots ? r.paramSlots[i].value : 0;
}

bool empty(const Renderer& r, const Sequence& q) { return q.count == 1 && r.paramSlots[1].digits == 0; }

// A move's count: empty or 0 is 1.
int countOf(const Renderer& r, const Sequence& q, int i) {
  int n = value(r, q, i);
  return n < 1 ? 1 : n;
}

// Reads the rest of a control sequence after ESC "[" by ECMA-48's byte
// classes: parameter bytes 30h-3Fh, then intermediate bytes 20h-2Fh, then
// one final byte 40h-7Eh. A parameter byte after an intermediate, or a
// private marker after the first parameter byte, breaks that order: the
// sequence is read through its final byte all the same and ignored. CR,
// LF, BS and TAB inside it act, and it goes on; any other byte outside
// 20h-7Eh ends it unread as a sequence and is then acted on (*stray): ESC
// starts a new one, anything else is drawn. False when the source ended
// inside it.
bool readSequence(Renderer& r, Sequence* q, int* stray) {
  std::memset(r.paramSlots, 0, sizeof r.paramSlots);
  *q = Sequence{1, false, false, false, 0};
  *stray = -1;
  bool first = true;
  for (;;) {
    int c = nextByte(r);
    if (c < 0) return false;
    if (c >= 0x30 && c <= 0x3F) {
      if (q->intermediates) {
        q->malformed = true;
      } else if (c >= '0' && c <= '9') {
        if (q->count <= kParamSlots) addDigit(r.paramSlots[q->count], static_cast<uint8_t>(c), kCallerParamMax);
      } else if (c == ';' || c == ':') {
        if (q->count < 255) ++q->count;
      } else if (first) {
        q->isPrivate = true;  // "<", "=", ">" or "?"
      } else {
        q->malformed = true;  // a private marker past the first byte
      }
      first = false;
      continue;
    }
    if (c >= 0x20 && c <= 0x2F) {
      q->intermediates = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) {
      q->final = static_cast<uint8_t>(c);
      return true;
    }
    if (c == '\r' || c == '\n' || c == '\b' || c == '\t') {
      actAsCaller(r, c);
      continue;
    }
    *stray = c;
    return true;
  }
}

// The nearest of the PC's colours to an RGB shade: of all of them, or
// without bright only of the eight dark ones.
uint8_t nearestPcColour(int red, int green, int blue, bool bright) {
  int among = bright ? static_cast<int>(std::size(kPcColours)) : 8;
  int best = 0;
  long bestDistance = -1;
  for (int k = 0; k < among; ++k) {
    const Rgb& c = kPcColours[k];
    long dr = red - c.red, dg = green - c.green, db = blue - c.blue;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return static_cast<uint8_t>(best);
}

// Colour n of the 256 of ";5;n", as RGB.
void shadeOf256(int n, int* red, int* green, int* blue) {
  static const int kCube[6] = {0, 95, 135, 175, 215, 255};
  if (n < 16) {
    // The sixteen ANSI colours, in the ANSI order.
    const Rgb& c = kPcColours[ansiColourMap[n & 7] + (n & 8)];
    *red = c.red;
    *green = c.green;
    *blue = c.blue;
  } else if (n < 232) {
    n -= 16;
    *red = kCube[n / 36];
    *green = kCube[n / 6 % 6];
    *blue = kCube[n % 6];
  } else {
    *red = *green = *blue = 8 + 10 * (n - 232);
  }
}

void composeAttribute(Renderer& r) {
  const CallerColours& c = r.caller;
  uint8_t fg = c.foreground, bg = c.background;
  if (c.reverse) {
    uint8_t was = fg;
    fg = static_cast<uint8_t>(bg | (fg & 8));
    bg = static_cast<uint8_t>(was & 7);
  }
  if (c.hidden) fg = bg;
  setAttribute(*r.screen, static_cast<uint8_t>(fg | (bg << 4) | (c.blink ? 0x80 : 0)));
}

// 38 or 48 and what follows it at i: ";5;n" or ";2;r;g;b". Returns the
// last parameter it used; its numbers never act as codes of their own.
int extendedColour(Renderer& r, const Sequence& q, int i, bool foreground) {
  int kind = value(r, q, i + 1);
  int red = 0, green = 0, blue = 0, last;
  if (kind == 5) {
    shadeOf256(value(r, q, i + 2) & 255, &red, &green, &blue);
    last = i + 2;
  } else if (kind == 2) {
    red = value(r, q, i + 2);
    green = value(r, q, i + 3);
    blue = value(r, q, i + 4);
    last = i + 4;
  } else {
    return i + 1;
  }
  CallerColours& c = r.caller;
  if (foreground) {
    c.foreground = nearestPcColour(red, green, blue, true);
  } else {
    uint8_t k = nearestPcColour(red, green, blue, r.ice);
    c.background = k & 7;
    c.blink = k >= 8;
  }
  return last;
}

void graphicRendition(Renderer& r, const Sequence& q) {
  CallerColours& c = r.caller;
  for (int i = 1; i <= q.count && i <= kParamSlots; ++i) {
    int v = value(r, q, i);
    if (v == 0) c = kCallerStart;
    else if (v == 1) c.foreground |= 8;
    else if (v == 2 || v == 22) c.foreground &= 7;
    else if (v == 5 || v == 6) c.blink = true;
    else if (v == 25) c.blink = false;
    else if (v == 7) c.reverse = true;
    else if (v == 27) c.reverse = false;
    else if (v == 8) c.hidden = true;
    else if (v == 28) c.hidden = false;
    else if (v >= 30 && v <= 37) c.foreground = static_cast<uint8_t>((c.foreground & 8) | ansiColourMap[v - 30]);
    else if (v == 39) c.foreground = static_cast<uint8_t>((c.foreground & 8) | 7);
    else if (v >= 40 && v <= 47) c.background = ansiColourMap[v - 40];
    else if (v == 49) c.background = 0;
    else if (v >= 90 && v <= 97) c.foreground = static_cast<uint8_t>(8 | ansiColourMap[v - 90]);
    else if (v >= 100 && v <= 107) {
      c.background = ansiColourMap[v - 100];
      c.blink = true;  // the bright background is the blink bit
    } else if (v == 38 || v == 48) {
      i = extendedColour(r, q, i, v == 38);
    }
  }
  composeAttribute(r);
}

// Positions past an edge go to that edge.
int clampTo(int n, int low, int high) { return n < low ? low : n > high ? high : n; }

void moveTo(Renderer& r, int x, int y) {
  Screen& s = *r.screen;
  moveCursor(s, clampTo(x, 1, s.columns), clampTo(y, 1, rowLimit(s)));
}

// The rows that L, M, S and T act on: the screen, or on the tall canvas
// the 25 rows ending at the lowest row reached so far, those that a
// caller's 80 x 25 terminal would show.
constexpr int kCallerScreenRows = 25;

void screenRows(const Screen& s, int* top, int* bottom) {
  *top = 1;
  *bottom = s.rows;
  if (s.shape != ScreenShape::kCanvas) return;
  if (s.cursorRow > *bottom) *bottom = s.cursorRow;
  if (*bottom > kCallerScreenRows) *top = *bottom - kCallerScreenRows + 1;
}

// L and M: lines inserted or deleted at the cursor's row, the rows below
// it moving down or up within the screen, the cursor to the row's start;
// nothing when the cursor is above the screen.
void insertLines(Renderer& r, int n) {
  Screen& s = *r.screen;
  int top, bottom;
  screenRows(s, &top, &bottom);
  if (s.cursorRow < top) return;
  moveRows(s, s.cursorRow, bottom, n);
  moveCursor(s, 1, s.cursorRow);
}

// S and T: the whole screen up (its top rows gone) or down (its bottom
// rows gone); the rows above it stay.
void scrollScreen(Renderer& r, int n) {
  Screen& s = *r.screen;
  int top, bottom;
  screenRows(s, &top, &bottom);
  moveRows(s, top, bottom, n);
}

// ANSI music: after ESC[M or ESC[N, a string up to 0Eh (consumed) or up
// to a CR, LF or ESC, which is then acted on as usual.
int skipMusic(Renderer& r) {
  for (;;) {
    int c = nextByte(r);
    if (c < 0 || c == kMusicEnd) return -1;
    if (c == '\r' || c == '\n' || c == kEsc) return c;
  }
}

// Runs a complete sequence; returns a byte to act on next (after music),
// or -1.
int runSequence(Renderer& r, const Sequence& q) {
  Screen& s = *r.screen;
  int x = s.cursorColumn, y = s.cursorRow;
  if (q.malformed) return -1;
  if (q.isPrivate) {
    // The private modes a drawing can show: the wrap at the last column,
    // and blink shown as a bright background for the whole screen (the
    // last one seen decides).
    bool set = q.final == 'h';
    if (q.count != 1 || (q.final != 'h' && q.final != 'l')) return -1;
    if (value(r, q, 1) == 7) r.wrapOff = !set;
    if (value(r, q, 1) == 33) {
      r.ice = set;
      r.iceChosen = true;
    }
    return -1;
  }
  if (q.intermediates) return -1;
  switch (q.final) {
    case 'A': moveTo(r, x, y - countOf(r, q, 1)); break;
    case 'B': moveTo(r, x, y + countOf(r, q, 1)); break;
    case 'C': moveTo(r, x + countOf(r, q, 1), y); break;
    case 'D': moveTo(r, x - countOf(r, q, 1), y); break;
    case 'E': moveTo(r, 1, y + countOf(r, q, 1)); break;
    case 'F': moveTo(r, 1, y - countOf(r, q, 1)); break;
    case 'G': moveTo(r, countOf(r, q, 1), y); break;
    case 'd': moveTo(r, x, countOf(r, q, 1)); break;
    case 'H':
    case 'f': moveTo(r, countOf(r, q, 2), countOf(r, q, 1)); break;
    case 'J': {
      int mode = value(r, q, 1);
      if (mode == 0) {
        clearCells(s, y, x, s.columns);
        clearRows(s, y + 1, s.rows);
      } else if (mode == 1) {
        clearRows(s, 1, y - 1);
        clearCells(s, y, 1, x);
      } else if (mode == 2) {
        clearScreen(s);  // and home, as ANSI.SYS and BBS terminals do
      }
      break;
    }
    case 'K': {
      int mode = value(r, q, 1);
      if (mode == 0) clearCells(s, y, x, s.columns);
      else if (mode == 1) clearCells(s, y, 1, x);
      else if (mode == 2) clearCells(s, y, 1, s.columns);
      break;
    }
    case '@': shiftCells(s, y, x, countOf(r, q, 1)); break;
    case 'P': shiftCells(s, y, x, -countOf(r, q, 1)); break;
    case 'X': clearCells(s, y, x, x + countOf(r, q, 1) - 1); break;
    case 'M':
      if (empty(r, q)) return skipMusic(r);
      insertLines(r, -countOf(r, q, 1));
      break;
    case 'N':
      if (empty(r, q)) return skipMusic(r);
      break;
    case 'L': insertLines(r, countOf(r, q, 1)); break;
    case 'S': scrollScreen(r, -countOf(r, q, 1)); break;
    case 'T': scrollScreen(r, countOf(r, q, 1)); break;
    case 's': saveCursor(r); break;
    case 'u': restoreCursor(r); break;
    case 'm': graphicRendition(r, q); break;
    default: break;
  }
  return -1;
}

// After ESC: a control sequence, ESC 7 and ESC 8, or any other byte,
// dropped with the ESC. Returns a byte to act on next, or -1.
int escape(Renderer& r) {
  int d = nextByte(r);
  if (d < 0) return -1;
  // ESC 7 and ESC 8 keep a position of their own, apart from ESC[s.
  if (d == '7') {
    r.callerSavedColumn = r.screen->cursorColumn;
    r.callerSavedRow = r.screen->cursorRow;
    return -1;
  }
  if (d == '8') {
    moveCursor(*r.screen, r.callerSavedColumn, r.callerSavedRow);
    return -1;
  }
  if (d != '[') return -1;
  Sequence q;
  int stray = -1;
  if (!readSequence(r, &q, &stray)) return -1;
  if (stray >= 0) return stray;
  return runSequence(r, q);
}

}  // namespace

void startCallerTerminal(Renderer& r) {
  r.caller = kCallerStart;
  r.wrapOff = false;
  r.iceChosen = false;
  r.callerSavedColumn = r.callerSavedRow = 1;
  composeAttribute(r);
}

void actAsCaller(Renderer& r, int c) {
  // What a sequence hands back (a byte after music, or one that ended a
  // sequence) is acted on here in turn.
  while (c >= 0) {
    Screen& s = *r.screen;
    switch (c) {
      case kEsc: c = escape(r); continue;
      case '\t': {
        int next = ((s.cursorColumn - 1) / 8 + 1) * 8 + 1;
        moveCursor(s, next > s.columns ? s.columns : next, s.cursorRow);
        return;
      }
      case '\b':
        if (s.cursorColumn > 1) moveCursor(s, s.cursorColumn - 1, s.cursorRow);
        return;
      // A terminal's line ends: CR to the first column, LF down in the same
      // one (so CR LF starts the next line).
      case '\r': moveCursor(s, 1, s.cursorRow); return;
      case '\n': lineDown(r, s.cursorColumn); return;
      case 0x07:
      case 0x00: return;
      default: putChar(r, static_cast<uint8_t>(c)); return;
    }
  }
}

}  // namespace console::detail
