// Templates and "top10.cfg": byte streams without translation, read in
// blocks. The end of a text is its physical end or its first 1Ah byte;
// callers that treat 1Ah otherwise ask for the physical end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/failure.h"
#include "platform/input.h"
#include "common/pstring.h"
#include "common/slack.h"

namespace files {

struct Probe;

constexpr uint8_t kTextEnd = 0x1A;
constexpr size_t kTextBlock = 64 * 1024;

struct TextReader {
  const Probe* probe;  // a probe run's (probe.h), or null; kept by every open
  bool notRead;        // probed, and no regular file: read as empty
  int fd;
  bool regular;
  bool readWhole;  // no regular file, read whole at once (holdWholeText)
  bool lastBlock;  // the read that filled the buffer reached the end
  uint32_t fills;  // reads since the open
  uint32_t pos, filled;
  Failure failure;  // of a read: the text then ends there
  uint8_t buffer[kTextBlock + kShortCopySlack];  // slack for writeShort from it
};

// Reads from fd, open already, from its current position.
void startText(TextReader& r, int fd, bool regular);

// Opens for reading only; judge, when given, is asked of what was opened
// before anything waits or is read (platform::openForReading), in a probe
// as in a run.
Failure openText(TextReader& r, const PString& path, const platform::OpenJudge* judge = nullptr);

// Opens the file that r read last again, at its first byte.
Failure reopenText(TextReader& r, const PString& path);
Failure closeText(TextReader& r);

// True when no byte is left. A failed read ends the text too: r.failure
// says so, and the caller checks it before it uses what it read.
bool atPhysicalEnd(TextReader& r);

// The next byte without taking it, or -1 at the physical end.
inline int peekByte(TextReader& r) { return atPhysicalEnd(r) ? -1 : r.buffer[r.pos]; }

// True at the physical end or when the next byte is 1Ah.
inline bool atTextEnd(TextReader& r) { return peekByte(r) < 0 || r.buffer[r.pos] == kTextEnd; }

// The next byte; only after atPhysicalEnd returned false.
inline uint8_t readByte(TextReader& r) { return r.buffer[r.pos++]; }

// The bytes read ahead and not yet taken (after atPhysicalEnd returned
// false); consume takes the first count of them. The 16 bytes behind them
// can be read too (writeShort).
struct ByteSpan {
  const uint8_t* bytes;
  size_t length;
};

inline ByteSpan bufferedBytes(const TextReader& r) { return ByteSpan{r.buffer + r.pos, r.filled - r.pos}; }
inline void consume(TextReader& r, size_t count) { r.pos += static_cast<uint32_t>(count); }

// For a text that cannot be read twice (no regular file: a FIFO, a pipe):
// reads it whole into the buffer at once, so that a caller can use its
// bytes again; 8 with the reason noted when it gives more than a block.
// A regular file, or one a probe did not read, is left as it is.
Failure holdWholeText(TextReader& r);

// True when the one read since the open gave the whole file: a regular
// file shorter than a block, or a text read whole, whose bytes wholeText
// then holds.
inline bool heldWhole(const TextReader& r) { return (r.regular || r.readWhole) && r.lastBlock && r.fills == 1; }
inline ByteSpan wholeText(const TextReader& r) { return ByteSpan{r.buffer, r.filled}; }

}  // namespace files
