#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/failure.h"
#include "files/output_file.h"
#include "platform/paths.h"
#include "platform/posix_files.h"
#include "platform/advice.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/replace.h"
#include "platform/streams.h"
#include "common/quoted_text.h"
#include "common/diagnostic.h"
#include "platform/system_calls.h"
#include "tests/support/fault_table.h"
#include "tests/support/support.h"

namespace {

std::string resolved(const std::string& dosPath) {
  char out[platform::kLinuxPathMax];
  platform::resolvePath(makeString(dosPath), out);
  return out;
}

TEST(ResolvePath, BackslashesAndLetterCase) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  mkdir("DATA", 0777);
  writeFileBytes("DATA/USERS.DAT", "");
  mkdir("Mixed", 0777);
  writeFileBytes("Mixed/exact.txt", "");
  writeFileBytes("Mixed/EXACT.TXT", "");
  // Names that start with a dot are names like any other; only "." and
  // ".." are the folder and its parent.
  mkdir(".tpl", 0777);
  writeFileBytes(".tpl/.t", "");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"data\\Users.dat", "DATA/USERS.DAT"},
      {"DATA\\USERS.DAT", "DATA/USERS.DAT"},
      {"mixed\\exact.txt", "Mixed/exact.txt"},  // an exact entry wins over another case
      {"mixed\\Exact.txt", "Mixed/EXACT.TXT"},  // the smallest name of several
      {"data\\missing.dat", "DATA/missing.dat"},
      {"nodir\\x", "nodir/x"},
      {"C:\\HOST\\x", "C:/HOST/x"},
      {".\\data\\", "./DATA/"},
      {".TPL\\.T", ".tpl/.t"},
      {"..\\", "../"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(c.in), c.out) << c.in;
}

TEST(ResolvePath, OnlyAtoZFoldCase) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  // C4 and E4 are a capital and its small letter in Latin-1, so folding beyond A to Z would
  // wrongly match the first lookup. In the second only the X differs, and that does fold.
  writeFileBytes("\xC4x", "");
  EXPECT_EQ(resolved("\xE4X"), "\xE4X") << "bytes above 127 are compared exactly";
  EXPECT_EQ(resolved("\xC4X"), "\xC4x");
}

TEST(ErrorNumbers, FromErrno) {
  // The direction matters for some errors: EIO gives 160 when writing and 161 when reading. An
  // errno without a number of its own, such as EINVAL, ends up as 162.
  struct Case {
    int err;
    bool writing;
    int number;
  } cases[] = {
      {ENOENT, false, 2}, {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, true, 4},  {EACCES, false, 5},
      {EPERM, true, 5},   {EISDIR, true, 5},   {ENOSPC, true, 101}, {EDQUOT, true, 101}, {EFBIG, true, 101},
      {EROFS, true, 150}, {EIO, true, 160},    {EIO, false, 161},  {EINVAL, false, 162}, {EBADF, true, 162},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::errorForErrno(c.err, c.writing), c.number) << c.err;
}

TEST(OpenForReading, ErrorNumbersOfTheFileSystem) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  mkdir("sub", 0777);
  writeFileBytes("file", "x");
  // 2 means the last name is absent from a folder that exists, 3 that the way to it is broken by a
  // missing folder or by a file used as one, and 5 that the path is a folder itself.
  struct Case {
    const char* path;
    int number;
  } cases[] = {
      {"missing", 2}, {"sub\\missing", 2}, {"nodir\\missing", 3}, {"file\\x", 3}, {"sub", 5}, {"sub\\", 5},
      {"nodir\\", 3}, {"FILE", 0}, {"SUB\\", 5}, {"Sub", 5}, {"SUB\\MISSING", 2},
  };
  for (const Case& c : cases) {
    int fd = -1;
    bool regular = false;
    EXPECT_EQ(platform::openForReading(makeString(c.path), &fd, &regular), c.number) << c.path;
    if (c.number == 0) {
      EXPECT_TRUE(regular);
      // Only a successful open hands over a descriptor, so only then is there one to close.
      close(fd);
    }
  }
}

TEST(OpenForReadWrite, RefusesFilesWithoutWriteBitsEvenForRoot) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("ro", "x");
  chmod("ro", 0444);
  writeFileBytes("rw", "x");
  int fd;
  EXPECT_EQ(platform::openWritableForReading(makeString("ro"), &fd), 5);
  EXPECT_EQ(platform::openWritableForReading(makeString("rw"), &fd), 0);
  close(fd);
  mkdir("d", 0777);
  EXPECT_EQ(platform::openWritableForReading(makeString("d"), &fd), 5);
}

