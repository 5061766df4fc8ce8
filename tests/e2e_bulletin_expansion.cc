// Bulletin mode on a small host: templates in, output bytes compared with
// bytes written out by hand.
#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

// One template and the bytes it must give. A code takes three columns on the screen, so a value is
// followed by the cursor move that ends three columns past its start: JANE is four wide and goes
// back one (1D), 0 goes on two (2C), BOB needs no move.
struct ExpansionCase {
  const char* what;
  std::string templateBytes;
  std::string expected;  // before the closing "%PA"
};

const std::string kCR = "\r\n";

// Some literals are split in two, as in "\x1A" "CD", because a hex escape takes all the hex digits
// that follow and would swallow the C and the D. An unmatched code is expected with its letters in
// upper case: %xy gives %XY.
const ExpansionCase kCases[] = {
    {"the worked example", "%N1 %U1\r\n", "JANE" + ESC + "1D 512\r\n"},
    {"no code: copied byte for byte", "\x1b[1;31mHi\x1b[0m\r\n\x01\xFF", "\x1b[1;31mHi\x1b[0m\r\n\x01\xFF"},
    {"empty template", "", ""},
    {"1Ah first", "\x1A%N1", ""},
    {"1Ah ends the template", "AB\x1A" "CD", "AB"},
    {"lower-case codes", "%tp|%u1|%n1", "65535" + ESC + "2D|512|JANE" + ESC + "1D"},
    {"rank 0 is slot 10, empty", "%U0%N0", "0" + ESC + "2C" + ESC + "3C"},
    {"listD: signed, negative never ranks", "%D1%H1%D2%H2", "7" + ESC + "2C" + "JANE" + ESC + "1D" + "0" + ESC + "2C" + ESC + "3C"},
    {"listP: unsigned 16-bit", "%P1%A1%P2%A2", "65535" + ESC + "2D" + "JANE" + ESC + "1D" + "1" + ESC + "2C" + "BOB"},
    {"listU order", "%N2%U2", "BOB100"},
    {"caller fields", "%L1%C1%B1%T1", "jane" + ESC + "1D" + "Town" + ESC + "1D" + "12:00" + ESC + "2D" + "Fast" + ESC + "1D"},
    {"caller slot 10 from rank 0", "%C0%L0", "TenX10"},
    {"%C1 is a caller, %CD a total", "%C1%CD", "Town" + ESC + "1D" + "120000" + ESC + "3D"},
    {"%TA is a counter, %T5 a caller", "%TA%T5", "7" + ESC + "2C" + "T5" + ESC + "1C"},
    {"every history code", "%TP%TE%TN%TC%TF%TA%TU%TD",
     "65535" + ESC + "2D33" + ESC + "1C5" + ESC + "2C4" + ESC + "2C6" + ESC + "2C7" + ESC + "2C8" + ESC + "2C40000" + ESC + "2D"},
    {"every total code", "%CP%CE%CN%CC%CF%CA%CU%CD",
     "65538" + ESC + "2D66" + ESC + "1C5" + ESC + "2C4" + ESC + "2C6" + ESC + "2C15" + ESC + "1C8" + ESC + "2C120000" + ESC + "3D"},
    {"code E finds the upper-cased caller", "%E1", "|07Hi" + ESC + "1C"},
    {"code E matches record 0", "%E2", "|07Op" + ESC + "1C"},
    {"code E without a matching user", "%E3", ESC + "3C"},
    {"code E twice and for a caller stored upper-case", "%E4%E1%e5", "|07Hi" + ESC + "1C|07Hi" + ESC + "1C" + "plain" + ESC + "2D"},
    {"unmatched codes upper-cased", "%xy|% a|%Z9", "%XY|% A|%Z9"},
    {"doubled percent", "%%A", "%%A"},
    {"percent before CR LF", "%\r\nx", "%\r\nx"},
    {"the byte after an unmatched code is text", "%qq%N1", "%QQJANE" + ESC + "1D"},
    {"rank out of range is unmatched", "%U:%E;%C:%T/%N", "%U:%E;%C:%T/%N"},
    {"T or C with another letter", "%TX%CZ", "%TX%CZ"},
    {"a 1Ah after the percent is a code character", "%\x1A\x1A" "after", "%\x1A\x1A" "after"},
    {"a 1Ah as rank", "%U\x1Ax", "%U\x1Ax"},
    {"percent as the last byte", "ab%", "ab%"},
    {"code letter as the last byte", "ab%U", "ab%U"},
    {"code in the last bytes", "ab%U1", "ab512"},
    {"bytes above 127 in a code are not upper-cased", "%\xE9\xE9", "%\xE9\xE9"},
};

TEST(Expansion, TemplatesAgainstHandWrittenBytes) {
  BulletinHost host(standardHost());
  // One host serves all the cases, since expanding a template leaves its records as they are. The
  // closing %PA is added here rather than in the table.
  for (const ExpansionCase& c : kCases) EXPECT_EQ(host.expand(c.templateBytes), c.expected + "%PA") << c.what;
}

