// The failure stop's line and the reason line that follows it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "common/quoted_text.h"
#include "common/stop.h"
#include "files/output_file.h"
#include "platform/failure_stop.h"
#include "tests/support/fault_table.h"
#include "tests/support/files.h"

#include <memory>

namespace {

TEST(FailureLine, Format) {
  char line[40];
  int n = formatFailureLine(5, SourceLocation{0x01AB, 0x0C3}, line);
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "Runtime error 005 at 01AB:00C3.\r\n");
  n = formatFailureLine(161, SourceLocation{0xFFFF, 0}, line);
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "Runtime error 161 at FFFF:0000.\r\n");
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
      // Each edge of the four-byte forms: the first past the overlong ones
      // (U+10000) and the last (U+10FFFF) are shown, those outside them not.
      {"first\xf0\x90\x80\x80", "first\xf0\x90\x80\x80"},
      {"high\xf0\x9f\x98\x80", "high\xf0\x9f\x98\x80"},
      {"overlong4\xf0\x8f\xbf\xbf", "$'overlong4\\360\\217\\277\\277'"},
      {"last\xf4\x8f\xbf\xbf", "last\xf4\x8f\xbf\xbf"},
      {"beyond\xf4\x90\x80\x80", "$'beyond\\364\\220\\200\\200'"},
      {"three\xe0\xa0\x80", "three\xe0\xa0\x80"},
      {"overlong3\xe0\x9f\xbf", "$'overlong3\\340\\237\\277'"},
  };
  for (const Case& c : cases) {
    char out[256];
    diagnostic::quote(c.text, out, sizeof out);
    EXPECT_EQ(std::string(out), c.shown) << c.text;
  }
}

// Quoted into a room that just holds it, a text keeps every character; one
// byte less of room cuts the last.
TEST(Diagnostic, AQuotedTextFillsItsRoomExactly) {
  char out[8];
  EXPECT_EQ(diagnostic::quote("abcdefg", out, 8), 7u);
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_EQ(diagnostic::quote("abcdefg", out, 7), 6u);
  EXPECT_STREQ(out, "abcdef");
}

// A failure on no file (no room for the run) names no path.
TEST(Diagnostic, AFailureOnNoFileNamesNoPath) {
  diagnostic::setProgramName("/usr/bin/bulletin");
  diagnostic::note("make room for the run", nullptr, ENOMEM);
  char line[512];
  size_t n = diagnostic::format(line, sizeof line);
  EXPECT_EQ(std::string(line, n), "bulletin: cannot make room for the run: Cannot allocate memory\n");
  diagnostic::note("write", "", EIO);  // "": a standard stream, as before
  n = diagnostic::format(line, sizeof line);
  EXPECT_EQ(std::string(line, n), "bulletin: cannot write standard output: Input/output error\n");
  diagnostic::clear();
}

}  // namespace

