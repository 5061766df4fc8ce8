/*
 * Hands out fixed-size records from one block in memory. Opening and rewinding empty the block and
 * the next read fills it; the inline reader in the header takes records that are whole in the
 * block and calls in here only when one is not. The end is judged by comparing position with the
 * size taken at open, so a null record means a failure kept in the RecordFile, not a normal end.
 */
#include "files/record_file.h"

#include "platform/advice.h"

#include <cstdio>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "platform/input.h"

namespace files {

namespace {

constexpr uint16_t kSourceFile = 0x0103;

// record: the number of the record cut short, counted from 1.
Failure shortRecord(const RecordFile& f, int64_t record, uint32_t got, SourceLocation where) {
  char path[platform::kLinuxPathMax];
  platform::resolvePath(f.path, path);
  char number[24], next[300], reason[500];
  std::snprintf(number, sizeof number, "%lld", static_cast<long long>(record));
  platform::nextStep(platform::Case::kShortRecord, {.record = number}, next, sizeof next);
  // An empty file comes here as record 1 with 0 bytes, and gets wording of its own.
  if (got == 0 && record == 1)
    std::snprintf(reason, sizeof reason, "the file holds no record of %u bytes: %s", f.recordSize, next);
  else
    std::snprintf(reason, sizeof reason, "the file ends inside record %lld (%u of its %u bytes): %s",
                  static_cast<long long>(record), got, f.recordSize, next);
  diagnostic::note("read a whole record of", path, 0, reason);
  return Failure{kShortRecord, where};
}

Failure openAtStart(RecordFile& f) {
  if (int err = platform::openWritableForReading(f.path, &f.fd)) return FAILURE_HERE(err);
  // Set before the size is asked for, so that closeRecordFile still closes the descriptor when
  // that fails.
  f.isOpen = true;
  if (int err = platform::fileSize(f.fd, &f.size)) return FAILURE_HERE(err);
  f.position = 0;
  f.blockPos = f.blockFilled = 0;
  return kSucceeded;
}

}  // namespace

Failure openRecordFile(RecordFile& f, const PString& path, uint32_t recordSize) {
  f.path = path;
  f.recordSize = recordSize;
  return openAtStart(f);
}

Failure rewindRecordFile(RecordFile& f) {
  RETURN_IF_FAILED(closeRecordFile(f));
  return openAtStart(f);
}

const uint8_t* readNextBlockRecord(RecordFile& f) {
  if (f.blockFilled - f.blockPos < f.recordSize) {
    // Keep the partial record at the front and fill the block behind it.
    uint32_t kept = f.blockFilled - f.blockPos;
    std::memmove(f.block, f.block + f.blockPos, kept);
    // Whole records only, so a block ends on a record boundary.
    size_t want = kRecordBlock - kRecordBlock % f.recordSize - kept;
    // With a block of 65536 bytes and records of 1567, kept and want add up to 64247, which is 41
    // records.
    size_t got = 0;
    if (int err = platform::readFull(f.fd, f.block + kept, want, &got)) {
      f.failure = FAILURE_HERE(err);
      return nullptr;
    }
    f.blockPos = 0;
    f.blockFilled = kept + static_cast<uint32_t>(got);
    if (f.blockFilled < f.recordSize) {
      f.failure = shortRecord(f, f.position / f.recordSize + 1, f.blockFilled, HERE);
      return nullptr;
    }
  }
  const uint8_t* record = f.block + f.blockPos;
  f.blockPos += f.recordSize;
  f.position += f.recordSize;
  return record;
}

Failure requireWholeRecords(const RecordFile& f) {
  // Zero is tested apart because it leaves no remainder; 100 bytes in records of 45 report record
  // 3 with 10 bytes.
  if (f.size == 0 || f.size % f.recordSize != 0)
    return shortRecord(f, f.size / f.recordSize + 1, static_cast<uint32_t>(f.size % f.recordSize), HERE);
  return kSucceeded;
}

Failure closeRecordFile(RecordFile& f) {
  if (!f.isOpen) return kSucceeded;
  // Cleared before the close, so that a failed close is not tried again on the same number.
  f.isOpen = false;
  if (int err = platform::closeFile(f.fd)) return FAILURE_HERE(err);
  return kSucceeded;
}

size_t peekFromStart(const RecordFile& f, void* buffer, size_t count) {
  size_t got = 0;
  if (!f.isOpen || platform::readAt(f.fd, 0, buffer, count, &got) != 0) return 0;
  return got;
}

}  // namespace files
