/*
 * Supplies the bytes of a text file one block at a time. atPhysicalEnd is what fills the buffer,
 * so it has to be asked before a byte is taken at pos. A failed read also counts as the end, and
 * only the failure field tells the two apart.
 */
#include "common/text_reader.h"

#include "common/failure.h"
#include "common/platform.h"

namespace files {

namespace {

constexpr uint16_t kSourceFile = 0x0104;

}  // namespace

void startText(TextReader& r, int fd, bool regular) {
  r.pos = r.filled = r.fills = 0;
  r.lastBlock = false;
  r.failure = kSucceeded;
  r.fd = fd;
  r.regular = regular;
}

Failure openText(TextReader& r, const PString& path, int* folderFd) {
  int fd = -1;
  bool regular = false;
  if (int err = platform::openForReading(path, &fd, &regular, folderFd)) return FAILURE_HERE(err);
  startText(r, fd, regular);
  return kSucceeded;
}

// regular is not set here, so it must still hold what startText gave it.
Failure reopenText(TextReader& r, const PString& path) {
  r.pos = r.filled = r.fills = 0;
  r.lastBlock = false;
  r.failure = kSucceeded;
  if (int err = platform::reopenForReading(path, &r.fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

Failure closeText(TextReader& r) {
  int fd = r.fd;
  // Forgotten before the close, so a failed close leaves no old descriptor in the reader.
  r.fd = -1;
  if (int err = platform::closeFile(fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

bool atPhysicalEnd(TextReader& r) {
  if (r.pos < r.filled) return false;
  if (r.lastBlock) return true;
  size_t got = 0;
  int err = r.regular ? platform::readOnce(r.fd, r.buffer, kTextBlock, &got)
                     : platform::readFull(r.fd, r.buffer, kTextBlock, &got);
  if (err) {
    r.failure = FAILURE_HERE(err);
    got = 0;
  }
  r.pos = 0;
  r.filled = static_cast<uint32_t>(got);
  ++r.fills;
  // A regular file that gave less than asked has nothing more to give.
  r.lastBlock = got == 0 || (r.regular && got < kTextBlock);
  return got == 0;
}

}  // namespace files
