// Sequential access to a host file of fixed-size records. The file is read
// in large blocks; the end is reached when the position is at or past the
// file's size, so a partial last record is read, and fails with 100.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/failure.h"
#include "common/pstring.h"

namespace files {

// Host files are read in blocks of this size: a block that stays in the
// cache while its records are looked at (bench/RESULTS.md compares sizes).
// The build says how large (RECORD_BLOCK_KIB in CMakeLists.txt).
#ifndef RECORD_BLOCK_KIB
#error "RECORD_BLOCK_KIB comes from the build"
#endif
constexpr size_t kRecordBlock = RECORD_BLOCK_KIB * 1024;

struct RecordFile {
  PString path;
  uint32_t recordSize;
  int fd;
  bool isOpen;
  int64_t size;
  int64_t position;        // bytes handed out since the last open
  uint32_t blockPos, blockFilled;
  Failure failure;  // of the read that returned null
  uint8_t block[kRecordBlock];
};

// Opens an existing file as the host does (read and write access asked
// for, nothing written) at record 0.
Failure openRecordFile(RecordFile& f, const PString& path, uint32_t recordSize);

// Closes and opens the file again, so the next read returns record 0.
Failure rewindRecordFile(RecordFile& f);

// Reads the next whole record; the bytes stay valid until the next call.
// Null when the read failed (f.failure says why; fewer bytes than a record
// left is 100).
const uint8_t* readNextBlockRecord(RecordFile& f);

inline const uint8_t* readNextRecord(RecordFile& f) {
  if (f.blockFilled - f.blockPos < f.recordSize) return readNextBlockRecord(f);
  const uint8_t* record = f.block + f.blockPos;  // the common case: the record is in the block
  f.blockPos += f.recordSize;
  f.position += f.recordSize;
  return record;
}

inline bool atEndOfRecords(const RecordFile& f) { return f.position >= f.size; }

Failure closeRecordFile(RecordFile& f);

// Fails as a pass over the whole file would, from its size alone: with 100
// when it holds no record or ends in a partial one.
Failure requireWholeRecords(const RecordFile& f);

// Copies up to count bytes from the start of the open file without moving
// its position and without failing: a look ahead, never a read that counts.
size_t peekFromStart(const RecordFile& f, void* buffer, size_t count);

}  // namespace files
