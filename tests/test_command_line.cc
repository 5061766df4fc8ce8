// bulletin's command tail and the names composed from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/command_line.h"
#include "common/path.h"
#include "tests/support/support.h"

// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {

// No separator is put between the parts, so a directory has to bring its own backslash. The cut
// applies to the joined text: a directory of 80 characters already fills the 79, and nothing of
// the name is left.
TEST(ComposePath, ConcatenatesAndCutsAt79) {
  PString dir = makeString("C:\\HOST");
  EXPECT_EQ(asStringView(composePath(dir, view(makeString("x.ans")))), "C:\\HOSTx.ans");
  PString longDir = makeString(std::string(80, 'd'));
  EXPECT_EQ(composePath(longDir, view(makeString("name"))).length, 79);
  EXPECT_EQ(composePath(PString{}, TextView{nullptr, 0}).length, 0);
}

// Argument borders separate words just as blanks and control characters do, and empty arguments
// leave no gap in the numbering. A sixth word is dropped. Code E9h must compare as above 32, which
// a signed char would not.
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
    // The program's name takes argv[0] and is not a parameter, so the words count from 1 and the
    // expected list from 0.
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
