// Draws an ANSI screen file on the console: character bytes go straight
// into cells; ESC [ sequences move the cursor, clear, set colours and sound
// a tone. The screen never scrolls.
#pragma once

#include <cstdint>

#include "pc_colours.h"
#include "pstring.h"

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

struct DrawingState {
  uint8_t fgColour, bgColour;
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

extern ReadBuffer readBuffer;
extern DrawingState drawing;
extern ControlSequence sequence;

void resetDrawing();

// Draws the file, whose size the directory search reported; a failed open,
// read or close ends the program.
void drawFile(const PString& name, int32_t size);

// Draws bytes held in memory, as drawFile draws a file (for tests and fuzzing).
void drawBytes(const uint8_t* bytes, int32_t size);

// Draws everything an open file or pipe gives, as drawFile draws a file
// of that size. With pipeCodes, "|" and two digits 00 to 15 set the
// foreground and 16 to 23 the background, taking no column, as the host
// shows its bulletins; any other "|" is drawn.
void drawStream(int fd, bool pipeCodes);

int paramValue(int slot);
void putChar(uint8_t c);
void runCommand(uint8_t command);
