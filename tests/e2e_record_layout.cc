// The host's record layout as the host writes it: every file built here
// byte by byte at the offsets of the documented layout, written out below
// and never taken from the programs' own field table, with a distinct
// value in every field and marker bytes in the unused places beside them.
// Each field is then checked as the programs show it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <regex>

#include "tests/support/support.h"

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

// Each text field of the host files at its room: its length byte room - 1
// (every character shown) and room (cut to room - 1), as bulletin shows it
// in both modes and as the host tools print and write it. The offsets and
// rooms are written here, not taken from the programs' field table.
struct TextField {
  const char* name;     // as the host description names it
  bool user;            // in Users.dat, else in laston.dat
  size_t offset, room;
  const char* code;     // the bulletin code that shows it, or null
  char placeholder;     // the user list's placeholder byte, or 0
};

const TextField kTextFields[] = {
    {"name", true, 0, 126, "%N1", '\xF1'},
    {"textA", true, 126, 40, nullptr, '\xFC'},
    {"textB", true, 166, 114, nullptr, '\xFB'},
    {"pipeText", true, 280, 124, "%E1", '\xFD'},
    {"callerName", false, 4, 39, "%L1", 0},
    {"callerTextC", false, 43, 31, "%C1", 0},
    {"callerTextB", false, 74, 6, "%B1", 0},
    {"callerTextT", false, 80, 12, "%T1", 0},
};

