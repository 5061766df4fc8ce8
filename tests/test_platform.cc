#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "tests/helpers.h"
#include "bulletin/command_line.h"
#include "common/path.h"
#include "common/platform.h"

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
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(c.in), c.out) << c.in;
}

TEST(ResolvePath, OnlyAtoZFoldCase) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("\xC4x", "");
  EXPECT_EQ(resolved("\xE4X"), "\xE4X") << "bytes above 127 are compared exactly";
  EXPECT_EQ(resolved("\xC4X"), "\xC4x");
}

TEST(ErrorNumbers, FromErrno) {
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
  EXPECT_EQ(platform::openForReadWrite(makeString("ro"), &fd), 5);
  EXPECT_EQ(platform::openForReadWrite(makeString("rw"), &fd), 0);
  close(fd);
  mkdir("d", 0777);
  EXPECT_EQ(platform::openForReadWrite(makeString("d"), &fd), 5);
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
  lstat("link", &st);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFileBytes("real"), "new");
}

TEST(Replace, AbandonedReplacementLeavesTheFormerFile) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("out", "former");
  static platform::Replacement r;
  ASSERT_EQ(platform::beginReplace(makeString("OUT"), &r), 0);
  ASSERT_EQ(platform::writeBytes(r.fd, "partial", 7), 0);
  EXPECT_EQ(readFileBytes("out"), "former");
  platform::abandonReplace(&r);
  close(r.fd);
  EXPECT_EQ(listDirectory(dir.path), std::vector<std::string>{"out"});
}

TEST(ComposePath, ConcatenatesAndCutsAt79) {
  PString dir = makeString("C:\\HOST");
  EXPECT_EQ(asStringView(composePath(dir, view(makeString("x.ans")))), "C:\\HOSTx.ans");
  PString longDir = makeString(std::string(80, 'd'));
  EXPECT_EQ(composePath(longDir, view(makeString("name"))).length, 79);
  EXPECT_EQ(composePath(PString{}, TextView{nullptr, 0}).length, 0);
}

TEST(Diagnostic, QuotesOnlyWhatCannotBeShownAsItIs) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"out/o.ans", "out/o.ans"},
      {"\xd1\x81\xd0\xb2\xd0\xbe\xd0\xb4", "\xd1\x81\xd0\xb2\xd0\xbe\xd0\xb4"},  // Cyrillic stays
      {"it's", "it's"},
      {"a\x1b]2;x\a\nb", "$'a\\033]2;x\\a\\nb'"},
      {"tab\there", "$'tab\\there'"},
      {"q'\\\x7f", "$'q\\'\\\\\\177'"},
      {"c1\xc2\x85", "$'c1\\302\\205'"},        // U+0085, a C1 control
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},            // U+00A0 is printable
      {"stray\xff", "$'stray\\377'"},
      {"cut\xe2\x82", "$'cut\\342\\202'"},        // a sequence that ends early
      {"overlong\xc0\xaf", "$'overlong\\300\\257'"},
      {"surrogate\xed\xa0\x80", "$'surrogate\\355\\240\\200'"},
  };
  for (const Case& c : cases) {
    char out[256];
    diagnostic::quote(c.text, out, sizeof out);
    EXPECT_EQ(std::string(out), c.shown) << c.text;
  }
}

TEST(FailureLine, Format) {
  char line[40];
  int n = formatFailureLine(5, SourceLocation{0x01AB, 0x0C3}, line);
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "Runtime error 005 at 01AB:00C3.\r\n");
  n = formatFailureLine(161, SourceLocation{0xFFFF, 0}, line);
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "Runtime error 161 at FFFF:0000.\r\n");
}

TEST(CommandLine, WordsAreRunsAboveCode32) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> words;  // parameters 1..5
  } cases[] = {
      {{}, {"", "", "", "", ""}},
      {{"a", "b"}, {"a", "b", "", "", ""}},
      {{"a b\tc"}, {"a", "b", "c", "", ""}},  // one argument, split again
      {{"  x  ", "", "\x01y"}, {"x", "y", "", "", ""}},
      {{"/us", "h", "b", "f", "o", "extra"}, {"/us", "h", "b", "f", "o"}},
      {{"\xE9t\xE9"}, {"\xE9t\xE9", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"bulletin"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine line = splitCommandLine(static_cast<int>(argv.size()), argv.data());
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(asStringView(line.parameter[i]), c.words[static_cast<size_t>(i - 1)]);
  }
  std::string longWord(300, 'w');
  const char* argv[] = {"bulletin", longWord.c_str()};
  EXPECT_EQ(splitCommandLine(2, argv).parameter[1].length, 255);
}

}  // namespace
