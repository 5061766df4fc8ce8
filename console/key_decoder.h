// Keys from the bytes a terminal sends: characters as CP437 codes, and
// function, cursor and Alt keys as 0 and a PC scan code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/terminal.h"

namespace console {

constexpr int kMaxKeySequences = 96;
constexpr int kMaxSequenceLength = 15;

struct KeySequence {
  uint8_t length;
  uint8_t bytes[kMaxSequenceLength];
  uint8_t scan;
};

struct KeyTable {
  int count;
  KeySequence entry[kMaxKeySequences];
};

namespace scan {
constexpr uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

// Adds a sequence (from terminfo); an empty or overlong one is passed over.
void addKeySequence(KeyTable& table, const char* sequence, uint8_t scan);

// The common xterm and Linux console sequences.
void addFallbackSequences(KeyTable& table);

// The PC scan code of Alt with that letter (either case), 0 for none.
uint8_t altScanCode(uint8_t letter);

enum class Decoded {
  kKey,       // *key holds a key
  kIgnored,   // bytes that are no key (an unknown sequence, a character without a CP437 code)
  kNeedMore,  // the bytes may be the start of a longer sequence
};

// Decodes the key at the start of bytes[0..length). *used is how many bytes
// it took. With final set, what is there is all there will be: a lone Esc
// is the Esc key. utf8 selects UTF-8 input; otherwise a byte is a code.
Decoded decodeKey(const KeyTable& table, const uint8_t* bytes, size_t length, bool final, bool utf8,
                  KeyEvent* key, size_t* used);

}  // namespace console
