/*
 * Tests the text description of a host and the two tools that turn it into files and back. The
 * first tests call parseHost and describeRecord directly and look at single bytes of the user,
 * caller and history records. The later ones run mkhost and dumphost as programs in a temporary
 * folder, and judge them by exit status, standard error and the bytes they leave on disk. Two
 * ideas recur: text to records to text must lose no byte, and mkhost must refuse a host that is
 * incomplete or a folder that already holds one. Cases share no folder for their results, because
 * mkhost refuses to write over an earlier host unless told to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/support.h"
#include "tools/host_text.h"

using namespace tools;

namespace {

TEST(HostText, DescriptionsRoundTrip) {
  // Covers the notations in one go: escaped quote and backslash, \xHH, a pipe code kept as plain
  // text, a negative number, the highest 16-bit value, and byte@N=V, which sets one raw byte at
  // offset N of the record.
  const std::string description =
      "user name=\"JO\\\"HN\\\\\" textA=\"a\" textB=\"\\x01\\xFF\" pipeText=\"|07Hi\" markChar=42 keyU=-1 keyD=7 "
      "keyP=65535 byte@405=6 byte@431=5 byte@1000=9\n"
      "user name=\"\" byte@0=200 byte@5=1\n"
      "caller callerName=\"Jane\" callerTextC=\"Town\" callerTextB=\"12:00\" callerTextT=\"fast\" byte@0=3\n"
      "history counterA=1 counterC=2 counterN=3 counterP=4 counterE=5 counterF=6 counterU=7 counterD=65535 byte@31=4\n";
  HostDescription host;
  std::string error;
  ASSERT_TRUE(parseHost(description, host, error)) << error;
  ASSERT_EQ(host.users.size(), 2u);
  // Offsets stated on their own, as the host's layout gives them.
  EXPECT_EQ(host.users[0][409], 0xFF);
  // Four bytes hold keyU, at 409 to 412. The checks look at the first and the last of them, and
  // with -1 each is FF, so they prove the field's place and width but not its byte order.
  EXPECT_EQ(host.users[0][412], 0xFF) << "keyU -1 is FFFFFFFFh";
  EXPECT_EQ(host.users[0][1000], 9);
  EXPECT_EQ(host.users[0][431], 5) << "the byte just past keyP is no part of it";
  // Offset 0 is the name's length byte, so byte@0=200 replaces what name had put there. The record
  // now claims 200 characters it was not given, and the text form has to carry such a record too.
  EXPECT_EQ(host.users[1][0], 200);
  std::string again;
  // The comparison is made on the records read back, not on the text: describeRecord may spell the
  // same bytes differently from the description above, for example FF where -1 stood.
  for (const auto& u : host.users) again += describeRecord(kUserKind, u.data()) + "\n";
  for (const auto& c : host.callers) again += describeRecord(kCallerKind, c.data()) + "\n";
  for (const auto& h : host.history) again += describeRecord(kHistoryKind, h.data()) + "\n";
  HostDescription reread;
  ASSERT_TRUE(parseHost(again, reread, error)) << error << "\n" << again;
  EXPECT_EQ(reread.users, host.users);
  EXPECT_EQ(reread.callers, host.callers);
  EXPECT_EQ(reread.history, host.history);
}

TEST(HostText, ErrorsNameTheLine) {
  HostDescription host;
  std::string error;
  // A string past its field's room is written on into the record (a dump
  // of a host's odd record is read back as it was), up to 255 bytes, the
  // most its length byte can say.
  ASSERT_TRUE(parseHost("user name=\"" + std::string(255, 'n') + "\"\n", host, error)) << error;
  // Byte 0 is the length byte: 255 is the largest value it can hold, so the string of 256 below
  // has to be refused.
  EXPECT_EQ(host.users.at(0)[0], 255);
  EXPECT_FALSE(parseHost("user name=\"" + std::string(256, 'n') + "\"\n", host, error));
  EXPECT_EQ(error, "line 1: string too long for name");
  // The first line is good and the mistake is on the second, which shows that lines are counted
  // from 1 and that the error belongs to the line it names.
  EXPECT_FALSE(parseHost("user name=\"a\"\nuser nmae=\"b\"\n", host, error));
  EXPECT_EQ(error, "line 2: unknown field 'nmae' for user");
  EXPECT_FALSE(parseHost("caller callerName=\"open\n", host, error));
  EXPECT_EQ(error, "line 1: unterminated string");
  struct {
    const char* text;
    const char* error;
  } outOfRange[] = {
      {"user\nuser keyU=99999999999\n", "line 2: number out of range for keyU: 99999999999"},
      {"user keyP=65536\n", "line 1: number out of range for keyP: 65536"},
      {"history counterA=-1\n", "line 1: number out of range for counterA: -1"},
      {"user markChar=256\n", "line 1: number out of range for markChar: 256"},
      {"user keyD=99999999999999999999\n", "line 1: bad number for keyD"},
      {"user byte@500=300\n", "line 1: bad byte@500"},
      // The byte past each record's last: 1567, 92 and 45 bytes.
      {"user byte@1567=1\n", "line 1: bad byte@1567"},
      {"caller byte@92=1\n", "line 1: bad byte@92"},
      {"history byte@45=1\n", "line 1: bad byte@45"},
      {"user byte@-1=1\n", "line 1: bad byte@-1"},
      {"user\nuser name=\"\\xZZ\"\n", "line 2: \\x needs two hex digits"},
      {"user name=\"\\x4\"\n", "line 1: \\x needs two hex digits"},
  };
  for (const auto& c : outOfRange) {
    EXPECT_FALSE(parseHost(c.text, host, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  // The limits themselves are accepted: the lowest signed 32-bit value for keyU, the highest
  // unsigned one, written in hex, for keyD, and the highest 16-bit one for keyP.
  EXPECT_TRUE(parseHost("user keyU=-2147483648 keyD=0xFFFFFFFF keyP=65535\n", host, error)) << error;
  // Each record's last byte is its own.
  EXPECT_TRUE(parseHost("user byte@1566=1\ncaller byte@91=2\nhistory byte@44=3\n", host, error)) << error;
  // The same host has been through every parse above, so back() is used to get the record just
  // read, whatever stands before it.
  EXPECT_EQ(host.users.back()[1566], 1);
  EXPECT_EQ(host.callers.back()[91], 2);
  EXPECT_EQ(host.history.back()[44], 3);
}

// A description saved with CR LF line ends is the same description, and
// "-" reads one from standard input.
TEST(HostText, LineEndsAndStandardInput) {
  // Ten callers and a history line make the host whole, so that mkhost below takes it without
  // --partial.
  const std::string lf = userLine("SYSOP") + tenCallers() + historyLine("counterA=7");
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  HostDescription a, b;
  std::string error;
  ASSERT_TRUE(parseHost(lf, a, error)) << error;
  ASSERT_TRUE(parseHost(crlf, b, error)) << error;
  EXPECT_EQ(a.users, b.users);
  EXPECT_EQ(a.callers, b.callers);
  EXPECT_EQ(a.history, b.history);
  TempDir dir;
  writeFileBytes(dir / "host.txt", crlf);
  ASSERT_EQ(runProgram(TOOLS_DIR "/mkhost", {"host.txt", "from-file"}, dir.path).status, 0);
  // The file has CR LF ends and standard input gets the LF text, so equal output files prove both
  // things at once: the line ends do not matter, and "-" reads the whole description.
  RunResult piped = runProgram(TOOLS_DIR "/mkhost", {"-", "from-input"}, dir.path, lf);
  ASSERT_EQ(piped.status, 0) << piped.err;
  for (const char* f : {"data/Users.dat", "data/laston.dat", "data/history.dat"})
    EXPECT_EQ(readFileBytes(dir / ("from-input/" + std::string(f))), readFileBytes(dir / ("from-file/" + std::string(f))))
        << f;
}

TEST(HostText, DumpOfAMissingHostFails) {
  TempDir dir;
  RunResult r = runProgram(TOOLS_DIR "/dumphost", {"nothing-here"}, dir.path);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("nothing-here"), std::string::npos) << r.err;
  // This time the folder exists, so the reason has to name the file that could not be read in it
  // rather than the folder.
  mkdir((dir / "empty").c_str(), 0755);
  r = runProgram(TOOLS_DIR "/dumphost", {"empty"}, dir.path);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Users.dat"), std::string::npos) << r.err;
}

TEST(HostText, ToolsWriteAndDumpAHost) {
  TempDir dir;
  writeFileBytes(dir / "host.txt",
                 "config systemDir=\"C:\\\\H\\\\\" extraValue=\"\" outputDir=\"o\\\\\" templateDir=\"\"\n"
                 "user name=\"SYSOP\" keyU=3\ncaller callerName=\"X\"\nhistory counterP=9\n");
  // One caller is fewer than the ten that mkhost asks for, hence --partial.
  RunResult made = runProgram(TOOLS_DIR "/mkhost", {"--partial", "host.txt", "h"}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  // top10.cfg is the four config values in order, each ended by CR LF, with an empty value as an
  // empty line. The doubled backslashes of the description are single ones in the file.
  EXPECT_EQ(readFileBytes(dir / "h/top10.cfg"), "C:\\H\\\r\n\r\no\\\r\n\r\n");
  EXPECT_EQ(readFileBytes(dir / "h/data/Users.dat").size(), 1567u);
  RunResult dumped = runProgram(TOOLS_DIR "/dumphost", {"h"}, dir.path);
  ASSERT_EQ(dumped.status, 0);
  // The dump prints every named field, also those the description left out, as 0 or an empty
  // string. No byte@ item follows, since nothing was set outside the fields.
  EXPECT_EQ(dumped.out,
            "config systemDir=\"C:\\\\H\\\\\" extraValue=\"\" outputDir=\"o\\\\\" templateDir=\"\"\n"
            "user name=\"SYSOP\" textA=\"\" textB=\"\" pipeText=\"\" markChar=0 keyU=3 keyD=0 keyP=0\n"
            "caller callerName=\"X\" callerTextC=\"\" callerTextB=\"\" callerTextT=\"\"\n"
            "history counterA=0 counterC=0 counterN=0 counterP=9 counterE=0 counterF=0 counterU=0 counterD=0\n");
}

// A dump larger than its block of 64 KiB goes out whole and once: every
// user line, and back through mkhost the same records.
TEST(HostText, ALargeDumpGoesOutOnce) {
  TempDir dir;
  std::string host = "history counterP=1\n";
  // Each line carries 200 characters of text besides its field names, so 1000 lines pass 200000
  // bytes, well over the 131072 asserted below. keyU differs in every record, so blocks that
  // changed places would show in the final comparison.
  for (int i = 0; i < 1000; ++i)
    host += "user name=\"" + std::string(100, static_cast<char>('A' + i % 26)) + "\" textB=\"" +
            std::string(100, 'b') + "\" keyU=" + std::to_string(i) + "\n";
  writeFileBytes(dir / "host.txt", host);
  ASSERT_EQ(runProgram(TOOLS_DIR "/mkhost", {"--partial", "host.txt", "h"}, dir.path).status, 0);
  RunResult dumped = runProgram(TOOLS_DIR "/dumphost", {"h"}, dir.path);
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  ASSERT_GT(dumped.out.size(), 2u * 64 * 1024);
  // The values are runs of a single letter and cannot contain the searched words, so the count is
  // exactly the number of user lines: a lost block gives fewer than 1000, a repeated one more.
  size_t users = 0;
  for (size_t at = dumped.out.find("user name="); at != std::string::npos; at = dumped.out.find("user name=", at + 1))
    ++users;
  EXPECT_EQ(users, 1000u);
  writeFileBytes(dir / "again.txt", dumped.out);
  ASSERT_EQ(runProgram(TOOLS_DIR "/mkhost", {"--partial", "again.txt", "h2"}, dir.path).status, 0);
  EXPECT_EQ(readFileBytes(dir / "h2/data/Users.dat"), readFileBytes(dir / "h/data/Users.dat"));
}

// DIR may be spelled with "." and ".." on the way: the folders after them
// are still made.
TEST(HostText, MkhostMakesTheFoldersAfterADotOnTheWay) {
  TempDir dir;
  writeFileBytes(dir / "host.txt", "user name=\"A\"\ncaller\nhistory\n");
  mkdir((dir / "in").c_str(), 0755);
  // These are four different folders (fresh, other, in/deeper and in itself), so none is refused
  // for a host made by an earlier turn. The last one ends in the dot, and its data folder must
  // still be made.
  for (const char* target : {"./fresh", "in/../other", "in/./deeper", "in/."}) {
    RunResult made = runProgram(TOOLS_DIR "/mkhost", {"--partial", "host.txt", target}, dir.path);
    EXPECT_EQ(made.status, 0) << target << made.err;
    EXPECT_TRUE(fileExists(dir / (std::string(target) + "/data/Users.dat"))) << target;
  }
}

// Each escape of the description is its own byte in the record, and the
// dump writes every byte that is not printable ASCII as \xHH, so that
// the two sides cannot share one fault unseen.
TEST(HostText, EscapesAreTheirBytesAndTheDumpHidesEveryControlByte) {
  TempDir dir;
  // \x takes exactly two hex digits, so \x7FC is the byte 7F and then the letter C.
  writeFileBytes(dir / "host.txt", "user name=\"A\\eB\\x7FC\\x9BD\\xFFE\\x01\"\ncaller\nhistory\n");
  RunResult made = runProgram(TOOLS_DIR "/mkhost", {"--partial", "host.txt", "h"}, dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  // The literal is split because a C++ hex escape runs on through every hex digit: "\x1bB" would
  // be read as one escape. The result is ten bytes, so the length byte looked for is 10.
  const std::string wanted = "A\x1b" "B\x7f" "C\x9b" "D\xff" "E\x01";
  std::string users = readFileBytes(dir / "h/data/Users.dat");
  // The name is a length byte and its characters.
  EXPECT_NE(users.find(std::string(1, static_cast<char>(wanted.size())) + wanted), std::string::npos);
  RunResult dumped = runProgram(TOOLS_DIR "/dumphost", {"h"}, dir.path);
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  // ESC was written as \e but comes back as \x1B: the dump has one form for all unprintable bytes.
  EXPECT_NE(dumped.out.find("name=\"A\\x1BB\\x7FC\\x9BD\\xFFE\\x01\""), std::string::npos) << dumped.out;
  // Where char is signed, bytes from 80 hex up are negative and fail the lower bound; where it is
  // unsigned they fail the upper one. 7F fails the upper bound in both cases.
  for (char c : dumped.out)
    EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << "a raw byte " << static_cast<int>(static_cast<unsigned char>(c));
}

}  // namespace

namespace {

// parseHost accepts a string longer than its field, but mkhost does not: "110:00" has 6 characters
// for a room of 5. --partial excuses absent records, not such a string.
TEST(HostTools, MkhostRefusesWhatBulletinCouldNotRead) {
  TempDir dir;
  const std::string whole = userLine("SYSOP") + tenCallers() + historyLine("");
  struct Case {
    const char* what;
    std::string description;
    std::vector<std::string> options;
    int status;
    const char* says;
  } cases[] = {
      {"a whole host", whole, {}, 0, ""},
      {"a field longer than its room", whole + "caller callerTextB=\"110:00\"\n", {}, 1,
       "line 13: callerTextB holds at most 5 characters, not 6"},
      {"three callers", userLine("SYSOP") + callerLine("a") + callerLine("b") + callerLine("c") + historyLine(""), {},
       1, "the host has 3 callers, and bulletin reads ten"},
      {"no history", userLine("SYSOP") + tenCallers(), {}, 1, "no history record"},
      {"three callers on purpose", userLine("SYSOP") + callerLine("a") + historyLine(""), {"--partial"}, 0, ""},
      {"too long even on purpose", whole + "caller callerTextB=\"110:00\"\n", {"--partial"}, 1, "holds at most 5"},
  };
  // Every case writes to a folder of its own, h1, h2 and so on; otherwise a host made by one case
  // would have the next refused with status 3.
  int made = 0;
  for (const Case& c : cases) {
    writeFileBytes(dir / "host.txt", c.description);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"host.txt", "h" + std::to_string(++made)});
    RunResult r = runProgram(toolProgram("mkhost"), args, dir.path);
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.err.rfind("mkhost: ", 0), 0u) << c.what << r.err;
    }
  }
}

// A folder that holds any file mkhost would write is a board: refused with
// 3 and a reason that names the file and --replace, every byte left, unless
// --replace says to write over it.
TEST(HostTools, MkhostLeavesABoardAlone) {
  const std::string whole = userLine("SYSOP") + tenCallers() + historyLine("");
  const std::string config = "config systemDir=\"\" outputDir=\"out\\\\\" templateDir=\"\"\n";
  struct Case {
    const char* what;
    const char* held;  // the board's own file, under DIR
    bool link;         // held as a link to nowhere
    bool withConfig;   // the description has a config line
    std::vector<std::string> options;
    int status;
  } cases[] = {
      {"the board's users", "data/Users.dat", false, false, {}, 3},
      {"its last callers alone", "data/laston.dat", false, false, {}, 3},
      {"its history alone", "data/history.dat", false, false, {}, 3},
      {"a link where the users go", "data/Users.dat", true, false, {}, 3},
      {"its top10.cfg, with a config line", "top10.cfg", false, true, {}, 3},
      {"its top10.cfg, without a config line", "top10.cfg", false, false, {}, 0},
      {"its other files", "data/other.dat", false, true, {}, 0},
      {"the users, with --replace", "data/Users.dat", false, false, {"--replace"}, 0},
      {"top10.cfg, with --partial --replace", "top10.cfg", false, true, {"--partial", "--replace"}, 0},
      {"top10.cfg, with --replace --partial", "top10.cfg", false, true, {"--replace", "--partial"}, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFileBytes(dir / "host.txt", (c.withConfig ? config : "") + whole);
    ASSERT_EQ(mkdir((dir / "board").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "board/data").c_str(), 0755), 0);
    std::string held = dir / ("board/" + std::string(c.held));
    const std::string mine = "the board's own bytes\r\n";
    // The link's target does not exist, so a look that follows links would report nothing there.
    // mkhost must still see the name as taken, or it would write through the board's link.
    if (c.link)
      ASSERT_EQ(symlink("nowhere", held.c_str()), 0);
    else
      writeFileBytes(held, mine);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"host.txt", "board"});
    RunResult r = runProgram(toolProgram("mkhost"), args, dir.path);
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    if (c.status == 3) {
      EXPECT_EQ(r.err, "mkhost: board/" + std::string(c.held) +
                           " already exists: bulletin-mkhost writes a host only into a folder without one; choose a "
                           "new folder, or add --replace to write over it\n")
          << c.what;
      // A dangling link has no bytes to read back; for it the listing below shows that the name is
      // still there.
      if (!c.link) {
        EXPECT_EQ(readFileBytes(held), mine) << c.what;
      }
      // The refusal has to come before anything is written: data holds the one file put there, or
      // nothing when the held file is top10.cfg, which lies outside data.
      std::vector<std::string> left = listDirectory(dir / "board/data");
      EXPECT_EQ(left.size(), std::string(c.held).rfind("data/", 0) == 0 ? 1u : 0u) << c.what;
    } else {
      EXPECT_EQ(r.err, "") << c.what;
      EXPECT_FALSE(readFileBytes(dir / "board/data/Users.dat").empty()) << c.what;
      // Without a config line mkhost has no top10.cfg to write, so the board's own one neither
      // blocks the run nor changes. With a config line and --replace it is written over.
      if (std::string(c.held) == "top10.cfg") {
        EXPECT_EQ(readFileBytes(held) != mine, c.withConfig) << c.what;
      } else if (std::string(c.held) == "data/other.dat") {
        EXPECT_EQ(readFileBytes(held), mine) << c.what;
      }
    }
  }
}

TEST(HostTools, HelpVersionAndWrongArguments) {
  TempDir dir;
  for (const char* tool : {"mkhost", "dumphost"}) {
    RunResult help = runProgram(toolProgram(tool), {"--help"}, dir.path);
    EXPECT_EQ(help.status, 0) << tool;
    EXPECT_NE(help.out.find("Usage: bulletin-"), std::string::npos) << tool << help.out;
    RunResult version = runProgram(toolProgram(tool), {"--version"}, dir.path);
    EXPECT_EQ(version.status, 0) << tool;
    RunResult wrong = runProgram(toolProgram(tool), {}, dir.path);
    // Status 2 is for wrong arguments, apart from 1 for a run that failed and 3 for a folder that
    // already holds a host.
    EXPECT_EQ(wrong.status, 2) << tool;
    EXPECT_EQ(wrong.err.rfind(std::string(tool) + ": ", 0), 0u) << tool << wrong.err;
  }
  RunResult missing = runProgram(toolProgram("mkhost"), {"nosuch.txt", "h"}, dir.path);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

}  // namespace

namespace {

// dumphost prints every field in the form mkhost reads: dump, then make
// again, gives the same bytes, for a whole host and for a partial one.
TEST(HostTools, DumpThenMakeGivesTheSameBytes) {
  TempDir dir;
  // The example from the source tree must be whole enough to pass without --partial. The second
  // case gathers what a dump could lose: name bytes above 127, a negative key, an escape in the
  // config, and raw bytes set by offset, up to 1566, the last of a user record.
  struct Case {
    const char* what;
    std::string description;
    std::vector<std::string> options;
  } cases[] = {
      {"the example host", readFileBytes(std::string(SOURCE_DIR) + "/examples/host.txt"), {}},
      {"a partial host with odd bytes",
       "config systemDir=\"a\\\\\" extraValue=\"\\e[1m\" outputDir=\"\" templateDir=\"t\\\\\"\n" +
           userLine("\xC9\xCD", -5, 7, 65535, "markChar=250 byte@405=9 byte@1566=1") +
           callerLine("x", "callerTextB=\"12:00\" byte@0=7") + historyLine("counterU=65535 byte@31=255"),
       {"--partial"}},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps "first" and "second" free. The description stays in the
    // outer folder and is passed by its path, because the tools run inside this one.
    TempDir fresh;
    writeFileBytes(dir / "host.txt", c.description);
    std::vector<std::string> make = c.options;
    make.insert(make.end(), {dir / "host.txt", "first"});
    ASSERT_EQ(runProgram(toolProgram("mkhost"), make, fresh.path).status, 0) << c.what;
    RunResult dumped = runProgram(toolProgram("dumphost"), {"first"}, fresh.path);
    ASSERT_EQ(dumped.status, 0) << c.what << dumped.err;
    writeFileBytes(fresh / "dumped.txt", dumped.out);
    // The same options are needed again: a dump of a partial host is just as partial, and mkhost
    // would refuse it without --partial.
    std::vector<std::string> again = c.options;
    again.insert(again.end(), {"dumped.txt", "second"});
    RunResult remade = runProgram(toolProgram("mkhost"), again, fresh.path);
    ASSERT_EQ(remade.status, 0) << c.what << remade.err;
    for (const char* f : {"top10.cfg", "data/Users.dat", "data/laston.dat", "data/history.dat"})
      EXPECT_EQ(readFileBytes(fresh / ("second/" + std::string(f))), readFileBytes(fresh / ("first/" + std::string(f))))
          << c.what << ": " << f;
  }
}

}  // namespace
