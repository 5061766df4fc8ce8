#include "common/text_reader.h"

#include "common/failure.h"
#include "common/platform.h"

namespace {

constexpr uint16_t kSourceFile = 0x0104;

}  // namespace

void openText(TextReader& r, const PString& path) {
  r.pos = r.filled = r.fills = 0;
  r.lastBlock = false;
  if (int err = platform::openForReading(path, &r.fd, &r.regular)) failStop(err, HERE);
}

void reopenText(TextReader& r, const PString& path) {
  r.pos = r.filled = r.fills = 0;
  r.lastBlock = false;
  if (int err = platform::reopenForReading(path, &r.fd)) failStop(err, HERE);
}

void closeText(TextReader& r) {
  if (int err = platform::closeFile(r.fd)) failStop(err, HERE);
  r.fd = -1;
}

bool atPhysicalEnd(TextReader& r) {
  if (r.pos < r.filled) return false;
  if (r.lastBlock) return true;
  size_t got = 0;
  int err = r.regular ? platform::readOnce(r.fd, r.buffer, kTextBlock, &got)
                     : platform::readFull(r.fd, r.buffer, kTextBlock, &got);
  if (err) failStop(err, HERE);
  r.pos = 0;
  r.filled = static_cast<uint32_t>(got);
  ++r.fills;
  // A regular file that gave less than asked has nothing more to give.
  r.lastBlock = got == 0 || (r.regular && got < kTextBlock);
  return got == 0;
}

