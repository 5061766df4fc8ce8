// User list mode end to end: header, one body per user, footer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/support.h"

namespace {

// Runs the program's user list mode in a host directory and compares the listing byte for byte.
// UserListHost writes the records and three templates, a test may then replace templates, and
// list() runs the program, whose result is read back from list.ans. An expected listing is the
// header, then for each user the expanded body and kEndOfUser (255 columns left, one row down),
// then the footer. Later tests check that failures leave the output directory as it was, and that
// a body from a FIFO gives the same bytes as a regular file.
const std::string kEndOfUser = ESC + "255D" + ESC + "1B";

// SYSOP is record zero, which gets no entry, so none of its values may appear in the listing. The
// other four hold the edge cases: a one-letter and an empty name, mark bytes 255, 26 and 0, and
// texts made of bars.
std::string listHost() {
  return userLine("SYSOP", 0, 0, 0, "pipeText=\"|07Op\" markChar=\"*\"") +
         userLine("JOHN", 0, 0, 0, "pipeText=\"|07Hi\" textB=\"AB\" markChar=\"x\"") +
         userLine("J", 0, 0, 0, "pipeText=\"|07X\" textA=\"ab|\" textB=\"|||\" markChar=255") +
         userLine("", 0, 0, 0, "pipeText=\"AB|\" textA=\"Q\" markChar=26") +
         userLine("NO", 0, 0, 0, "pipeText=\"|||\" markChar=0") + tenCallers() + historyLine("");
}

const std::string kBody = "[\xF1|\xFA|\xFB|\xFC|\xFD]";

// After a value the cursor moves back by its shown length less one: JOHN gives 3D, and a value of
// one column or none gives no move. In pipeText a bar and the two characters after it take no
// columns, so |07Hi counts 2 and gives 1D, and ||| counts 0; the last bar of AB| has nothing after
// it, counts, and gives 2D. In textA and textB bars are plain characters, so ||| gives 2D. The
// zero mark is built with std::string(1, '\0') because a literal would end there.
std::string expectedEntries() {
  return "[JOHN" + ESC + "3D|x|AB" + ESC + "1D||" + "|07Hi" + ESC + "1D]" + kEndOfUser +  //
         "[J|\xFF|" + "|||" + ESC + "2D|ab|" + ESC + "2D|" + "|07X]" + kEndOfUser +      //
         "[|\x1A||Q|AB|" + ESC + "2D]" + kEndOfUser +                                     //
         "[NO" + ESC + "1D|" + std::string(1, '\0') + "|||" + "|||]" + kEndOfUser;
}

struct UserListHost : BulletinHost {
  UserListHost(const std::string& records = listHost()) : BulletinHost(records) {
    templateFile("h.ans", "H\xF1\xFA\xFB\xFC\xFD\r\n");
    templateFile("b.ans", kBody);
    // The literal is split because the "a" of "after" is a hex digit and would join the \x1A
    // escape. The footer ends at 1Ah, and its \xFD is copied as it stands: placeholders are
    // expanded in the body alone.
    templateFile("f.ans", "F\xFD\x1A" "after the end");
  }
  // The last argument is surplus, and the run is expected to succeed in spite of it.
  RunResult list() const { return run({"/us", "h.ans", "b.ans", "f.ans", "list.ans", "extra"}); }
};

TEST(UserList, HeaderBodyPerUserFooter) {
  UserListHost host;
  RunResult r = host.list();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\n" + expectedEntries() + "F\xFD");
}

TEST(UserList, TheWorkedExample) {
  UserListHost host(userLine("SYSOP") + userLine("JOHN", 0, 0, 0, "pipeText=\"|07Hi\"") + tenCallers() +
                    historyLine(""));
  host.templateFile("b.ans", "\xF1 \xFD\r\n");
  host.templateFile("h.ans", "");
  host.templateFile("f.ans", "");
  ASSERT_EQ(host.list().status, 0);
  EXPECT_EQ(host.output("list.ans"), "JOHN" + ESC + "3D |07Hi" + ESC + "1D\r\n" + kEndOfUser);
}

// Each field up to its room: the move left takes two and three digits.
TEST(UserList, ValuesOfAHundredColumnsAndMore) {
  struct Case {
    const char* field;
    char placeholder;
    size_t length;
    std::string move;
  } cases[] = {
      {"name", '\xF1', 100, ESC + "99D"},     {"name", '\xF1', 101, ESC + "100D"},
      {"name", '\xF1', 125, ESC + "124D"},    {"textB", '\xFB', 113, ESC + "112D"},
      {"pipeText", '\xFD', 123, ESC + "122D"}, {"pipeText", '\xFD', 111, ESC + "110D"},
  };
  for (const Case& c : cases) {
    std::string value(c.length, 'v');
    // In the name cases the extra text gives the name a second time, and the expected output has
    // it win over U. The leading :: keeps argument-dependent lookup from bringing in std::quoted.
    UserListHost host(userLine("SYSOP") + userLine("U", 0, 0, 0, std::string(c.field) + "=" + ::quoted(value)) +
                      tenCallers() + historyLine(""));
    host.templateFile("h.ans", "");
    host.templateFile("b.ans", std::string(1, c.placeholder) + "|");
    host.templateFile("f.ans", "");
    ASSERT_EQ(host.list().status, 0) << c.field;
    EXPECT_EQ(host.output("list.ans"), value + c.move + "|" + kEndOfUser) << c.field << " " << c.length;
  }
}

TEST(UserList, OnlyRecordZeroNeedsNoBody) {
  UserListHost host(userLine("SYSOP") + tenCallers() + historyLine(""));
  unlink((host.dir / "tpl/b.ans").c_str());
  RunResult r = host.list();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\nF\xFD");
}

TEST(UserList, EmptyTemplatesAndEndMarks) {
  UserListHost host;
  host.templateFile("h.ans", "");
  host.templateFile("b.ans", "");
  host.templateFile("f.ans", "\x1A" "F");
  ASSERT_EQ(host.list().status, 0);
  // An empty body still gives each of the four users the end sequence.
  EXPECT_EQ(host.output("list.ans"), kEndOfUser + kEndOfUser + kEndOfUser + kEndOfUser);
  // The second run in the same host replaces the first listing. The \xF1 behind 1Ah must not turn
  // into a name.
  host.templateFile("b.ans", "AB\x1A" "CD\xF1");
  ASSERT_EQ(host.list().status, 0);
  EXPECT_EQ(host.output("list.ans"), "AB" + kEndOfUser + "AB" + kEndOfUser + "AB" + kEndOfUser + "AB" + kEndOfUser);
}

TEST(UserList, BodyWithoutPlaceholdersAndLargeBody) {
  UserListHost host;
  // Longer than the 65536 bytes that a run keeps, so the body has to be read again for each of the
  // four users.
  std::string body(100000, 'b');
  host.templateFile("b.ans", body);
  ASSERT_EQ(host.list().status, 0);
  std::string entries;
  for (int i = 0; i < 4; ++i) entries += body + kEndOfUser;
  EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\n" + entries + "F\xFD");
}

TEST(UserList, StandardInputAndOutput) {
  UserListHost host(userLine("SYSOP") + userLine("A") + tenCallers() + historyLine(""));
  // With these lines blank, the missing names fall back to standard input and output. The failure
  // cases below leave top10.cfg alone, and there a missing output name ends in status 5.
  writeFileBytes(host.dir / "top10.cfg", "\r\n\r\n\r\n\r\n");
  // Header, body and footer all read standard input: the header takes it all.
  RunResult r = host.run({"/us"}, "HEAD\xF1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "HEAD\xF1" + kEndOfUser);
}

struct ListFailure {
  const char* what;
  const char* removed;  // a template removed, or null
  std::vector<std::string> args;
  int status;
};

TEST(UserList, FailuresKeepTheFormerListing) {
  const ListFailure cases[] = {
      {"missing header", "tpl/h.ans", {"/us", "h.ans", "b.ans", "f.ans", "list.ans"}, 2},
      {"missing body", "tpl/b.ans", {"/us", "h.ans", "b.ans", "f.ans", "list.ans"}, 2},
      {"missing footer", "tpl/f.ans", {"/us", "h.ans", "b.ans", "f.ans", "list.ans"}, 2},
      {"missing history", "data/history.dat", {"/us", "h.ans", "b.ans", "f.ans", "list.ans"}, 2},
      {"footer parameter missing: a directory", nullptr, {"/us", "h.ans", "b.ans", "", "list.ans"}, 5},
      {"no output name: a directory", nullptr, {"/us", "h.ans", "b.ans", "f.ans"}, 5},
      {"output directory missing", nullptr, {"/us", "h.ans", "b.ans", "f.ans", "nodir\\list.ans"}, 3},
  };
  for (const ListFailure& c : cases) {
    UserListHost host;
    writeFileBytes(host.dir / "out/list.ans", "former");
    if (c.removed) unlink((host.dir / c.removed).c_str());
    std::vector<std::string> args;
    // Empty entries are dropped, not passed on, so the case without a footer name hands over three
    // names and list.ans moves into the footer's place.
    for (const std::string& a : c.args)
      if (!a.empty()) args.push_back(a);
    RunResult r = host.run(args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(isFailureLine(r.out, c.status)) << c.what << ": " << r.out;
    EXPECT_EQ(host.output("list.ans"), "former") << c.what;
    // An exact match of the directory also proves that no partly written file stays behind beside
    // the former listing.
    EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{"list.ans"}) << c.what;
  }
}

TEST(UserList, NineCallersFailBeforeTheListing) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += callerLine("C");
  UserListHost host(userLine("SYSOP") + userLine("A") + nine + historyLine(""));
  RunResult r = host.list();
  EXPECT_EQ(r.status, 100);
  EXPECT_FALSE(fileExists(host.dir / "out/list.ans"));
  EXPECT_EQ(listDirectory(host.dir / "out"), std::vector<std::string>{});
}

}  // namespace