// room - 1 characters, none of them a pipe, so each is a column.
std::string fill(size_t room) {
  std::string s;
  for (size_t i = 0; i + 1 < room; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

std::string bulletinMove(int visible) {
  int d = visible - 3;
  return d > 0 ? "\x1b[" + std::to_string(d) + "D" : d < 0 ? "\x1b[" + std::to_string(-d) + "C" : "";
}

std::string listMove(int visible) { return visible > 1 ? "\x1b[" + std::to_string(visible - 1) + "D" : ""; }

TEST(RecordLayout, EveryTextFieldAtItsRoomAndOnePast) {
  for (const TextField& f : kTextFields) {
    for (size_t lengthByte : {f.room - 1, f.room}) {
      LayoutHost host;
      const std::string value = fill(f.room);
      const std::string what = std::string(f.name) + " with length byte " + std::to_string(lengthByte);
      // Record 1 ranks first and is the user of recent caller 1, "alpha".
      Bytes users = userRecord({"SYSOP", "", "", "", 'S', 0, 0, 0});
      Bytes user = userRecord({"ALPHA", "", "", "", '*', 5, 5, 5});
      Bytes caller = callerRecord({"alpha", "", "", ""});
      Bytes& record = f.user ? user : caller;
      record.replace(f.offset + 1, value.size(), value);
      record[f.offset] = static_cast<char>(lengthByte);
      // What stands behind the room is never shown (a one-past length byte).
      if (f.offset + f.room < record.size() && f.offset + f.room != 126 && f.offset + f.room != 43 &&
          f.offset + f.room != 74 && f.offset + f.room != 80)
        record[f.offset + f.room] = '!';
      writeFileBytes(host.dir / "data/Users.dat", users + user);
      Bytes callers = caller;
      for (int i = 2; i <= 10; ++i) callers += callerRecord({"c" + std::to_string(i), "", "", ""});
      writeFileBytes(host.dir / "data/laston.dat", callers);
      if (f.code) {
        writeFileBytes(host.dir / "t.ans", f.code);
        RunResult r = host.run({"t.ans", "o.ans"});
        ASSERT_EQ(r.status, 0) << what << r.err;
        EXPECT_EQ(readFileBytes(host.dir / "out/o.ans"), value + bulletinMove(static_cast<int>(value.size())) + "%PA")
            << what;
      }
      if (f.placeholder) {
        writeFileBytes(host.dir / "h.ans", "");
        writeFileBytes(host.dir / "b.ans", std::string(1, f.placeholder) + "|");
        writeFileBytes(host.dir / "f.ans", "");
        RunResult r = host.run({"/us", "h.ans", "b.ans", "f.ans", "o.ans"});
        ASSERT_EQ(r.status, 0) << what << r.err;
        EXPECT_EQ(readFileBytes(host.dir / "out/o.ans"),
                  value + listMove(static_cast<int>(value.size())) + "|\x1b[255D\x1b[1B")
            << what;
      }
      // The dump shows a value that fits; an overlong length byte is shown raw.
      RunResult dump = runProgram(toolProgram("dumphost"), {host.dir.path}, host.dir.path);
      ASSERT_EQ(dump.status, 0) << what << dump.err;
      const std::string field = std::string(" ") + f.name + "=";
      if (lengthByte == f.room - 1) {
        EXPECT_NE(dump.out.find(field + "\"" + value + "\""), std::string::npos) << what;
      } else {
        EXPECT_NE(dump.out.find(field + "\"\""), std::string::npos) << what;
        EXPECT_NE(dump.out.find(" byte@" + std::to_string(f.offset) + "=" + std::to_string(f.room)), std::string::npos)
            << what;
      }
    }
    // mkhost writes room - 1 characters with their length byte, and refuses one more.
    TempDir made;
    const std::string kind = f.user ? "user" : "caller";
    const std::string value = fill(f.room);
    writeFileBytes(made / "host.txt", kind + " " + f.name + "=\"" + value + "\"\n");
    RunResult r = runProgram(toolProgram("mkhost"), {"--partial", made / "host.txt", made / "host"}, made.path);
    ASSERT_EQ(r.status, 0) << f.name << r.err;
    Bytes written = readFileBytes(made / (f.user ? "host/data/Users.dat" : "host/data/laston.dat"));
    ASSERT_GE(written.size(), f.offset + f.room) << f.name;
    EXPECT_EQ(static_cast<unsigned char>(written[f.offset]), f.room - 1) << f.name;
    EXPECT_EQ(written.substr(f.offset + 1, f.room - 1), value) << f.name;
    writeFileBytes(made / "host.txt", kind + " " + f.name + "=\"" + value + "z\"\n");
    r = runProgram(toolProgram("mkhost"), {"--partial", made / "host.txt", made / "over"}, made.path);
    EXPECT_EQ(r.status, 1) << f.name;
    EXPECT_NE(r.err.find(std::string(f.name) + " holds at most " + std::to_string(f.room - 1) + " characters"),
              std::string::npos)
        << f.name << r.err;
  }
}

// Every line end that top10.cfg can hold, as the dump shows the values
// (the dump keeps what follows a 1Ah, so that the file can be rebuilt).
TEST(RecordLayout, TheDumpOfEveryLineEndOfTopTenConfig) {
  struct Case {
    const char* what;
    std::string file;
    std::string shown;
  } cases[] = {
      {"CR LF", "a\r\nb\r\nc\r\nd\r\n", "systemDir=\"a\" extraValue=\"b\" outputDir=\"c\" templateDir=\"d\""},
      {"LF alone", "a\nb\n", "systemDir=\"a\\x0Ab\\x0A\" extraValue=\"\" outputDir=\"\" templateDir=\"\""},
      {"CR alone", "a\rb\rc\rd\r", "systemDir=\"a\" extraValue=\"b\" outputDir=\"c\" templateDir=\"d\""},
      {"CR LF then LF", "a\r\n\nb\r\n", "systemDir=\"a\" extraValue=\"\\x0Ab\" outputDir=\"\" templateDir=\"\""},
      {"a last line without an end", "a\r\nb", "systemDir=\"a\" extraValue=\"b\" outputDir=\"\" templateDir=\"\""},
      {"a 1Ah", "a\r\nb\x1A" "c\r\n", "systemDir=\"a\" extraValue=\"b\\x1Ac\" outputDir=\"\" templateDir=\"\""},
  };
  for (const Case& c : cases) {
    LayoutHost host;
    writeFileBytes(host.dir / "top10.cfg", c.file);
    RunResult dump = runProgram(toolProgram("dumphost"), {host.dir.path}, host.dir.path);
    EXPECT_EQ(dump.status, 0) << c.what << dump.err;
    EXPECT_NE(dump.out.find("config " + c.shown + "\n"), std::string::npos) << c.what << dump.out.substr(0, dump.out.find('\n'));
  }
}

}  // namespace