TEST(Replace, TargetsThatCannotBeReplaced) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  mkdir("d", 0777);
  writeFileBytes("ro", "x");
  chmod("ro", 0444);
  struct Case {
    const char* path;
    int number;
  } cases[] = {{"d", 5},         {"d\\", 5},      {"D\\", 5}, {"D", 5},      {"ro", 5},
               {"nodir\\x", 3}, {"nodir\\", 3}, {"ro\\x", 3}, {"ro\\", 3}, {"d\\..", 5}};
  for (const Case& c : cases) {
    static platform::Replacement r;
    EXPECT_EQ(platform::beginReplace(makeString(c.path), &r), c.number) << c.path;
  }
  // The refused attempts must not have emptied or changed the file.
  EXPECT_EQ(readFileBytes("ro"), "x");
}

TEST(Replace, WritesThroughALinkToItsFile) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("real", "old");
  ASSERT_EQ(symlink("real", "link"), 0);
  static platform::Replacement r;
  ASSERT_EQ(platform::beginReplace(makeString("link"), &r), 0);
  ASSERT_EQ(platform::writeBytes(r.fd, "new", 3), 0);
  ASSERT_EQ(platform::commitReplace(&r), 0);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell whether a plain file
  // had taken its place.
  lstat("link", &st);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFileBytes("real"), "new");
}

TEST(Replace, AbandonedReplacementLeavesTheFormerFile) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("out", "former");
  static platform::Replacement r;
  // The replacement is opened as OUT but belongs to the existing out, so no second file in another
  // spelling may appear.
  ASSERT_EQ(platform::beginReplace(makeString("OUT"), &r), 0);
  ASSERT_EQ(platform::writeBytes(r.fd, "partial", 7), 0);
  // The bytes written so far must not be visible under the real name before a commit.
  EXPECT_EQ(readFileBytes("out"), "former");
  platform::abandonReplace(&r);
  close(r.fd);
  // Finding out alone shows that abandoning leaves no working file beside it.
  EXPECT_EQ(listDirectory(dir.path), std::vector<std::string>{"out"});
}

}  // namespace

namespace {

// The directory search that cannot look says why, for the reason line.
TEST(FindEntry, ALookThatFailsIsNotedWithItsError) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("install.ans", "x");
  platform::sys::setCall("fstatat", reinterpret_cast<void*>(&failingCall<EIO, int, const char*, struct stat*, int>));
  bool found = true;
  int32_t size = 0;
  int status = platform::findEntry(makeString("install.ans"), &found, &size);
  platform::sys::setCall("fstatat", nullptr);
  EXPECT_EQ(status, kReadFault);  // EIO while reading
  EXPECT_FALSE(found);
  std::string reason = diagnostic::notedReason();
  EXPECT_NE(reason.find("cannot look for install.ans"), std::string::npos) << reason;
  EXPECT_NE(reason.find("Input/output error"), std::string::npos) << reason;
}

}  // namespace

