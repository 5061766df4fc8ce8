// The host's record layout as the host writes it: every file built here
// byte by byte at the offsets of the documented layout, written out below
// and never taken from the programs' own field table, with a distinct
// value in every field and marker bytes in the unused places beside them.
// Each field is then checked as the programs show it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <regex>

#include "tests/helpers.h"

namespace {

using Bytes = std::string;

void putString(Bytes& record, size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

void putLittleEndian(Bytes& record, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) record[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A record of size bytes whose unused bytes hold marker.
Bytes blank(size_t size, char marker) { return Bytes(size, marker); }

struct User {
  std::string name, textA, textB, pipeText;
  char markChar;
  int32_t keyU, keyD;
  uint16_t keyP;
};

Bytes userRecord(const User& u) {
  Bytes r = blank(1567, '~');
  putString(r, 0, u.name);       // name, room 126
  putString(r, 126, u.textA);    // textA, room 40
  putString(r, 166, u.textB);    // textB, room 114
  putString(r, 280, u.pipeText); // pipeText, room 124
  r[404] = u.markChar;           // markChar; 405 to 408 unused
  putLittleEndian(r, 409, static_cast<uint32_t>(u.keyU), 4);
  putLittleEndian(r, 413, static_cast<uint32_t>(u.keyD), 4);
  putLittleEndian(r, 429, u.keyP, 2);
  return r;
}

struct Caller {
  std::string name, textC, textB, textT;
};

Bytes callerRecord(const Caller& c) {
  Bytes r = blank(92, '^');      // bytes 0 to 3 unused
  putString(r, 4, c.name);       // callerName, room 39
  putString(r, 43, c.textC);     // callerTextC, room 31
  putString(r, 74, c.textB);     // callerTextB, room 6
  putString(r, 80, c.textT);     // callerTextT, room 12
  return r;
}

// counterA, C, N, P, E, F, U, D at 19, 21, 23, 25, 27, 29, 33, 35; 31 and 32 unused.
Bytes historyRecord(const uint16_t (&counters)[8]) {
  static const size_t offsets[8] = {19, 21, 23, 25, 27, 29, 33, 35};
  Bytes r = blank(45, '\x77');
  for (int i = 0; i < 8; ++i) putLittleEndian(r, offsets[i], counters[i], 2);
  return r;
}

struct LayoutHost {
  TempDir dir;
  LayoutHost() {
    mkdir((dir / "data").c_str(), 0755);
    mkdir((dir / "out").c_str(), 0755);
    writeFileBytes(dir / "top10.cfg", "\r\nx\r\nout\\\r\n\r\n");
    // Record 0 is never ranked or listed, yet code E can find it.
    Bytes users = userRecord({"SYSOP", "sa", "sb", "sp", 'S', 999999, 999999, 60000});
    users += userRecord({"ALPHA", "alpha-a", "alpha-b", "alpha-pipe", '*', 0x01020304, 5, 7});
    users += userRecord({"BETA", "beta-a", "beta-b", "beta-pipe", '#', 300, 0x00404040, 0xFEDC});
    writeFileBytes(dir / "data/Users.dat", users);
    Bytes callers = callerRecord({"beta", "city-one", "10:00", "type-one"});
    callers += callerRecord({"sysop", "city-two", "11:11", "type-two"});
    for (int i = 3; i <= 10; ++i) callers += callerRecord({"c" + std::to_string(i), "", "", ""});
    writeFileBytes(dir / "data/laston.dat", callers);
    writeFileBytes(dir / "data/history.dat", historyRecord({1, 2, 3, 4, 5, 6, 7, 8}) +
                                                 historyRecord({100, 200, 300, 400, 500, 600, 700, 800}));
  }
  RunResult run(const std::vector<std::string>& args) const { return runProgram(bulletinProgram(), args, dir.path); }
};

// The output without its cursor corrections, which other tests check.
std::string withoutCorrections(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("\x1b\\[[0-9]+[CD]"), "");
}

TEST(RecordLayout, EveryFieldAsTheBulletinShowsIt) {
  LayoutHost host;
  struct Case {
    const char* codes;
    const char* shown;
  } cases[] = {
      {"%N1 %U1 %N2 %U2", "ALPHA 16909060 BETA 300"},  // keyU ranks ALPHA first
      {"%H1 %D1 %H2 %D2", "BETA 4210752 ALPHA 5"},    // keyD ranks BETA first
      {"%A1 %P1 %A2 %P2", "BETA 65244 ALPHA 7"},       // keyP, unsigned
      {"%L1 %C1 %B1 %T1", "beta city-one 10:00 type-one"},
      {"%L2 %C2 %B2 %T2", "sysop city-two 11:11 type-two"},
      {"%E1 %E2", "beta-pipe sp"},
      {"%TA %TC %TN %TP %TE %TF %TU %TD", "100 200 300 400 500 600 700 800"},
      {"%CA %CC %CN %CP %CE %CF %CU %CD", "101 202 303 404 505 606 707 808"},
  };
  for (const Case& c : cases) {
    writeFileBytes(host.dir / "t.ans", c.codes);
    RunResult r = host.run({"t.ans", "o.ans"});
    ASSERT_EQ(r.status, 0) << c.codes << r.out << r.err;
    EXPECT_EQ(withoutCorrections(readFileBytes(host.dir / "out/o.ans")), std::string(c.shown) + "%PA") << c.codes;
  }
}

TEST(RecordLayout, EveryFieldAsTheUserListShowsIt) {
  LayoutHost host;
  writeFileBytes(host.dir / "h.ans", "H|");
  writeFileBytes(host.dir / "b.ans", "\xF1,\xFC,\xFB,\xFD,\xFA|");
  writeFileBytes(host.dir / "f.ans", "F");
  RunResult r = host.run({"/us", "h.ans", "b.ans", "f.ans", "o.ans"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string shown = withoutCorrections(readFileBytes(host.dir / "out/o.ans"));
  EXPECT_NE(shown.find("ALPHA,alpha-a,alpha-b,alpha-pipe,*|"), std::string::npos) << shown;
  EXPECT_NE(shown.find("BETA,beta-a,beta-b,beta-pipe,#|"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("SYSOP"), std::string::npos) << shown;
  EXPECT_LT(shown.find("ALPHA"), shown.find("BETA")) << "file order";
}

}  // namespace
