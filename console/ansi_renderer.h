// Draws an ANSI screen file onto a Screen: character bytes go straight into
// cells; ESC [ sequences move the cursor, clear, set colours and sound a
// tone. Setup's screen never scrolls; bulletin-render's scrolls as a
// caller's terminal does (DrawOptions). The renderer is a value of its caller's:
// it opens no file and ends no program; the bytes come from a source that
// the caller gives, and a failed read comes back as its error number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/screen.h"

namespace console {

// How a drawing reaches the console beyond the screen: the tone of ESC[p.
struct RendererCallbacks {
  void (*tone)(void* user, int frequency, int milliseconds);  // may be null
  void* user;
};

// Where the bytes come from: read puts up to room bytes at to and sets
// *got (0 at the end); it returns 0, or the error number of a failed read.
struct ByteSource {
  int (*read)(void* user, uint8_t* to, size_t room, size_t* got);
  void* user;
};

constexpr int kRendererBlock = 2048;
constexpr int kParamSlots = 16;

// A slot keeps the count of its digits (at most 255 are kept) and their
// value, which stops growing at its dialect's bound: 32767 in setup's,
// kCallerParamMax in a caller's.
struct ParamSlot {
  uint8_t digits;
  int32_t value;
};

// A caller's parameters reach as far as the tallest drawing the renderer
// keeps (bulletin-render's 100,000 rows), so a position past the edge
// stops at the edge.
constexpr int kCallerParamMax = 100000;

// Whose rules the bytes are read by: setup's own (the menu as setup has
// always drawn it), or a caller's terminal (ANSI-BBS on ECMA-48: every
// control sequence consumed whole, 0 as 1 in a move, the partial clears,
// the 256- and 24-bit colours taken to the nearest PC colour, tab stops).
enum class Dialect : uint8_t { kSetup, kCaller };

// A caller's terminal's colour state; the screen's attribute is made from
// it after every change.
struct CallerColours {
  uint8_t foreground;  // 0 to 15, the PC's numbers
  uint8_t background;  // 0 to 7, the PC's numbers
  bool blink;          // the attribute's top bit: blink, or a bright background
  bool reverse;        // SGR 7
  bool hidden;         // SGR 8: drawn in the background colour
};

// A caller's terminal as it starts, and as SGR 0 makes it again: grey on
// black, nothing else.
inline constexpr CallerColours kCallerStart{7, 0, false, false, false};

struct Renderer {
  Screen* screen;
  RendererCallbacks callbacks;
  Dialect dialect;
  CallerColours caller;
  bool wrapOff;  // ESC[?7l: the last column is overwritten instead of wrapping
  bool ice;      // a bright background is wanted (the nearest of 16 for 48;5;n)
  // The colours themselves are the screen's attribute: its low three bits
  // are the foreground and the next three the background at every step of
  // a drawing. Blink and bold are flags of their own, since 7 clears the
  // attribute's bits while the flags stay.
  bool blinkOn, boldOn;
  int savedColumn, savedRow;        // ESC[s, and setup's ESC 7
  int callerSavedColumn, callerSavedRow;  // a caller's ESC 7, apart from ESC[s
  bool iceChosen;  // a caller's ESC[?33h or ESC[?33l was seen: ice is what the last one chose
  bool hostCodes;
  bool stopAtTextEnd;
  bool scrollAtEnd;
  // The sequence being read.
  ParamSlot paramSlots[kParamSlots + 1];  // slots 1..16
  uint8_t paramIndex;
  uint8_t separatorCount;
  bool digitsSeen;
  // The bytes.
  ByteSource source;
  uint8_t block[kRendererBlock];
  uint16_t blockFilled, blockPos;
  bool exhausted;         // a read delivered nothing, or failed: the drawing ends
  int readError;          // the error number of a failed read, 0 otherwise
  int64_t bytesConsumed;  // compared with a signed 32-bit size; wide so a stream of any length can be drawn
};

// Makes r ready to draw on screen: the attribute bright white on black
// (setup's; a caller's terminal starts in light grey, as drawFrom sets it),
// the saved cursor 1,1, nothing consumed.
void resetDrawing(Renderer& r, Screen& screen, RendererCallbacks callbacks);

// How a drawing reads its bytes. hostCodes: the host's own codes act as
// the host shows its screens to a caller: "|" and two digits 00 to 15 set
// the foreground and 16 to 23 the background, and "%PA" (the code at the
// end of every bulletin) is read by the host; none of them takes a cell,
// and any other "|" or "%" is drawn. stopAtTextEnd: the drawing ends at
// the first 1Ah, where a text file ends (ANSI art keeps its metadata after
// it); setup draws its menu to the physical end instead. scrollAtEnd: a
// line feed on the last row, or a character in its last cell, scrolls the
// screen up, as a caller's terminal does; without it the cursor stays.
// dialect: whose rules (above); ice: a caller's 48;5;n and 48;2;r;g;b may
// take a bright background (the blink bit), as iCE colours show it.
struct DrawOptions {
  bool hostCodes;
  bool stopAtTextEnd;
  bool scrollAtEnd;
  Dialect dialect = Dialect::kSetup;
  bool ice = false;
};

// Clears the screen and draws from source until size bytes are used or
// the source ends. Returns 0, or the error number of a failed read (what
// was drawn before it stays).
int drawFrom(Renderer& r, ByteSource source, int64_t size, DrawOptions options);

// Draws bytes held in memory, as drawFrom would draw them from a file.
void drawBytes(Renderer& r, const uint8_t* bytes, int32_t size, DrawOptions options = {});

// The bytes of the drawing that it has used.
inline int64_t bytesConsumed(const Renderer& r) { return r.bytesConsumed; }

// A source that reads an open descriptor (platform::readOnce); user is
// a pointer to the descriptor.
int readDescriptor(void* fd, uint8_t* to, size_t room, size_t* got);

}  // namespace console
