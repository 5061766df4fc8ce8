#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/support.h"
#include "files/record_file.h"
#include "files/text_reader.h"
#include "platform/system_calls.h"

// The host's files are read and written through these.
using namespace files;

namespace {

RecordFile file;

// Record i is filled with one letter, A for 0 and B for 1, so a single byte tells which record was
// read.
std::string records(int count, int size) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(static_cast<size_t>(size), static_cast<char>('A' + i % 26));
  return s;
}

TEST(RecordFile, ReadsWholeRecordsUntilTheSize) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("f.dat", records(3, 45));
  openRecordFile(file, makeString("F.DAT"), 45);
  // Index 44 is the last byte of a 45-byte record, so a record that starts at the wrong offset or
  // is cut short shows up.
  std::string seen;
  while (!atEndOfRecords(file)) seen += static_cast<char>(readNextRecord(file)[44]);
  EXPECT_EQ(seen, "ABC");
  rewindRecordFile(file);
  EXPECT_FALSE(atEndOfRecords(file));
  EXPECT_EQ(readNextRecord(file)[0], 'A') << "rewind returns record 0";
  closeRecordFile(file);
}

TEST(RecordFile, RecordsAcrossBlockBoundaries) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  // About three blocks of records plus a few more, so that reading has to go past several block
  // ends.
  const int count = 3 * static_cast<int>(kRecordBlock / 1567) + 7;
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    std::string r(1567, '\0');
    // The record's number is split over its first and last byte: record 300 has 44 in front and 1
    // at the end. A record joined wrongly at a block end fails on one of them.
    r[0] = static_cast<char>(i & 0xFF);
    r[1566] = static_cast<char>((i >> 8) & 0xFF);
    bytes += r;
  }
  writeFileBytes("users.dat", bytes);
  openRecordFile(file, makeString("users.dat"), 1567);
  int i = 0;
  for (; !atEndOfRecords(file); ++i) {
    const uint8_t* r = readNextRecord(file);
    ASSERT_EQ(r[0], i & 0xFF);
    ASSERT_EQ(r[1566], (i >> 8) & 0xFF);
  }
  EXPECT_EQ(i, count);
  closeRecordFile(file);
}

// A pass over the file as a reader makes it: the error number it fails with.
int readAll(const char* path, uint32_t size) {
  Failure opened = openRecordFile(file, makeString(path), size);
  if (failed(opened)) return opened.number;
  int number = 0;
  // The body runs before the first check for the end, so an empty file is still asked for a
  // record, and that read fails with 100.
  do {
    if (!readNextRecord(file)) number = file.failure.number;
  } while (number == 0 && !atEndOfRecords(file));
  Failure closed = closeRecordFile(file);
  // A read failure takes precedence over one from closing, since it came first.
  return number ? number : closed.number;
}

TEST(RecordFile, FailuresComeBackWithTheirErrorNumber) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("empty.dat", "");
  // Two whole records and three stray bytes: the third read cannot be filled and gives 100.
  writeFileBytes("partial.dat", records(2, 92) + "xyz");
  writeFileBytes("whole.dat", records(2, 92));
  writeFileBytes("ro.dat", records(2, 92));
  // Opening gives 5 for this file although it is only read here, so write permission is required
  // as well.
  chmod("ro.dat", 0444);
  mkdir("dir.dat", 0777);
  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"whole.dat", 0},      {"empty.dat", 100},  {"partial.dat", 100}, {"missing.dat", 2},
      {"nodir\\x.dat", 3},   {"ro.dat", 5},       {"dir.dat", 5},       {"whole.dat\\x", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.path, 92), c.status) << c.path;
}

TEST(RecordFile, PeekDoesNotMoveThePosition) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("f.dat", records(2, 45));
  openRecordFile(file, makeString("f.dat"), 45);
  readNextRecord(file);
  char ahead[100];
  // The buffer has room for 100 bytes, but the file has only two records of 45, so 90 come back.
  // They start at record 0 although one record has been read already.
  EXPECT_EQ(peekFromStart(file, ahead, sizeof ahead), 90u);
  EXPECT_EQ(ahead[0], 'A');
  EXPECT_EQ(readNextRecord(file)[0], 'B');
  closeRecordFile(file);
}

}  // namespace

namespace {

// A source that is no file: "A", an end, "B", and ends from then on, as a
// FIFO gives when a second writer comes after the first has gone.
int readsMade;
ssize_t readInTurns(int, void* buffer, size_t count) {
  static const char* const kTurns[] = {"A", "", "B"};
  int turn = readsMade++;
  const char* part = turn < 3 ? kTurns[turn] : "";
  size_t n = std::strlen(part) < count ? std::strlen(part) : count;
  std::memcpy(buffer, part, n);
  return static_cast<ssize_t>(n);
}

// A source that is no regular file is read until a read gives nothing: a
// short read is no end of it. At its end the reader asks it no more.
TEST(TextReader, ASourceThatIsNoFileIsReadUntilAReadGivesNothing) {
  static files::TextReader r{};
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  files::startText(r, fd, false);
  readsMade = 0;
  platform::sys::setCall("read", reinterpret_cast<void*>(&readInTurns));
  std::string text;
  while (!files::atPhysicalEnd(r)) text += static_cast<char>(files::readByte(r));
  int readsAtTheEnd = readsMade;
  bool stillAtTheEnd = files::atPhysicalEnd(r);
  platform::sys::setCall("read", nullptr);
  close(fd);
  EXPECT_EQ(text, "AB");
  EXPECT_TRUE(stillAtTheEnd);
  EXPECT_EQ(readsMade, readsAtTheEnd) << "a read after the end";
}

}  // namespace
