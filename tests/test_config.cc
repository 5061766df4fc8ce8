/*
 * Runs loadConfig and saveConfig on small files and checks the four values, the bytes on disk and
 * the error numbers. A table pairs raw file contents with the values they must load as; the tests
 * after it cover the file's name, its mode and failures. Neither call takes a path, so a test
 * enters its own TempDir first and works on the top10.cfg there. A returned number of 0 means
 * success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/config.h"
#include "tests/support/support.h"

namespace {

std::string text(const PString& s) { return std::string(asStringView(s)); }

struct ConfigCase {
  const char* what;
  // A std::string can hold a 00 byte. The last row passes its length of 6, because a bare literal
  // would end at the 00.
  std::string file;
  std::string values[4];
};

// Must stay above the table, which copies it: objects at namespace scope in one source file are
// built in the order they are written.
const std::string k80(80, 'a');

// The limit of 80 counts an LF like other characters: in the third row 50 x, one LF and 29 y make
// 80, and the other 21 y are skipped up to the CR LF.
const ConfigCase kConfigCases[] = {
    {"four CR LF lines", "C:\\HOST\\\r\nextra\r\nout\\\r\ntpl\\\r\n", {"C:\\HOST\\", "extra", "out\\", "tpl\\"}},
    {"LF-only line ends run into value 1", "one\ntwo\nthree\n", {"one\ntwo\nthree\n", "", "", ""}},
    {"LF-only file cut at 80 characters", std::string(50, 'x') + "\n" + std::string(50, 'y') + "\r\nz\r\n",
     {std::string(50, 'x') + "\n" + std::string(29, 'y'), "z", "", ""}},
    {"a line of exactly 80 characters", k80 + "\r\nnext\r\n", {k80, "next", "", ""}},
    {"a line of 81 characters loses its last", k80 + "b\r\nnext\r\n", {k80, "next", "", ""}},
    {"a very long line is skipped to its end", k80 + std::string(5000, 'c') + "\r\nnext\r\n", {k80, "next", "", ""}},
    {"1Ah inside line 2 empties the rest", "one\r\ntw\x1Ao\r\nthree\r\nfour\r\n", {"one", "tw", "", ""}},
    {"1Ah after 80 characters is not consumed", k80 + "zz\x1A\r\nnext\r\n", {k80, "", "", ""}},
    {"blanks belong to the value", "  a b  \r\n\t\r\n \r\nx \r\n", {"  a b  ", "\t", " ", "x "}},
    {"fewer than four lines", "only\r\n", {"only", "", "", ""}},
    {"last line without a line end", "a\r\nb", {"a", "b", "", ""}},
    {"an empty file", "", {"", "", "", ""}},
    {"a lone CR ends a line", "a\rb\rc\rd\r", {"a", "b", "c", "d"}},
    {"CR LF then another LF: the LF starts the next value", "a\r\n\nb\r\nc\r\n", {"a", "\nb", "c", ""}},
    {"CR CR gives an empty value", "a\r\r\nb\r\n", {"a", "", "b", ""}},
    {"lines after the fourth are never read", "1\r\n2\r\n3\r\n4\r\n5\r\n", {"1", "2", "3", "4"}},
    {"8-bit characters stored as they are", std::string("\xC9\xCD\x00\xFF\r\n", 6), {std::string("\xC9\xCD\x00\xFF", 4), "", "", ""}},
};

TEST(LoadConfig, ReadsFourValuesLikeTheHost) {
  for (const ConfigCase& c : kConfigCases) {
    TempDir dir;
    writeFileBytes(dir / "top10.cfg", c.file);
    ChangeDirectory in(dir.path);
    files::Config config;
    ASSERT_EQ(files::loadConfig(config, testReader()).number, 0) << c.what;
    EXPECT_EQ(text(config.systemDir), c.values[0]) << c.what;
    EXPECT_EQ(text(config.extraValue), c.values[1]) << c.what;
    EXPECT_EQ(text(config.outputDir), c.values[2]) << c.what;
    EXPECT_EQ(text(config.templateDir), c.values[3]) << c.what;
  }
}

TEST(LoadConfig, FindsTheFileInAnotherLetterCase) {
  TempDir dir;
  writeFileBytes(dir / "TOP10.CFG", "upper\r\n");
  ChangeDirectory in(dir.path);
  files::Config config;
  ASSERT_EQ(files::loadConfig(config, testReader()).number, 0);
  EXPECT_EQ(text(config.systemDir), "upper");
}

TEST(LoadConfig, AMissingFileIsError2) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  files::Config config;
  EXPECT_EQ(files::loadConfig(config, testReader()).number, 2);
}

TEST(SaveConfig, WritesFourLinesAndKeepsTheMode) {
  TempDir dir;
  // Loads as "old\nvalues", 300 x cut to 80, "5" and "6". The saved file is shorter than this one,
  // so old bytes left at its end would show.
  writeFileBytes(dir / "top10.cfg", "old\nvalues\r\n" + std::string(300, 'x') + "\r\n5\r\n6\r\n");
  chmod((dir / "top10.cfg").c_str(), 0640);
  ChangeDirectory in(dir.path);
  files::Config config;
  ASSERT_EQ(files::loadConfig(config, testReader()).number, 0);
  ASSERT_EQ(files::saveConfig(config, testOutput()).number, 0);
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "old\nvalues\r\n" + std::string(80, 'x') + "\r\n5\r\n6\r\n");
  struct stat st;
  stat((dir / "top10.cfg").c_str(), &st);
  // The mask drops the file type, which st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(listDirectory(dir.path), std::vector<std::string>{"top10.cfg"}) << "no temporary file is left";
}

TEST(SaveConfig, EmptyValuesGiveBareLineEnds) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  ASSERT_EQ(files::saveConfig(files::Config{}, testOutput()).number, 0);
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "\r\n\r\n\r\n\r\n");
}

TEST(SaveConfig, AReadOnlyFileIsError5AndStaysAsItWas) {
  TempDir dir;
  writeFileBytes(dir / "top10.cfg", "keep\r\n");
  chmod((dir / "top10.cfg").c_str(), 0444);
  {
    ChangeDirectory in(dir.path);
    // Four empty values would be written as four bare line ends, so a save that got through would
    // show in the bytes compared below.
    EXPECT_EQ(files::saveConfig(files::Config{}, testOutput()).number, 5);
  }
  EXPECT_EQ(readFileBytes(dir / "top10.cfg"), "keep\r\n");
  EXPECT_EQ(listDirectory(dir.path), std::vector<std::string>{"top10.cfg"});
}

}  // namespace
