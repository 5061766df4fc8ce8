#include "files/output_file.h"

#include <cstring>

#include "common/decimal.h"
#include "files/probe.h"
#include "common/diagnostic.h"
#include "common/stop.h"
#include "platform/streams.h"

namespace files {

namespace {

constexpr uint16_t kSourceFile = 0x0102;

// An output about to begin its replacement: pending for the stop before
// its new file is made, so that no signal comes between the making and the
// knowing (a replacement that has made nothing yet abandons nothing). A
// probe's output is only prepared: nothing is made, nothing to abandon.
void beginning(OutputFile& out) {
  out.inMemory = false;
  out.filled = 0;
  out.failure = kSucceeded;
  out.target.tempName[0] = '\0';
  out.target.inPlace = false;
  out.target.fd = -1;
  out.pending = !out.probe;
}

// An output whose replacement has begun (err 0) or failed to.
Failure begun(OutputFile& out, int err, SourceLocation where) {
  if (!err) return kSucceeded;
  out.pending = false;
  return Failure{err, where};
}

// The stop's part: each pending output of the set is abandoned once.
void abandonSet(void* user, bool inSignal) {
  OutputSet& set = *static_cast<OutputSet*>(user);
  for (int i = 0; i < set.count; ++i) {
    OutputFile* out = set.outputs[i];
    if (!out->pending) continue;
    out->pending = false;
    // writeAll notes nothing: the reason of the stop in progress stays.
    if (out->target.inPlace && !inSignal) platform::writeAll(out->target.fd, out->buffer, out->filled, false);
    out->filled = 0;
    platform::abandonReplace(&out->target);
  }
}

}  // namespace

Failure joinOutput(OutputSet& set, OutputFile& out) {
  for (int i = 0; i < set.count; ++i)
    if (set.outputs[i] == &out) return kSucceeded;
  if (set.count == kMaxOutputs) {
    diagnostic::note("join an output to the stop", nullptr, 0, "the stop already holds as many outputs as it can");
    return FAILURE_HERE(kTooManyOpenFiles);
  }
  set.outputs[set.count++] = &out;
  return kSucceeded;
}

void joinStop(Stop& stop, OutputSet& set) { stop.outputs = {abandonSet, &set}; }

void abandonOutput(OutputFile& out) {
  bool known = out.pending;
  out.pending = false;
  out.filled = 0;
  if (known) platform::abandonReplace(&out.target);
}

Failure createOutput(OutputFile& out, const PString& path) {
  beginning(out);
  if (out.probe) return begun(out, platform::prepareReplace(path, &out.target, out.probe->outputs), HERE);
  return begun(out, platform::beginReplace(path, &out.target), HERE);
}

Failure createOutputPath(OutputFile& out, const char* path, platform::Spelling spelling) {
  beginning(out);
  return begun(out, platform::beginReplacePath(path, spelling, &out.target), HERE);
}

void createMemoryOutput(OutputFile& out) {
  out.inMemory = true;
  out.filled = 0;
  out.failure = kSucceeded;
}

void flushOutput(OutputFile& out) {
  if (out.inMemory) {
    // The block is full, or the output is closed: the bytes stay.
    if (out.filled == kOutputBlock && !hasFailed(out)) out.failure = FAILURE_HERE(kDiskFull);
    if (hasFailed(out)) out.filled = 0;
    return;
  }
  uint32_t n = out.filled;
  out.filled = 0;
  if (hasFailed(out)) return;
  if (out.probe) return;  // a probe's bytes go nowhere
  if (int err = platform::writeBytes(out.target.fd, out.buffer, n)) {
    out.failure = FAILURE_HERE(err);
    return;
  }
  platform::startWriteback(out.target, n);
}

// A failed output stays known to the stop, which removes its new file.
Failure closeOutput(OutputFile& out) {
  if (out.inMemory) return out.failure;
  flushOutput(out);
  if (hasFailed(out)) return out.failure;
  if (out.probe) return kSucceeded;
  if (int err = platform::commitReplace(&out.target)) return FAILURE_HERE(err);
  out.pending = false;
  return kSucceeded;
}

void writeBytesSlowly(OutputFile& out, const void* bytes, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    if (out.filled == kOutputBlock) flushOutput(out);
    size_t n = kOutputBlock - out.filled;
    if (n > count) n = count;
    std::memcpy(out.buffer + out.filled, p, n);
    out.filled += static_cast<uint32_t>(n);
    p += n;
    count -= n;
  }
}

void writeNumber(OutputFile& out, int64_t value) {
  char digits[24];
  writeBytes(out, digits, static_cast<size_t>(formatDecimal(value, digits)));
}

}  // namespace files
