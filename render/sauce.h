// The metadata record that ANSI art carries after its text (SAUCE): the
// last 128 bytes of the input, "SAUCE00" first, and before it an optional
// comment block ("COMNT" and 64-byte lines). It is read from any input: the
// drawing's bytes pass through a source that holds the last of them back
// until the input ends, so that the record and its comments are never
// drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/ansi_renderer.h"

namespace render {

struct Sauce {
  bool found;
  std::string title, author;  // as UTF-8, NUL and blank padding cut
  bool ice;                   // the blink bit is a bright background
  bool letterSpacing9;        // the art was drawn for 9-pixel columns
};

// The record at bytes[length - 128 ...], if that is one.
Sauce parseSauce(const uint8_t* bytes, size_t length);

// A record and its comment block: at most 128 + 5 + 64 x 255 bytes.
constexpr size_t kSauceMost = 128 + 5 + 64 * 255;

// The source that the renderer reads through: it passes on the input's
// bytes but the last kSauceMost, and at the end the part of those that
// comes before a SAUCE record (all of them when there is none, or when
// keepRecord asks for everything, as --past-eof does).
struct SauceSource {
  console::ByteSource inner;
  bool keepRecord;
  uint8_t ring[32768];  // a power of two above kSauceMost + a read
  size_t head, count;   // the bytes held back
  bool ended;
  size_t deliverable;  // after the end: how many of the held bytes go on
  Sauce sauce;         // after the end
  uint8_t last[kSauceMost + 1];  // at the end: the held bytes in a row
};

void startSauceSource(SauceSource& s, console::ByteSource inner, bool keepRecord);
int readThroughSauce(void* sauceSource, uint8_t* to, size_t room, size_t* got);

// The input's rest, once the drawing has stopped (at a 1Ah, say): read to
// the end for its record. 0, or the error number of a failed read.
int finishSauceSource(SauceSource& s);

}  // namespace render
