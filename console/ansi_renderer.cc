#include "console/ansi_renderer.h"

#include <cstring>

#include "common/failure.h"
#include "console/pc_colours.h"
#include "common/platform.h"
#include "console/text_screen.h"

namespace {

constexpr uint16_t kSourceFile = 0x0301;

constexpr int kReadBlockSize = 2048;
constexpr int kParamSlots = 16;
constexpr int kMaxParamDigits = 255;
constexpr int kParamValueMax = 32767;

struct ReadBuffer {
  uint8_t readBlock[kReadBlockSize];
  uint16_t blockFilled;
  uint16_t blockPos;
  int64_t bytesConsumed;  // compared with a signed 32-bit size; wide so a stream of any length can be drawn
};

// The colours themselves are the screen's attribute: its low three bits
// are fgColour and the next three bgColour at every step of a drawing.
// Blink and bold are flags of their own, since 7 clears the attribute's
// bits while the flags stay.
struct DrawingState {
  bool blinkOn, boldOn;
  uint8_t savedColumn, savedRow;
  uint8_t screenRows;
};

// A slot keeps the count of its digits (at most 255 are kept) and their
// value, which stops growing at 32767.
struct ParamSlot {
  uint8_t digits;
  int16_t value;
};

struct ControlSequence {
  ParamSlot paramSlots[kParamSlots + 1];  // slots 1..16
  uint8_t paramIndex;
  uint8_t separatorCount;
  bool digitsSeen;
};

ReadBuffer readBuffer;
DrawingState drawing;
ControlSequence sequence;

int paramValue(int slot);
void putChar(uint8_t c);
void runCommand(uint8_t command);

// Where nextByte takes its bytes from: a file, or memory.
struct ByteSource {
  int fd;
  const uint8_t* memory;
  int32_t memorySize;
  int32_t memoryPos;
  bool exhausted;  // a block read delivered nothing: the drawing ends
};

ByteSource source;

void fillBlock() {
  size_t got = 0;
  if (source.memory) {
    int32_t left = source.memorySize - source.memoryPos;
    got = static_cast<size_t>(left < kReadBlockSize ? left : kReadBlockSize);
    std::memcpy(readBuffer.readBlock, source.memory + source.memoryPos, got);
    source.memoryPos += static_cast<int32_t>(got);
  } else if (int err = platform::readOnce(source.fd, readBuffer.readBlock, kReadBlockSize, &got)) {
    failStop(err, HERE);
  }
  readBuffer.blockFilled = static_cast<uint16_t>(got);
}

// The next byte, or -1 when the file has no more: whatever item it was
// part of is dropped and the drawing ends.
int nextByte() {
  if (source.exhausted) return -1;
  if (readBuffer.blockPos == 0) {
    fillBlock();
    if (readBuffer.blockFilled == 0) {
      source.exhausted = true;
      return -1;
    }
  }
  uint8_t c = readBuffer.readBlock[readBuffer.blockPos];
  ++readBuffer.blockPos;
  ++readBuffer.bytesConsumed;
  if (readBuffer.blockPos >= readBuffer.blockFilled) readBuffer.blockPos = 0;
  return c;
}

void addDigit(ParamSlot& slot, uint8_t digit) {
  if (slot.digits == kMaxParamDigits) return;
  ++slot.digits;
  int v = slot.value * 10 + (digit - '0');
  slot.value = static_cast<int16_t>(v > kParamValueMax ? kParamValueMax : v);
}

// Reads one sequence after ESC "[" and runs its command; false when the
// file ended inside it.
bool readControlSequence() {
  std::memset(&sequence, 0, sizeof sequence);
  sequence.paramIndex = 1;
  for (;;) {
    int c = nextByte();
    if (c < 0) return false;
    if (c >= '0' && c <= '9') {
      if (sequence.paramIndex <= kParamSlots) addDigit(sequence.paramSlots[sequence.paramIndex], static_cast<uint8_t>(c));
      sequence.digitsSeen = true;
    } else if (c == '"') {
      do {
        c = nextByte();
        if (c < 0) return false;
      } while (c != '"');
    } else if (c == ';') {
      // Parameters after the 16th are dropped; the counts stop at 255.
      if (sequence.paramIndex < 255) ++sequence.paramIndex;
      if (sequence.separatorCount < 255) ++sequence.separatorCount;
    } else {
      if (!sequence.digitsSeen) sequence.paramIndex = 0;
      runCommand(static_cast<uint8_t>(c));
      return true;
    }
  }
}

uint8_t fgColour() { return attribute() & 7; }
uint8_t bgColour() { return (attribute() >> 4) & 7; }

void composeColour(uint8_t fg, uint8_t bg) {
  uint8_t a = static_cast<uint8_t>(fg + 16 * bg);
  if (drawing.blinkOn) a |= 0x80;
  if (drawing.boldOn) a |= 0x08;
  setAttribute(a);
}

void graphicRendition() {
  int last = sequence.paramIndex < kParamSlots ? sequence.paramIndex : kParamSlots;
  for (int i = 1; i <= last; ++i) {
    int v = paramValue(i);
    if (v == 0) {
      drawing.blinkOn = drawing.boldOn = false;
      setAttribute(0x07);  // fgColour 7, bgColour 0
    } else if (v == 1) {
      drawing.boldOn = true;
      setAttribute(static_cast<uint8_t>(attribute() | 0x08));
    } else if (v == 5) {
      setAttribute(static_cast<uint8_t>(attribute() | 0x80));
      drawing.blinkOn = true;
    } else if (v == 7) {
      setForeground(0);  // fgColour 0
      setBackground(7);  // bgColour 7
    } else if (v >= 30 && v <= 37) {
      composeColour(ansiColourMap[v - 30], bgColour());
    } else if (v >= 40 && v <= 47) {
      composeColour(fgColour(), ansiColourMap[v - 40]);
    }
  }
}

bool pipeCodes = false;

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// A pipe colour code, as the host turns it into a colour change.
void applyPipeCode(int value) {
  if (value < 16) {
    drawing.boldOn = (value & 8) != 0;
    setAttribute(static_cast<uint8_t>((attribute() & 0xF0) | value));
  } else {
    setAttribute(static_cast<uint8_t>((attribute() & 0x8F) | ((value - 16) << 4)));
  }
}

bool moreBytes(int64_t size) { return readBuffer.bytesConsumed < size && !source.exhausted; }

void drawLoop(int64_t size) {
  source.exhausted = false;
  clearScreen();
  int pending = -1;  // a byte read ahead for a pipe code that was none
  while (pending >= 0 || moreBytes(size)) {
    int c = pending >= 0 ? pending : nextByte();
    pending = -1;
    if (c < 0) return;
    if (c == '|' && pipeCodes && moreBytes(size)) {
      int d1 = nextByte();
      if (isDigit(d1) && moreBytes(size)) {
        int d2 = nextByte();
        int value = isDigit(d2) ? (d1 - '0') * 10 + (d2 - '0') : 99;
        if (value <= 23) {
          applyPipeCode(value);
          continue;
        }
        putChar('|');
        putChar(static_cast<uint8_t>(d1));
        pending = d2;
        continue;
      }
      putChar('|');
      pending = d1;
      continue;
    }
    if (c != 0x1B) {
      putChar(static_cast<uint8_t>(c));
      continue;
    }
    int d = nextByte();
    if (d < 0) return;
    if (d == '[') {
      if (!readControlSequence()) return;
    } else {
      putChar(0x1B);
      putChar(static_cast<uint8_t>(d));
    }
  }
}

int paramValue(int slot) {
  if (slot < 1 || slot > kParamSlots) return 0;
  return sequence.paramSlots[slot].value;
}

void putChar(uint8_t c) {
  int x = cursorColumn(), y = cursorRow();
  if (c == '\r') return;
  if (c == '\n') {
    x = columns();
  } else {
    putCell(x, y, c, attribute());
  }
  ++x;
  if (x > columns()) {
    x = 1;
    ++y;
  }
  moveCursor(x, y);
}

// A, B, C and D: without digits one step, made only when it stays on the
// screen; with digits n steps, stopped at the edge.
void moveBy(int dx, int dy, bool digits, int n) {
  int x = cursorColumn(), y = cursorRow();
  int position = dx ? x : y, step = dx ? dx : dy;
  int limit = step < 0 ? 1 : (dx ? columns() : drawing.screenRows);
  int t = position + step * (digits ? n : 1);
  if (step < 0 ? t < limit : t > limit) {
    if (!digits) return;
    t = limit;
  }
  if (dx) moveCursor(t, y);
  else moveCursor(x, t);
}

void runCommand(uint8_t command) {
  int x = cursorColumn(), y = cursorRow();
  bool digits = sequence.paramIndex >= 1;
  int n = paramValue(1);
  switch (command) {
    case 'H':
    case 'f':
      if (sequence.separatorCount == 0) {
        moveCursor(1, digits ? n : 1);
      } else if (sequence.separatorCount == 1) {
        int k = paramValue(2);
        moveCursor(k, n == 0 ? 1 : n);
      }
      break;
    case 'A': moveBy(0, -1, digits, n); break;
    case 'B': moveBy(0, 1, digits, n); break;
    case 'C': moveBy(1, 0, digits, n); break;
    case 'D': moveBy(-1, 0, digits, n); break;
    case 'J': clearScreen(); break;
    case 'K': clearToLineEnd(); break;
    case 's':
      drawing.savedColumn = static_cast<uint8_t>(x);
      drawing.savedRow = static_cast<uint8_t>(y);
      break;
    case 'u': moveCursor(drawing.savedColumn, drawing.savedRow); break;
    case 'p': tone(2500, 250); break;
    case 'm': graphicRendition(); break;
    default: break;
  }
}

}  // namespace