// The smallest outputs are whole: an empty template gives the bulletin's
// closing code alone, and bulletin-render's text of one blank cell is its
// one empty row, a write of one byte.
TEST(Expansion, TheSmallestOutputsAreWhole) {
  BulletinHost host(standardHost());
  for (const std::string& bytes : {std::string("x"), std::string()}) {
    host.templateFile("t.ans", bytes);
    RunResult r = host.run({"t.ans", "o.ans"});
    EXPECT_EQ(r.status, 0) << bytes.size() << " bytes: " << r.out << r.err;
    EXPECT_EQ(host.output("o.ans"), bytes + "%PA");
  }
  writeFileBytes(host.dir / "blank.ans", " ");
  RunResult text = runProgram(renderProgram(), {"--text", "blank.ans"}, host.dir.path);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "\n");
}

TEST(Expansion, TotalsBeyond31BitsStayPositive) {
  std::string history;
  // 32768 records of 65535 add up to 2147450880, still below 2^31; one more gives 2147516415,
  // which a signed 32-bit total would show as negative. Its ten digits go back seven columns.
  for (int i = 0; i < 32769; ++i) history += historyLine("counterP=65535");
  BulletinHost host(userLine("SYSOP") + tenCallers() + history);
  EXPECT_EQ(host.expand("%CP"), "2147516415" + ESC + "7D%PA");
}

TEST(Expansion, OverlongLengthBytesAreCutToTheirRoom) {
  // name's length byte says 200, its room allows 125 characters.
  BulletinHost host(userLine("SYSOP") + "user keyU=5 byte@0=200 byte@1=65\n" + callerLine("A", "byte@4=250") +
                    tenCallers() + historyLine(""));
  // The length of 200 is cut to 125: the A of byte 1 and 124 zero bytes, then 122 columns back to
  // stand three past the start.
  std::string name = "A" + std::string(124, '\0');
  EXPECT_EQ(host.expand("%N1"), name + ESC + "122D%PA");
  // The caller's length byte says 250 and its room is 38 characters, hence 38 - 3 = 35 columns
  // back.
  std::string callerNameBytes(38, '\0');
  callerNameBytes[0] = 'A';
  EXPECT_EQ(host.expand("%L1"), callerNameBytes + ESC + "35D%PA");
}

TEST(Expansion, OneUserInAllThreeListsAndTiesInFileOrder) {
  // SYSOP, record 0, has the highest keys and still ranks nowhere. C's keys of 0 do not rank
  // either, so %N3 is an empty field (3C). B leads the list where its second key, 6, beats A's 5;
  // in the other two the tie at 5 leaves A first.
  BulletinHost host(userLine("SYSOP", 1000, 1000, 1000) + userLine("A", 5, 5, 5) + userLine("B", 5, 6, 5) +
                    userLine("C", 0, 0, 0) + tenCallers() + historyLine(""));
  EXPECT_EQ(host.expand("%N1%N2%N3%H1%H2%A1%A2"),
            "A" + ESC + "2CB" + ESC + "2C" + ESC + "3CB" + ESC + "2CA" + ESC + "2CA" + ESC + "2CB" + ESC + "2C%PA");
}

// The ranking pass lets a user in when its key is above the tenth slot's:
// ten users with keys 100, 90, ..., 10 fill all ten places, and an eleventh
// between the ninth and the tenth takes the tenth place; one at or below
// the tenth changes nothing.
TEST(Expansion, TheTenthPlaceOfEachRanking) {
  struct Case {
    const char* what;
    int eleventh;  // 0: ten users only
    std::string tenth;
  } cases[] = {
      {"ten users", 0, "J" + ESC + "2C10" + ESC + "1C"},
      {"an eleventh between the ninth and the tenth", 15, "K" + ESC + "2C15" + ESC + "1C"},
      {"an eleventh equal to the tenth", 10, "J" + ESC + "2C10" + ESC + "1C"},
      {"an eleventh below the tenth", 5, "J" + ESC + "2C10" + ESC + "1C"},
  };
  for (const Case& c : cases) {
    std::string users = userLine("SYSOP");
    for (int i = 0; i < 10; ++i) {
      // A gets 100, B 90 and so on down to J with 10, so J holds the tenth place until K comes.
      int key = 100 - 10 * i;
      users += userLine(std::string(1, static_cast<char>('A' + i)), key, key, key);
    }
    if (c.eleventh) users += userLine("K", c.eleventh, c.eleventh, c.eleventh);
    BulletinHost host(users + tenCallers() + historyLine(""));
    // Rank 0 asks for the tenth place. The three lists get the same keys and must agree; with K at
    // 15 each part is K, 2C, 15, 1C.
    EXPECT_EQ(host.expand("%N0%U0|%H0%D0|%A0%P0"), c.tenth + "|" + c.tenth + "|" + c.tenth + "%PA") << c.what;
  }
}

TEST(Expansion, TemplateFromStandardInputToStandardOutput) {
  // With no folders configured and no names given, the template comes from standard input and the
  // output goes to standard output.
  BulletinHost host(standardHost(), "config systemDir=\"\"\n");
  RunResult r = host.run({}, "%N1|");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "JANE" + ESC + "1D|%PA");
}

TEST(Expansion, LargeTemplateCrossesReadBlocks) {
  BulletinHost host(standardHost());
  std::string big, expected;
  // A row is 8 bytes before and after, since 512 fills the code's three columns and needs no
  // cursor move: 320000 bytes go in.
  for (int i = 0; i < 40000; ++i) {
    big += "row %U1 ";
    expected += "row 512 ";
  }
  EXPECT_EQ(host.expand(big), expected + "%PA");
}

}  // namespace