namespace {

// The stop's parts run in their written order whoever named them first,
// each once, and a second stop finds nothing left to do.
std::string* stopOrder;
void showConsole(void* user) { *stopOrder += std::string("console:") + static_cast<const char*>(user) + " "; }
void restoreTerminal(void* user, bool inSignal) {
  *stopOrder += std::string("terminal:") + static_cast<const char*>(user) + (inSignal ? ":signal " : " ");
}
void lastPart(bool) { *stopOrder += "last "; }

TEST(Stop, RunsItsPartsInTheirOrderOnce) {
  Stop* saved = &testStop();
  auto stop = std::make_unique<Stop>();
  std::string order;
  stopOrder = &order;
  // Named in the reverse of the order they run in.
  stop->last = lastPart;
  stop->terminal = {restoreTerminal, const_cast<char*>("t")};
  stop->console = {showConsole, const_cast<char*>("c")};
  setStop(stop.get());
  runStop(false);
  runStop(false);
  EXPECT_EQ(order, "console:c terminal:t last ");
  // In a signal the console is not shown (a flush may be cut short), but
  // the terminal is still given back.
  order.clear();
  stop->console = {showConsole, const_cast<char*>("c")};
  stop->terminal = {restoreTerminal, const_cast<char*>("t")};
  runStop(true);
  EXPECT_EQ(order, "terminal:t:signal ");
  // The notes are the run's own: a note made in one run's notes is not
  // another's.
  auto notes = std::make_unique<diagnostic::Notes>();
  diagnostic::Notes* before = diagnostic::useNotes(notes.get());
  diagnostic::note("open", "a.ans", ENOENT);
  char line[256];
  EXPECT_NE(diagnostic::format(line, sizeof line), 0u);
  diagnostic::useNotes(before);
  diagnostic::clear();
  diagnostic::useNotes(notes.get());
  EXPECT_NE(diagnostic::format(line, sizeof line), 0u);
  diagnostic::useNotes(before);
  setStop(saved);
}

// The stop holds what its main joins to it; one output more than it can
// hold is a failure with its reason, never an output the stop forgets.
TEST(Stop, AFifthOutputIsAFailureWithItsReason) {
  files::OutputSet set{};
  std::vector<std::unique_ptr<files::OutputFile>> outputs;
  for (int i = 0; i < files::kMaxOutputs; ++i) {
    outputs.push_back(std::make_unique<files::OutputFile>());
    EXPECT_EQ(files::joinOutput(set, *outputs.back()).number, 0) << i;
  }
  // One joined again takes no second place.
  EXPECT_EQ(files::joinOutput(set, *outputs[0]).number, 0);
  diagnostic::clear();
  auto fifth = std::make_unique<files::OutputFile>();
  EXPECT_EQ(files::joinOutput(set, *fifth).number, 4);
  EXPECT_EQ(diagnostic::notedReason(), "cannot join an output to the stop: the stop already holds as many outputs as it can");
  EXPECT_EQ(set.count, files::kMaxOutputs);
  diagnostic::clear();
}

// A ninth open file goes unnamed: a failure on the first still names the
// first, never the ninth.
TEST(Notes, ANameWithoutRoomTakesNoOtherFilesPlace) {
  for (int fd = 100; fd < 108; ++fd) diagnostic::nameFile(fd, ("/n/file" + std::to_string(fd)).c_str());
  diagnostic::nameFile(108, "/n/ninth");
  diagnostic::noteOnFile("read", 100, EIO);
  EXPECT_EQ(diagnostic::notedReason(), "cannot read /n/file100: Input/output error");
  diagnostic::noteOnFile("read", 107, EIO);
  EXPECT_EQ(diagnostic::notedReason(), "cannot read /n/file107: Input/output error");
  for (int fd = 100; fd < 109; ++fd) diagnostic::forgetFile(fd);
  diagnostic::clear();
}

// A program whose name is not known (an empty argv[0]) still starts its
// lines with a name.
TEST(Notes, AProgramWithoutANameIsBulletin) {
  auto notes = std::make_unique<diagnostic::Notes>();
  diagnostic::Notes* before = diagnostic::useNotes(notes.get());
  diagnostic::setProgramName("");
  EXPECT_STREQ(diagnostic::programName(), "bulletin");
  diagnostic::useNotes(before);
}

// A file that no one named is named by what the system says of its
// descriptor.
TEST(Notes, AnUnnamedFileIsNamedByItsDescriptor) {
  TempDir dir;
  std::string path = dir / "unnamed.ans";
  writeFileBytes(path, "x");
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GT(fd, 2);
  diagnostic::noteOnFile("read", fd, EIO);
  ::close(fd);
  EXPECT_EQ(diagnostic::notedReason(), "cannot read " + path + ": Input/output error");
  diagnostic::clear();
}

}  // namespace

namespace {

// No room for the run: the failure line, then one reason line that ends
// at its line break, and status 162.
TEST(FailureStop, NoRoomForTheRunIsOneLineOfEachAndStatus162) {
  TempDir dir;
  ChildRun r = inChild(dir.path, 0, [] { platform::failWithoutRoom("/usr/bin/bulletin", SourceLocation{0x0001, 0x0022}); });
  EXPECT_EQ(r.status, 162);
  EXPECT_EQ(r.out, "Runtime error 162 at 0001:0022.\r\n");
  EXPECT_EQ(r.err, std::string("bulletin: cannot make room for the run: Cannot allocate memory\n"));
}

}  // namespace
