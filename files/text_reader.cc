/*
 * Serves a text byte by byte from one buffer, which atPhysicalEnd refills once pos has reached
 * filled. Opening resets that state, and a probe has its own way in, where an input it does not
 * read is set up as already ended. A read error also looks like the end, so callers check the
 * failure after the text.
 */
#include "files/text_reader.h"

#include <cstdio>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/input.h"
#include "platform/probe.h"
#include "files/probe.h"

namespace files {

namespace {

constexpr uint16_t kSourceFile = 0x0104;

}  // namespace

// Leaves probe alone, so it must be set before openText looks at it.
void startText(TextReader& r, int fd, bool regular) {
  r.notRead = false;
  r.pos = r.filled = r.fills = 0;
  r.lastBlock = false;
  r.failure = kSucceeded;
  r.fd = fd;
  r.regular = regular;
  r.readWhole = false;
}

namespace {

// Probed: what a run would read, without the wait for a FIFO's writer.
Failure probeText(TextReader& r, const PString& path, const platform::OpenJudge* judge) {
  int fd = -1;
  platform::InputSeen seen = platform::InputSeen::kRegular;
  if (int err = platform::probeForReading(path, &fd, &seen, judge)) return FAILURE_HERE(err);
  startText(r, fd, true);
  if (seen == platform::InputSeen::kRegular) {
    r.probe->opened(r.probe->user, path);
    return kSucceeded;
  }
  r.notRead = true;
  // With pos and filled both 0, this makes atPhysicalEnd return true without a read.
  r.lastBlock = true;  // empty
  r.probe->notRead(r.probe->user, path, seen);
  return kSucceeded;
}

}  // namespace

Failure openText(TextReader& r, const PString& path, const platform::OpenJudge* judge) {
  if (r.probe) return probeText(r, path, judge);
  int fd = -1;
  bool regular = false;
  if (int err = platform::openForReading(path, &fd, &regular, judge)) return FAILURE_HERE(err);
  startText(r, fd, regular);
  return kSucceeded;
}

Failure reopenText(TextReader& r, const PString& path) {
  r.pos = r.filled = r.fills = 0;
  r.lastBlock = r.notRead;  // what was not read stays empty
  r.failure = kSucceeded;
  if (r.notRead) return kSucceeded;
  if (int err = platform::reopenForReading(path, &r.fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

Failure closeText(TextReader& r) {
  int fd = r.fd;
  r.fd = -1;
  if (r.probe) r.probe->closed(r.probe->user);
  if (r.notRead) return kSucceeded;
  if (int err = platform::closeFile(fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

// Has to come before any byte is taken, since it fills the buffer from its start.
Failure holdWholeText(TextReader& r) {
  if (r.regular || r.notRead) return kSucceeded;
  size_t got = 0;
  if (int err = platform::readFull(r.fd, r.buffer, kTextBlock, &got)) return r.failure = FAILURE_HERE(err);
  // A full buffer does not tell whether the text ended there, so one more byte is asked for: 65536
  // bytes pass, 65537 fail.
  if (got == kTextBlock) {
    uint8_t more = 0;
    size_t past = 0;
    if (int err = platform::readFull(r.fd, &more, 1, &past)) return r.failure = FAILURE_HERE(err);
    if (past > 0) {
      char reason[300];
      std::snprintf(reason, sizeof reason,
                    "it is no regular file, so a run reads it once and keeps it, and it gives more than the %zu "
                    "bytes kept: make it a regular file, or shorter",
                    kTextBlock);
      diagnostic::noteOnFile("read", r.fd, 0, reason);
      return r.failure = FAILURE_HERE(kNotEnoughMemory);
    }
  }
  r.pos = 0;
  r.filled = static_cast<uint32_t>(got);
  r.fills = 1;
  r.lastBlock = true;
  r.readWhole = true;
  return kSucceeded;
}

bool atPhysicalEnd(TextReader& r) {
  if (r.pos < r.filled) return false;
  if (r.lastBlock) return true;
  size_t got = 0;
  // A pipe can give less than asked while more is still to come, so it is read with readFull and
  // only an empty read ends it.
  int err = r.regular ? platform::readOnce(r.fd, r.buffer, kTextBlock, &got)
                     : platform::readFull(r.fd, r.buffer, kTextBlock, &got);
  if (err) {
    r.failure = FAILURE_HERE(err);
    // Makes lastBlock true below, so later calls report the end without trying again.
    got = 0;
  }
  r.pos = 0;
  r.filled = static_cast<uint32_t>(got);
  if (r.probe && got > 0) r.probe->bytes(r.probe->user, r.buffer, got);
  // Empty reads count too: a regular file of exactly 65536 bytes ends with a second read, so
  // heldWhole stays false for it.
  ++r.fills;
  // A regular file that gave less than asked has nothing more to give.
  r.lastBlock = got == 0 || (r.regular && got < kTextBlock);
  return got == 0;
}

}  // namespace files
