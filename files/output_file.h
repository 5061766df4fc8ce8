// Outputs and "top10.cfg" written in blocks, through a replacement of the
// target (platform.h) that takes its place only when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/failure.h"
#include "platform/paths.h"
#include "platform/replace.h"
#include "platform/probe.h"
#include "common/pstring.h"
#include "common/slack.h"

struct Stop;

namespace files {

struct Probe;

constexpr size_t kOutputBlock = 256 * 1024;

struct OutputFile {
  const Probe* probe;  // a probe run's (probe.h), or null; kept by every create
  bool pending;        // its replacement begun and not yet complete or abandoned
  platform::Replacement target;
  bool inMemory;  // no file: the block is all there is (createMemoryOutput)
  uint32_t filled;
  // Of a write: from then on the output takes no bytes, and closeOutput
  // returns it. Callers that go on for long check it (hasFailed).
  Failure failure;
  uint8_t buffer[kOutputBlock + kShortCopySlack];  // slack for copies in 16-byte steps
};

// Creates or replaces the file (an empty path is standard output). The new
// content only takes the file's place when closeOutput succeeds; the
// failure stop and a break leave the former file as it was. Probed, it
// only prepares the replacement (platform::prepareReplace).
Failure createOutput(OutputFile& out, const PString& path);
// The same for a path with slashes (a Linux tool's command line).
Failure createOutputPath(OutputFile& out, const char* path, platform::Spelling spelling);

// The outputs that a program's stop abandons when they are not complete:
// its main joins each output it made (joinOutput) and the set to its stop
// (joinStop). A set holds kMaxOutputs; one more is a failure, never a drop.
constexpr int kMaxOutputs = 4;
struct OutputSet {
  OutputFile* outputs[kMaxOutputs];
  int count;
};

// Joins out to set: 4, with the reason noted, when the set is full.
Failure joinOutput(OutputSet& set, OutputFile& out);

// Makes abandoning set the stop's first part (stop.h): every output not
// yet complete is abandoned, its new file removed.
void joinStop(Stop& stop, OutputSet& set);

// Gives up one output: its new file, if begun and not complete, goes; the
// target stays as it was.
void abandonOutput(OutputFile& out);

// An output that is only its block, for pure code and its tests: what is
// written stays in buffer[0, filled); more than a block fails with 101.
void createMemoryOutput(OutputFile& out);
Failure closeOutput(OutputFile& out);
void flushOutput(OutputFile& out);
inline bool hasFailed(const OutputFile& out) { return out.failure.number != 0; }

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

// For a run of many short copies with one check of the room: makes room
// for at most most bytes (16 of slack included) and gives where they go;
// finishReserved then takes what was written up to end.
inline uint8_t* reserveBytes(OutputFile& out, size_t most) {
  if (kOutputBlock - out.filled < most) flushOutput(out);
  return out.buffer + out.filled;
}
inline void finishReserved(OutputFile& out, const uint8_t* end) {
  out.filled = static_cast<uint32_t>(end - out.buffer);
}

// Copies count bytes in 16-byte steps: up to 15 bytes after the source are
// read and after the destination written, which the caller has room for.
inline uint8_t* copyInSteps(uint8_t* to, const uint8_t* from, size_t count) {
  for (size_t i = 0; i < count; i += 16) std::memcpy(to + i, from + i, 16);
  return to + count;
}

// For the short values of a listing, copied in 16-byte steps without a
// call: the 15 bytes after the source must be readable (a record field,
// the reader's buffer), and are written past the end but never counted.
inline void writeShort(OutputFile& out, const uint8_t* bytes, size_t count) {
  if (count + kShortCopySlack > kOutputBlock - out.filled) {
    writeBytes(out, bytes, count);
    return;
  }
  uint8_t* to = out.buffer + out.filled;
  for (size_t i = 0; i < count; i += 16) std::memcpy(to + i, bytes + i, 16);
  out.filled += static_cast<uint32_t>(count);
}

// Decimal digits, a minus sign in front of a negative value (decimal.h).
void writeNumber(OutputFile& out, int64_t value);

}  // namespace files
