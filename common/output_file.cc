#include "common/output_file.h"

#include <cstring>

#include "common/decimal.h"
#include "common/probe.h"
#include "common/stop.h"

namespace files {

namespace {

constexpr uint16_t kSourceFile = 0x0102;

// No longer known to the program's stop; whether it was.
bool forget(OutputFile* out) {
  Stop* stop = currentStop();
  if (!stop) return false;
  bool known = false;
  for (auto& slot : stop->outputs)
    if (slot == out) slot = nullptr, known = true;
  return known;
}

// Known to the program's stop, which abandons it unless it is complete.
void remember(OutputFile* out) {
  Stop* stop = currentStop();
  if (!stop) return;
  for (auto& slot : stop->outputs)
    if (slot == out) return;
  for (auto& slot : stop->outputs) {
    if (!slot) {
      slot = out;
      return;
    }
  }
}

// An output about to begin its replacement: known to the stop before its
// new file is made, so that no signal comes between the making and the
// knowing (a replacement that has made nothing yet abandons nothing). A
// probe's output is only prepared: nothing is made, nothing to abandon.
void beginning(OutputFile& out) {
  out.inMemory = false;
  out.filled = 0;
  out.failure = kSucceeded;
  out.target.tempName[0] = '\0';
  out.target.inPlace = false;
  out.target.fd = -1;
  if (!out.probe) remember(&out);
}

// An output whose replacement has begun (err 0) or failed to.
Failure begun(OutputFile& out, int err, SourceLocation where) {
  if (!err) return kSucceeded;
  forget(&out);
  return Failure{err, where};
}

}  // namespace

// On the failure stop: unfinished temporary files go; what a direct output
// (standard output, a device) was given so far is still delivered, but not
// from a signal handler, which may have interrupted the buffer's update.
void abandonOutputs(Stop& stop, bool inSignal) {
  for (auto& slot : stop.outputs) {
    if (!slot) continue;
    OutputFile* out = slot;
    slot = nullptr;
    // writeAll notes nothing: the reason of the stop in progress stays.
    if (out->target.inPlace && !inSignal) platform::writeAll(out->target.fd, out->buffer, out->filled, false);
    out->filled = 0;
    platform::abandonReplace(&out->target);
  }
}

void abandonOutput(OutputFile& out) {
  bool known = forget(&out);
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
  forget(&out);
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