namespace {

// An output of several blocks holds every byte, whatever sizes the writes
// that cross a block's end have; an output in memory is one block, and a
// byte past it is a full disk.
TEST(OutputFile, WritesThatCrossABlockKeepEveryByte) {
  TempDir dir;
  std::string expected;
  files::OutputFile& out = testOutput();
  ASSERT_EQ(files::createOutputPath(out, (dir / "o").c_str(), platform::Spelling::kExact).number, 0);
  // Piece sizes run from 1 to 997 and a single byte follows each piece, so block ends fall at
  // varying places within the writes. For i = 1 that is "bb" and then the byte 1.
  for (size_t i = 0; expected.size() < 3 * files::kOutputBlock; ++i) {
    std::string piece(1 + i % 997, static_cast<char>('a' + i % 26));
    files::writeBytes(out, piece.data(), piece.size());
    expected += piece;
    files::writeByte(out, static_cast<uint8_t>(i));
    expected += static_cast<char>(i);
  }
  // A write that ends one byte past a block, and one of a block and a half.
  for (size_t size : {files::kOutputBlock - out.filled + 1, files::kOutputBlock + files::kOutputBlock / 2}) {
    // Both sizes are worked out before the first of the two writes. If the block had 10 bytes of
    // room left, the first write would be 11 bytes long.
    std::string piece(size, 'z');
    files::writeBytes(out, piece.data(), piece.size());
    expected += piece;
  }
  // The file is read back only after closing, since the last block may still be waiting in memory.
  ASSERT_EQ(files::closeOutput(out).number, 0);
  EXPECT_EQ(readFileBytes(dir / "o"), expected);

  files::createMemoryOutput(out);
  // The writes report nothing themselves; the failure of the 100 bytes too many is kept and comes
  // back from closeOutput.
  for (size_t i = 0; i < files::kOutputBlock + 100; ++i) files::writeByte(out, 'm');
  EXPECT_EQ(files::closeOutput(out).number, kDiskFull);
}

// Room reserved for a run of copies is there whatever the block holds: a
// block without it is written out first, and one with it is kept to fill.
TEST(OutputFile, ReservedRoomIsThereAndTheBlockIsKeptWhileItHasRoom) {
  TempDir dir;
  std::string expected;
  files::OutputFile& out = testOutput();
  ASSERT_EQ(files::createOutputPath(out, (dir / "o").c_str(), platform::Spelling::kExact).number, 0);
  std::string source(4096 + 16, 'r');
  for (size_t i = 0; expected.size() < 2 * files::kOutputBlock; ++i) {
    size_t count = 1 + i * 37 % 4096, most = count + 16;
    uint32_t before = out.filled;
    uint8_t* to = files::reserveBytes(out, most);
    ASSERT_GE(files::kOutputBlock - out.filled, most) << "entry " << i;
    if (files::kOutputBlock - before >= most) {
      ASSERT_EQ(out.filled, before) << "entry " << i << ": written early";
    }
    std::memset(source.data(), static_cast<char>('a' + i % 26), count);
    files::finishReserved(out, files::copyInSteps(to, reinterpret_cast<const uint8_t*>(source.data()), count));
    expected.append(source, 0, count);
  }
  ASSERT_EQ(files::closeOutput(out).number, 0);
  EXPECT_EQ(readFileBytes(dir / "o"), expected);
}

}  // namespace

namespace {

// bulletin(1) lists every refusal of root's trust with its next step, as
// the table that the reasons take them from has it.
TEST(Advice, TheManualListsEveryRefusalAndItsNextStep) {
  std::string page = readFileBytes(std::string(SOURCE_DIR) + "/man/bulletin.1");
  // The source as text: "\-" is a minus, and a line end is a space.
  std::string text;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') continue;
    text += page[i] == '\n' ? ' ' : page[i];
  }
  ASSERT_GE(platform::kAdviceCount, 19u);
  for (size_t i = 0; i < platform::kAdviceCount; ++i) {
    const platform::Advice& a = platform::kAdvice[i];
    EXPECT_EQ(static_cast<size_t>(a.which), i) << a.when;
    char next[400];
    platform::nextStep(a.which, {}, next, sizeof next);
    EXPECT_NE(text.find(std::string(".TP ") + a.when + " " + next), std::string::npos) << a.when << ": " << next;
  }
  // The README's "When something fails" has a row for each case of a
  // board (those after the refusals of a run as root).
  std::string readme = readFileBytes(std::string(SOURCE_DIR) + "/README.md");
  for (size_t i = static_cast<size_t>(platform::Case::kNoConfig); i < platform::kAdviceCount; ++i) {
    const platform::Advice& a = platform::kAdvice[i];
    char next[400];
    platform::nextStep(a.which, {}, next, sizeof next);
    EXPECT_NE(readme.find(std::string("| ") + a.when + " | " + next + " |"), std::string::npos) << a.when;
  }
  // The tokens are filled in where the reason knows them.
  char filled[400];
  platform::nextStep(platform::Case::kPlantedConfig,
                     {.folder = "/srv/b", .file = "top10.cfg", .owner = "'x' (uid 9)", .account = "'y' (uid 8)"},
                     filled, sizeof filled);
  EXPECT_STREQ(filled, "rm /srv/b/top10.cfg (it is 'x' (uid 9)'s, in the directory of 'y' (uid 8)), and let 'y' "
                       "(uid 8) write its own");
}

}  // namespace