namespace {

// A body that cannot be read again (a FIFO) is read once, whole, and kept:
// one writer gives every user's entry, the same bytes as a regular body;
// one more byte than a block is refused with 8 and its reason.
TEST(UserList, ABodyThatIsAFifoIsReadOnceForEveryUser) {
  std::string users = userLine("SYSOP");
  // The names run from U0 to U273, so the move after the name changes from 1D to 3D and a kept
  // body must be expanded afresh for each user.
  for (int i = 0; i < 40; ++i) users += userLine("U" + std::to_string(i * 7), 0, 0, 0, "pipeText=\"|01x\"");
  UserListHost host(users + tenCallers() + historyLine(""));
  struct Case {
    const char* what;
    // The second body is exactly 65536 bytes with its two placeholders and end mark, the largest
    // that is accepted; the third has 65537.
    std::string body;
    int status;
  } cases[] = {
      {"a small body", "<\xF1|\xFD>\r\n", 0},
      {"a body of a block", std::string(64 * 1024 - 3, 'b') + "\xF1\xFD\x1A", 0},
      {"a body a byte past a block", std::string(64 * 1024 + 1, 'b'), 8},
  };
  for (const Case& c : cases) {
    host.templateFile("b.ans", c.body);
    ASSERT_EQ(host.list().status, 0) << c.what;
    std::string regular = host.output("list.ans");
    // Removed so that the FIFO run cannot pass on the regular run's listing, and so that the
    // refused case can check that none was made.
    unlink((host.dir / "out/list.ans").c_str());
    std::string fifo = host.dir / "tpl/b.ans";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Started before the open below, which blocks until the program opens the FIFO for reading.
    pid_t pid = startProgram(host.dir.path, {bulletinProgram(), "/us", "h.ans", "b.ans", "f.ans", "list.ans"}, true);
    // One writer, for the whole listing.
    int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << c.what;
    // A program that refuses the body may close the FIFO while bytes are still being written. With
    // SIGPIPE ignored, write then returns an error and the loop ends, where the signal would kill
    // the test process.
    sighandler_t before = signal(SIGPIPE, SIG_IGN);
    for (size_t done = 0; done < c.body.size();) {
      ssize_t n = write(fd, c.body.data() + done, c.body.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Closing the only writer gives the program its end of file. If it opened the FIFO again for
    // the next user, it would block until the time limit.
    close(fd);
    signal(SIGPIPE, before);
    EXPECT_EQ(waitStatusWithin(pid, 20000), c.status) << c.what << " (137: it waited for another writer)";
    if (c.status == 0) {
      EXPECT_EQ(host.output("list.ans"), regular) << c.what;
    } else {
      EXPECT_FALSE(fileExists(host.dir / "out/list.ans")) << c.what;
    }
    // The next case writes b.ans as a regular file; were the FIFO still there, opening it for
    // writing would wait for a reader.
    unlink(fifo.c_str());
  }
}

// The reason of a FIFO body past a block says what to do.
TEST(UserList, AFifoBodyPastABlockSaysWhy) {
  UserListHost host;
  std::string fifo = host.dir / "tpl/b.ans";
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The argument after the script becomes $0, and exec puts the program in the shell's place, so
  // the status is the program's own. The head in the background writes 65537 bytes, one more than
  // is kept.
  Launch l{"/bin/sh", {"-c", "head -c 65537 /dev/zero > tpl/b.ans & exec \"$0\" /us h.ans b.ans f.ans list.ans",
                       bulletinProgram()}, host.dir.path};
  RunResult r = ::run(l);
  EXPECT_EQ(r.status, 8) << r.err;
  EXPECT_TRUE(isFailureLine(r.out, 8)) << r.out;
  EXPECT_EQ(r.err, "bulletin: cannot read tpl/b.ans (" + host.dir.path +
                       "/tpl/b.ans): it is no regular file, so a run reads it once and keeps it, and it gives more "
                       "than the 65536 bytes kept: make it a regular file, or shorter\n");
}

TEST(UserList, AKeptBodyGivesTheSameBytesAsOneReadForEveryUser) {
  // Many users through a body small enough to be kept, one just below a
  // block (kept) and one just above (read again for every user): each
  // user's fields in the same bytes around them.
  std::string users = userLine("SYSOP");
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back("U" + std::to_string(i * 7));
    users += userLine(names.back(), 0, 0, 0, "pipeText=\"|01" + names.back() + "\"");
  }
  UserListHost host(users + tenCallers() + historyLine(""));
  // With the three bytes in front, the text before the end mark is 5, 65535 and 65549 bytes long,
  // on both sides of the 65536 byte block.
  for (size_t tail : {size_t{2}, size_t{64 * 1024 - 4}, size_t{64 * 1024 + 10}}) {
    std::string text(tail, 'y');
    host.templateFile("b.ans", "(\xF1\xFD" + text + "\x1A" "beyond the end");
    std::string expected;
    for (const std::string& name : names) {
      // One move serves both fields, since |01 takes no columns and the rest of pipeText is the
      // name again. Each name has at least two characters, so the move is never left out.
      std::string back = ESC + std::to_string(name.size() - 1) + "D";
      expected += "(" + name + back + "|01" + name + back + text + kEndOfUser;
    }
    ASSERT_EQ(host.list().status, 0);
    EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\n" + expected + "F\xFD") << tail;
  }
}

}  // namespace
