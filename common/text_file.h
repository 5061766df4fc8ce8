// Byte streams without translation: templates and "top10.cfg" read in
// blocks, outputs written in blocks. The end of a text is its physical end
// or its first 1Ah byte; callers that treat 1Ah otherwise ask for the
// physical end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform.h"
#include "pstring.h"

constexpr uint8_t kTextEnd = 0x1A;
constexpr size_t kTextBlock = 64 * 1024;
constexpr size_t kOutputBlock = 256 * 1024;

struct TextReader {
  int fd;
  bool regular;
  bool lastBlock;  // the read that filled the buffer reached the end
  uint32_t fills;  // reads since the open
  uint32_t pos, filled;
  uint8_t buffer[kTextBlock + 16];  // 16: slack for writeShort from it
};

// Opens for reading only; a failure ends the program.
void openText(TextReader& r, const PString& path);

// Opens the file that r read last again, at its first byte.
void reopenText(TextReader& r, const PString& path);
void closeText(TextReader& r);

// True when no byte is left.
bool atPhysicalEnd(TextReader& r);

// True at the physical end or when the next byte is 1Ah.
inline bool atTextEnd(TextReader& r) {
  return atPhysicalEnd(r) || r.buffer[r.pos] == kTextEnd;
}

// The next byte; only after atPhysicalEnd returned false.
inline uint8_t readByte(TextReader& r) { return r.buffer[r.pos++]; }

struct OutputFile {
  platform::Replacement target;
  uint32_t filled;
  uint8_t buffer[kOutputBlock];
};

// Creates or replaces the file (an empty path is standard output). The new
// content only takes the file's place when closeOutput succeeds; the
// failure stop and a break leave the former file as it was.
void createOutput(OutputFile& out, const PString& path);
void closeOutput(OutputFile& out);
void flushOutput(OutputFile& out);

inline void writeByte(OutputFile& out, uint8_t b) {
  if (out.filled == kOutputBlock) flushOutput(out);
  out.buffer[out.filled++] = b;
}

void writeBytesSlowly(OutputFile& out, const void* bytes, size_t count);

// Bytes into the block; only a full block takes the slow path.
inline void writeBytes(OutputFile& out, const void* bytes, size_t count) {
  if (count <= kOutputBlock - out.filled) {
    std::memcpy(out.buffer + out.filled, bytes, count);
    out.filled += static_cast<uint32_t>(count);
    return;
  }
  writeBytesSlowly(out, bytes, count);
}

inline void writeText(OutputFile& out, TextView t) { writeBytes(out, t.chars, t.length); }

// For the short values of a listing, copied in 16-byte steps without a
// call: the 15 bytes after the source must be readable (a record field,
// the reader's buffer), and are written past the end but never counted.
constexpr size_t kShortCopySlack = 16;

inline void writeShort(OutputFile& out, const uint8_t* bytes, size_t count) {
  if (count + kShortCopySlack > kOutputBlock - out.filled) {
    writeBytes(out, bytes, count);
    return;
  }
  uint8_t* to = out.buffer + out.filled;
  for (size_t i = 0; i < count; i += 16) std::memcpy(to + i, bytes + i, 16);
  out.filled += static_cast<uint32_t>(count);
}

// Decimal digits, a minus sign in front of a negative value.
void writeNumber(OutputFile& out, int64_t value);

// Number of characters writeNumber writes for value.
int numberWidth(int64_t value);
