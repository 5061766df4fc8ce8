/*
 * Reads a file of fixed-size records front to back through a block buffer held in the RecordFile.
 * Opening records the size and empties the buffer, and each read then hands out a pointer into it,
 * refilling when less than one record is left. Errors end in failStop instead of a return code,
 * except in peekFromStart.
 */
#include "common/record_file.h"

#include <cstdio>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "common/platform.h"

namespace {

constexpr uint16_t kSourceFile = 0x0103;

[[noreturn]] void shortRecord(const RecordFile& f, uint32_t got, SourceLocation where) {
  char path[platform::kLinuxPathMax];
  platform::resolvePath(f.path, path);
  char reason[96];
  if (got == 0) std::snprintf(reason, sizeof reason, "the file ends where a record of %u bytes should be", f.recordSize);
  else std::snprintf(reason, sizeof reason, "the file ends inside a record (%u of its %u bytes)", got, f.recordSize);
  diagnostic::note("read a whole record of", path, 0, reason);
  failStop(kShortRecord, where);
}

void openAtStart(RecordFile& f) {
  if (int err = platform::openForReadWrite(f.path, &f.fd)) failStop(err, HERE);
  f.isOpen = true;
  if (int err = platform::fileSize(f.fd, &f.size)) failStop(err, HERE);
  f.position = 0;
  // Without this, a rewind would go on serving bytes buffered before the reopen.
  f.blockPos = f.blockFilled = 0;
}

}  // namespace

void openRecordFile(RecordFile& f, const PString& path, uint32_t recordSize) {
  f.path = path;
  f.recordSize = recordSize;
  openAtStart(f);
}

void rewindRecordFile(RecordFile& f) {
  closeRecordFile(f);
  openAtStart(f);
}

// The pointer is good only until a later call refills the block. With 100-byte records, a 250-byte
// file yields two records, and the third call stops with 50 of 100 bytes.
const uint8_t* readNextBlockRecord(RecordFile& f) {
  if (f.blockFilled - f.blockPos < f.recordSize) {
    // Keep the partial record at the front and fill the block behind it.
    uint32_t kept = f.blockFilled - f.blockPos;
    std::memmove(f.block, f.block + f.blockPos, kept);
    // Whole records only, so a block ends on a record boundary.
    size_t want = kRecordBlock - kRecordBlock % f.recordSize - kept;
    size_t got = 0;
    if (int err = platform::readFull(f.fd, f.block + kept, want, &got)) failStop(err, HERE);
    f.blockPos = 0;
    f.blockFilled = kept + static_cast<uint32_t>(got);
    if (f.blockFilled < f.recordSize) shortRecord(f, f.blockFilled, HERE);
  }
  const uint8_t* record = f.block + f.blockPos;
  f.blockPos += f.recordSize;
  f.position += f.recordSize;
  return record;
}

void requireWholeRecords(const RecordFile& f) {
  // An empty file has remainder 0, which selects the message without a byte count.
  if (f.size == 0 || f.size % f.recordSize != 0)
    shortRecord(f, static_cast<uint32_t>(f.size % f.recordSize), HERE);
}

void closeRecordFile(RecordFile& f) {
  if (!f.isOpen) return;
  // Cleared before the close, so a second call returns early even if this one fails.
  f.isOpen = false;
  if (int err = platform::closeFile(f.fd)) failStop(err, HERE);
}

// Leaves position and block alone; 0 also means not open or a failed read.
size_t peekFromStart(const RecordFile& f, void* buffer, size_t count) {
  size_t got = 0;
  if (!f.isOpen || platform::readAt(f.fd, 0, buffer, count, &got) != 0) return 0;
  return got;
}