int64_t bytesConsumed() { return readBuffer.bytesConsumed; }

void resetDrawing() {
  setAttribute(0x0F);
  drawing = DrawingState{false, false, 1, 1, 0};  // fgColour 7 and bgColour 0 are in the attribute
  sequence.paramIndex = 0;
  sequence.separatorCount = 0;
  sequence.digitsSeen = false;
  std::memset(&readBuffer, 0, sizeof readBuffer);
  int r = rows();
  drawing.screenRows = static_cast<uint8_t>(r > 255 ? 255 : r);
}

void drawFile(const PString& name, int32_t size) {
  if (int err = platform::openForReadWrite(name, &source.fd)) failStop(err, HERE);
  source.memory = nullptr;
  drawLoop(size);
  if (int err = platform::closeFile(source.fd)) failStop(err, HERE);
}

void drawBytes(const uint8_t* bytes, int32_t size, bool withPipeCodes) {
  source.memory = bytes;
  source.memorySize = size;
  source.memoryPos = 0;
  pipeCodes = withPipeCodes;
  drawLoop(size);
  pipeCodes = false;
  source.memory = nullptr;
}

void drawStream(int fd, bool withPipeCodes) {
  source.fd = fd;
  source.memory = nullptr;
  pipeCodes = withPipeCodes;
  drawLoop(INT64_MAX);  // until a read gives nothing
  pipeCodes = false;
}