namespace {

// pread through the table: interrupted once, then the system's own; or an
// I/O error every time.
int preadCalls;
ssize_t preadInterruptedOnce(int fd, void* buffer, size_t count, off_t offset) {
  if (preadCalls++ == 0) {
    errno = EINTR;
    return -1;
  }
  return ::pread(fd, buffer, count, offset);
}
ssize_t preadFailing(int, void*, size_t, off_t) {
  // Past a few tries the file "ends", so that a read that tried again
  // would end rather than hang.
  if (preadCalls++ >= 3) return 0;
  errno = EIO;
  return -1;
}

// A read at an offset is made again after a signal, and fails at once, with
// its error, on an I/O error.
TEST(ReadAt, IsMadeAgainAfterASignalAndFailsOnAnError) {
  TempDir dir;
  writeFileBytes(dir / "f", "abcdef");
  int fd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char got[4] = {};
  size_t n = 0;
  preadCalls = 0;
  platform::sys::setCall("pread", reinterpret_cast<void*>(&preadInterruptedOnce));
  int status = platform::readAt(fd, 2, got, 3, &n);
  platform::sys::setCall("pread", nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(got, n), "cde");
  preadCalls = 0;
  platform::sys::setCall("pread", reinterpret_cast<void*>(&preadFailing));
  status = platform::readAt(fd, 0, got, 3, &n);
  platform::sys::setCall("pread", nullptr);
  EXPECT_EQ(status, 161);
  EXPECT_EQ(preadCalls, 1) << "an I/O error is not tried again";
  ::close(fd);
  diagnostic::clear();
}

}  // namespace

namespace {

// A replaced file keeps every attribute, an empty one too; a set that fails
// for a reason other than "not for this user or file system" is the copy's
// failure, while one the file system refuses is passed over.
TEST(CopyAttributes, EveryValueCopiedAndOnlyRealFailuresReturned) {
  TempDir dir;
  std::string from = dir.path + "/from", to = dir.path + "/to";
  writeFileBytes(from, "");
  writeFileBytes(to, "");
  if (setxattr(from.c_str(), "user.note", "kept", 4, 0) != 0 || setxattr(from.c_str(), "user.empty", "", 0, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes here";
  int a = open(from.c_str(), O_RDONLY), b = open(to.c_str(), O_RDWR);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(platform::copyAttributes(a, b), 0);
  char value[16];
  EXPECT_EQ(getxattr(to.c_str(), "user.note", value, sizeof value), 4);
  EXPECT_EQ(getxattr(to.c_str(), "user.empty", value, sizeof value), 0);
  struct Case {
    int (*set)(int, const char*, const void*, size_t, int);
    int result;
  } cases[] = {{&failingCall<EIO, int, const char*, const void*, size_t, int>, EIO},
               {&failingCall<ENOTSUP, int, const char*, const void*, size_t, int>, 0}};
  for (const Case& c : cases) {
    platform::sys::setCall("fsetxattr", reinterpret_cast<void*>(c.set));
    int err = platform::copyAttributes(a, b);
    platform::sys::setCall("fsetxattr", nullptr);
    EXPECT_EQ(err, c.result);
  }
  close(a);
  close(b);
}

}  // namespace

namespace {

// Whether nothing is at a path is the look's own answer, not an error
// that an earlier call left behind.
TEST(NothingAt, IsTheLooksAnswerWhateverErrnoHeld) {
  TempDir dir;
  writeFileBytes(dir / "there", "");
  for (int before : {0, ENOENT, EACCES}) {
    errno = before;
    EXPECT_FALSE(platform::nothingAt((dir / "there").c_str())) << before;
    errno = before;
    EXPECT_TRUE(platform::nothingAt((dir / "missing").c_str())) << before;
  }
  EXPECT_FALSE(platform::nothingAt((dir / "there/below").c_str())) << "ENOTDIR is something in the way";
}

}  // namespace

namespace {

// A new file's name holds at most 200 bytes of its target's: a stray of a
// target with a longer name is known by those 200 and removed.
TEST(StrayNewFiles, OfATargetWithALongNameAreKnownByItsFirst200Bytes) {
  TempDir dir;
  std::string target(240, 't');
  std::string stray = "." + target.substr(0, 200) + ".a0b1c2";
  writeFileBytes(dir / stray, "left by a killed run");
  writeFileBytes(dir / ("." + target.substr(0, 199) + "u.a0b1c2"), "another target's");
  int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  platform::removeStaleTemporaries(fd, target.c_str());
  close(fd);
  EXPECT_EQ(listDirectory(dir.path), std::vector<std::string>{"." + target.substr(0, 199) + "u.a0b1c2"});
}

}  // namespace
