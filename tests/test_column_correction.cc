/*
 * Checks the visible length of a text and the ANSI cursor move derived from such a length. The two
 * tables meet at the extreme: -507, the lowest length in the first, is an input of the second, so
 * a negative length has to be handled there too.
 */
#include <gtest/gtest.h>

#include "bulletin/column_correction.h"
#include "tests/support/support.h"

// The host's files are read and written through these.
using namespace files;

// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {

OutputFile out;

std::string correction(int visible, CorrectionVariant variant) {
  createMemoryOutput(out);
  writeColumnCorrection(out, visible, variant);
  EXPECT_FALSE(hasFailed(out));
  return std::string(reinterpret_cast<const char*>(out.buffer), out.filled);
}

int visible(const std::string& value, bool pipeCoded) {
  PString s = makeString(value);
  return visibleLength(view(s), pipeCoded);
}

// With pipe coding on, a | takes three off the length if a character follows it, even another |.
// So "||" gives 2 - 3 = -1, while the last of 255 pipes has nothing after it and counts as plain
// text.
TEST(VisibleLength, PlainAndPipeCoded) {
  struct Case {
    std::string value;
    bool pipe;
    int expected;
  } cases[] = {
      {"", false, 0},           {"abc", false, 3},       {"|07abc", false, 6},  {"|07abc", true, 3},
      {"|07", true, 0},         {"ab|", true, 3},        {"|", true, 1},        {"||", true, -1},
      {"|||", true, -3},        {"|07X", true, 1},       {"|07Hi", true, 2},    {"a", true, 1},
      {std::string(255, '|'), true, 255 - 3 * 254},
  };
  for (const Case& c : cases) EXPECT_EQ(visible(c.value, c.pipe), c.expected) << c.value << " " << c.pipe;
}

// The bulletin variant corrects towards 3 in both directions: 5 gives two columns left, 1 gives
// two right. The user list variant corrects towards 1 and only to the left, so 1 and anything
// below write nothing.
TEST(WriteColumnCorrection, BothVariants) {
  struct Case {
    int visible;
    const char* bulletin;
    const char* userList;
  } cases[] = {
      {5, "\x1b[2D", "\x1b[4D"}, {1, "\x1b[2C", ""},       {3, "", "\x1b[2D"},       {0, "\x1b[3C", ""},
      {-1, "\x1b[4C", ""},       {-3, "\x1b[6C", ""},     {2, "\x1b[1C", "\x1b[1D"}, {255, "\x1b[252D", "\x1b[254D"},
      {4, "\x1b[1D", "\x1b[3D"}, {-507, "\x1b[510C", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(correction(c.visible, CorrectionVariant::kBulletin), c.bulletin) << c.visible;
    EXPECT_EQ(correction(c.visible, CorrectionVariant::kUserList), c.userList) << c.visible;
  }
}

}  // namespace
