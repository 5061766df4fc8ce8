/*
 * Turns a stream of bytes into cells, colours and cursor moves on a Screen. resetDrawing must come
 * first, since drawFrom neither zeroes the byte count nor empties the block. drawFrom stores the
 * options and runs drawLoop, which handles the host's codes for both dialects. The rest goes to
 * actAsCaller or, in setup's dialect, to putChar and readControlSequence, which hands its final
 * byte to runCommand.
 */
#include "console/ansi_renderer.h"

#include <cstring>

#include "platform/input.h"
#include "console/pc_colours.h"
#include "console/renderer_input.h"

namespace console {

namespace {

constexpr int kMaxParamDigits = 255;
constexpr uint8_t kTextEndByte = 0x1A;
constexpr int kParamValueMax = 32767;

void runCommand(Renderer& r, uint8_t command);

void fillBlock(Renderer& r) {
  size_t got = 0;
  int err = r.source.read(r.source.user, r.block, kRendererBlock, &got);
  if (err) {
    // Kept for drawFrom to return; to nextByte a failure looks like an empty read.
    r.readError = err;
    got = 0;
  }
  r.blockFilled = static_cast<uint16_t>(got);
}

}  // namespace

namespace detail {

// The next byte, or -1 when the source has no more: whatever item it was
// part of is dropped and the drawing ends.
int nextByte(Renderer& r) {
  if (r.exhausted) return -1;
  // Position 0 means that a new block is due, since it goes back to 0 as soon as the last byte is
  // taken. A source may give short blocks; only an empty one ends the drawing.
  if (r.blockPos == 0) {
    fillBlock(r);
    if (r.blockFilled == 0) {
      r.exhausted = true;
      return -1;
    }
  }
  uint8_t c = r.block[r.blockPos];
  ++r.blockPos;
  ++r.bytesConsumed;
  if (r.blockPos >= r.blockFilled) r.blockPos = 0;
  if (c == kTextEndByte && r.stopAtTextEnd) {
    r.exhausted = true;
    return -1;
  }
  return c;
}

void addDigit(ParamSlot& slot, uint8_t digit, int most) {
  if (slot.digits == kMaxParamDigits) return;
  ++slot.digits;
  // The bound is applied after each digit, so the product cannot overflow: with a bound of 32767,
  // 3276 followed by 9 gives 32769 and is kept as 32767.
  int v = slot.value * 10 + (digit - '0');
  slot.value = v > most ? most : v;
}

// x is the column to take on the new row: 1 for a wrap, the current one for a caller's line feed.
void lineDown(Renderer& r, int x) {
  Screen& s = *r.screen;
  int y = s.cursorRow;
  if (y < rowLimit(s)) {
    ++y;
  } else if (r.scrollAtEnd) {
    scrollUp(s);
  } else {
    return;  // at the end of the last row the cursor stays
  }
  moveCursor(s, x, y);
}

void saveCursor(Renderer& r) {
  r.savedColumn = r.screen->cursorColumn;
  r.savedRow = r.screen->cursorRow;
}

void restoreCursor(Renderer& r) { moveCursor(*r.screen, r.savedColumn, r.savedRow); }

// LF also returns to column 1 here, so CR LF and a bare LF end a line alike; actAsCaller deals
// with both itself and never passes them on.
void putChar(Renderer& r, uint8_t c) {
  Screen& s = *r.screen;
  int x = s.cursorColumn, y = s.cursorRow;
  if (c == '\r') return;
  if (c == '\n') {
    lineDown(r, 1);
    return;
  }
  putCell(s, x, y, c, s.attribute);
  if (r.wrapOff && x >= s.columns) return;  // the last column is written over
  if (x < s.columns) {
    moveCursor(s, x + 1, s.cursorRow);  // a canvas may have slid to take the row
    return;
  }
  // The wrap does not wait for another character: after a write at column 80 of 80 the cursor is
  // at once in column 1 of the next row, if there is one or the screen scrolls.
  lineDown(r, 1);
}

}  // namespace detail

namespace {

using detail::addDigit;
using detail::nextByte;
using detail::putChar;

int paramValue(const Renderer& r, int slot) {
  if (slot < 1 || slot > kParamSlots) return 0;
  return r.paramSlots[slot].value;
}

// Reads one sequence after ESC "[" and runs its command; false when the
// file ended inside it.
bool readControlSequence(Renderer& r) {
  std::memset(r.paramSlots, 0, sizeof r.paramSlots);
  r.separatorCount = 0;
  r.digitsSeen = false;
  r.paramIndex = 1;
  for (;;) {
    int c = nextByte(r);
    if (c < 0) return false;
    if (c >= '0' && c <= '9') {
      // Digits past the 16th parameter are read but not stored, which keeps the index inside
      // paramSlots.
      if (r.paramIndex <= kParamSlots) addDigit(r.paramSlots[r.paramIndex], static_cast<uint8_t>(c), kParamValueMax);
      r.digitsSeen = true;
    } else if (c == '"') {
      do {
        c = nextByte(r);
        if (c < 0) return false;
      } while (c != '"');
    } else if (c == ';') {
      // Parameters after the 16th are dropped; the counts stop at 255.
      if (r.paramIndex < 255) ++r.paramIndex;
      if (r.separatorCount < 255) ++r.separatorCount;
    } else {
      // Index 0 tells runCommand that no number was given. It also leaves graphicRendition nothing
      // to go through, so ESC[m changes nothing while ESC[0m resets the colours.
      if (!r.digitsSeen) r.paramIndex = 0;
      runCommand(r, static_cast<uint8_t>(c));
      return true;
    }
  }
}

uint8_t fgColour(const Renderer& r) { return r.screen->attribute & 7; }
uint8_t bgColour(const Renderer& r) { return (r.screen->attribute >> 4) & 7; }

void composeColour(Renderer& r, uint8_t fg, uint8_t bg) {
  // Blink and bold come from the flags, not from the old attribute: foreground 4 on background 1
  // is 14h, and 1Ch with boldOn.
  uint8_t a = static_cast<uint8_t>(fg + 16 * bg);
  if (r.blinkOn) a |= 0x80;
  if (r.boldOn) a |= 0x08;
  setAttribute(*r.screen, a);
}

void graphicRendition(Renderer& r) {
  Screen& s = *r.screen;
  int last = r.paramIndex < kParamSlots ? r.paramIndex : kParamSlots;
  for (int i = 1; i <= last; ++i) {
    int v = paramValue(r, i);
    if (v == 0) {
      r.blinkOn = r.boldOn = false;
      setAttribute(s, 0x07);  // foreground 7, background 0
    } else if (v == 1) {
      r.boldOn = true;
      setAttribute(s, static_cast<uint8_t>(s.attribute | 0x08));
    } else if (v == 5) {
      setAttribute(s, static_cast<uint8_t>(s.attribute | 0x80));
      r.blinkOn = true;
    } else if (v == 7) {
      setForeground(s, 0);
      setBackground(s, 7);
    } else if (v >= 30 && v <= 37) {
      composeColour(r, ansiColourMap[v - 30], bgColour(r));
    } else if (v >= 40 && v <= 47) {
      composeColour(r, fgColour(r), ansiColourMap[v - 40]);
    }
  }
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// A pipe colour code, as the host turns it into a colour change.
void applyPipeCode(Renderer& r, int value) {
  Screen& s = *r.screen;
  if (value < 16) {
    // The flag follows bit 3, so a later 30 to 37 in setup's dialect keeps the brightness chosen
    // here.
    r.boldOn = (value & 8) != 0;
    setAttribute(s, static_cast<uint8_t>((s.attribute & 0xF0) | value));
  } else {
    // 8Fh keeps the blink bit and the foreground: code 20 gives 4 << 4 = 40h, so 0Fh becomes 4Fh.
    setAttribute(s, static_cast<uint8_t>((s.attribute & 0x8F) | ((value - 16) << 4)));
  }
}

bool moreBytes(const Renderer& r, int64_t size) { return r.bytesConsumed < size && !r.exhausted; }

void drawLoop(Renderer& r, int64_t size) {
  r.exhausted = false;
  blankScreen(*r.screen);
  int pending = -1;  // a byte read ahead for a pipe code that was none
  while (pending >= 0 || moreBytes(r, size)) {
    int c = pending >= 0 ? pending : nextByte(r);
    pending = -1;
    if (c < 0) return;
    if (c == '%' && r.hostCodes && moreBytes(r, size)) {
      int d1 = nextByte(r);
      if (d1 == 'P' && moreBytes(r, size)) {
        int d2 = nextByte(r);
        if (d2 == 'A') continue;  // read by the host, never shown
        putChar(r, '%');
        putChar(r, 'P');
        pending = d2;
        continue;
      }
      putChar(r, '%');
      // d1 goes round the loop again because it may start a code of its own; if it is -1 the
      // source is exhausted and the loop ends.
      pending = d1;
      continue;
    }
    if (c == '|' && r.hostCodes && moreBytes(r, size)) {
      int d1 = nextByte(r);
      if (isDigit(d1) && moreBytes(r, size)) {
        int d2 = nextByte(r);
        // 99 marks a second byte that is no digit, so it fails the test below as a number over 23
        // does: |07 sets a colour, while |24 draws | and 2 and sends 4 round again.
        int value = isDigit(d2) ? (d1 - '0') * 10 + (d2 - '0') : 99;
        if (value <= 23) {
          applyPipeCode(r, value);
          continue;
        }
        putChar(r, '|');
        putChar(r, static_cast<uint8_t>(d1));
        pending = d2;
        continue;
      }
      putChar(r, '|');
      pending = d1;
      continue;
    }
    if (r.dialect == Dialect::kCaller) {
      detail::actAsCaller(r, c);
      continue;
    }
    if (c != 0x1B) {
      putChar(r, static_cast<uint8_t>(c));
      continue;
    }
    int d = nextByte(r);
    if (d < 0) return;
    if (d == '[') {
      if (!readControlSequence(r)) return;
    } else {
      putChar(r, 0x1B);
      putChar(r, static_cast<uint8_t>(d));
    }
  }
}

// A, B, C and D: without digits one step, made only when it stays on the
// screen; with digits n steps, stopped at the edge.
void moveBy(Renderer& r, int dx, int dy, bool digits, int n) {
  Screen& s = *r.screen;
  int x = s.cursorColumn, y = s.cursorRow;
  int position = dx ? x : y, step = dx ? dx : dy;
  int limit = step < 0 ? 1 : (dx ? s.columns : rowLimit(s));
  // From column 78 of 80, ESC[5C aims at 83 and stops at 80. ESC[0C counts as having digits, so it
  // moves nothing.
  int t = position + step * (digits ? n : 1);
  if (step < 0 ? t < limit : t > limit) {
    if (!digits) return;
    t = limit;
  }
  if (dx) moveCursor(s, t, y);
  else moveCursor(s, x, t);
}

void runCommand(Renderer& r, uint8_t command) {
  Screen& s = *r.screen;
  bool digits = r.paramIndex >= 1;
  int n = paramValue(r, 1);
  switch (command) {
    case 'H':
    case 'f':
      // A number alone is the row. With one separator the row comes first, while moveCursor takes
      // the column first: ESC[5;10H goes to column 10 of row 5. With more separators nothing
      // moves.
      if (r.separatorCount == 0) {
        moveCursor(s, 1, digits ? n : 1);
      } else if (r.separatorCount == 1) {
        int k = paramValue(r, 2);
        moveCursor(s, k, n == 0 ? 1 : n);
      }
      break;
    case 'A': moveBy(r, 0, -1, digits, n); break;
    case 'B': moveBy(r, 0, 1, digits, n); break;
    case 'C': moveBy(r, 1, 0, digits, n); break;
    case 'D': moveBy(r, -1, 0, digits, n); break;
    // J and K ignore their parameter in this dialect.
    case 'J': clearScreen(s); break;
    case 'K': clearToLineEnd(s); break;
    case 's': detail::saveCursor(r); break;
    case 'u': detail::restoreCursor(r); break;
    case 'p':
      if (r.callbacks.tone) r.callbacks.tone(r.callbacks.user, 2500, 250);
      break;
    case 'm': graphicRendition(r); break;
    default: break;
  }
}

// The memory behind drawBytes.
struct MemorySource {
  const uint8_t* bytes;
  int32_t size;
  int32_t position;
};

int readMemory(void* user, uint8_t* to, size_t room, size_t* got) {
  MemorySource& m = *static_cast<MemorySource*>(user);
  size_t left = static_cast<size_t>(m.size - m.position);
  *got = left < room ? left : room;
  std::memcpy(to, m.bytes + m.position, *got);
  m.position += static_cast<int32_t>(*got);
  return 0;
}

}  // namespace

void resetDrawing(Renderer& r, Screen& screen, RendererCallbacks callbacks) {
  r.screen = &screen;
  r.callbacks = callbacks;
  setAttribute(screen, 0x0F);  // foreground 7 and background 0 are in the attribute, bright set
  // The flags are off although the attribute is bright, so a first 30 to 47 composes a colour
  // without brightness unless something has set boldOn.
  r.blinkOn = r.boldOn = false;
  r.savedColumn = r.savedRow = 1;
  r.callerSavedColumn = r.callerSavedRow = 1;
  r.iceChosen = false;
  r.dialect = Dialect::kSetup;
  r.caller = kCallerStart;
  r.wrapOff = r.ice = false;
  r.paramIndex = 0;
  r.separatorCount = 0;
  r.digitsSeen = false;
  r.blockFilled = r.blockPos = 0;
  r.bytesConsumed = 0;
  r.readError = 0;
  r.exhausted = false;
}

int drawFrom(Renderer& r, ByteSource source, int64_t size, DrawOptions options) {
  r.source = source;
  r.hostCodes = options.hostCodes;
  r.stopAtTextEnd = options.stopAtTextEnd;
  r.scrollAtEnd = options.scrollAtEnd;
  r.dialect = options.dialect;
  r.ice = options.ice;
  r.wrapOff = false;
  if (r.dialect == Dialect::kCaller) detail::startCallerTerminal(r);
  drawLoop(r, size);
  settleScreen(*r.screen);
  // ice and iceChosen are not cleared, so they still tell what the drawing chose.
  r.hostCodes = r.stopAtTextEnd = r.scrollAtEnd = false;
  r.dialect = Dialect::kSetup;
  return r.readError;
}

void drawBytes(Renderer& r, const uint8_t* bytes, int32_t size, DrawOptions options) {
  // Lives only for this call, though r.source still points to it afterwards; the next drawFrom
  // sets a new source before it reads.
  MemorySource memory{bytes, size, 0};
  drawFrom(r, ByteSource{readMemory, &memory}, size, options);
}

// fd is used at each block, so the descriptor variable must outlast the drawing.
int readDescriptor(void* fd, uint8_t* to, size_t room, size_t* got) {
  return platform::readOnce(*static_cast<int*>(fd), to, room, got);
}

}  // namespace console
