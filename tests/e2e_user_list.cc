// User list mode end to end: header, one body per user, footer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/support.h"

namespace {

const std::string kEndOfUser = ESC + "255D" + ESC + "1B";

std::string listHost() {
  return userLine("SYSOP", 0, 0, 0, "pipeText=\"|07Op\" markChar=\"*\"") +
         userLine("JOHN", 0, 0, 0, "pipeText=\"|07Hi\" textB=\"AB\" markChar=\"x\"") +
         userLine("J", 0, 0, 0, "pipeText=\"|07X\" textA=\"ab|\" textB=\"|||\" markChar=255") +
         userLine("", 0, 0, 0, "pipeText=\"AB|\" textA=\"Q\" markChar=26") +
         userLine("NO", 0, 0, 0, "pipeText=\"|||\" markChar=0") + tenCallers() + historyLine("");
}

const std::string kBody = "[\xF1|\xFA|\xFB|\xFC|\xFD]";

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
    templateFile("f.ans", "F\xFD\x1A" "after the end");
  }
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
  EXPECT_EQ(host.output("list.ans"), kEndOfUser + kEndOfUser + kEndOfUser + kEndOfUser);
  host.templateFile("b.ans", "AB\x1A" "CD\xF1");
  ASSERT_EQ(host.list().status, 0);
  EXPECT_EQ(host.output("list.ans"), "AB" + kEndOfUser + "AB" + kEndOfUser + "AB" + kEndOfUser + "AB" + kEndOfUser);
}

TEST(UserList, BodyWithoutPlaceholdersAndLargeBody) {
  UserListHost host;
  std::string body(100000, 'b');
  host.templateFile("b.ans", body);
  ASSERT_EQ(host.list().status, 0);
  std::string entries;
  for (int i = 0; i < 4; ++i) entries += body + kEndOfUser;
  EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\n" + entries + "F\xFD");
}

TEST(UserList, StandardInputAndOutput) {
  UserListHost host(userLine("SYSOP") + userLine("A") + tenCallers() + historyLine(""));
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
    for (const std::string& a : c.args)
      if (!a.empty()) args.push_back(a);
    RunResult r = host.run(args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(isFailureLine(r.out, c.status)) << c.what << ": " << r.out;
    EXPECT_EQ(host.output("list.ans"), "former") << c.what;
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

// Whether process pid holds path open.
bool holdsOpen(pid_t pid, const std::string& path) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : listDirectory(fds)) {
    char target[4096];
    ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) return true;
  }
  return false;
}

TEST(UserList, ABodyThatIsAFifoIsOpenedForEveryUser) {
  UserListHost host(userLine("SYSOP") + userLine("ANN") + userLine("BEN") + userLine("CY") + tenCallers() +
                    historyLine(""));
  std::string fifo = host.dir / "tpl/b.ans";
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = startProgram(host.dir.path, {bulletinProgram(), "/us", "h.ans", "b.ans", "f.ans", "list.ans"}, false);
  // One writer per open of the body, each with a body of its own. Each
  // opens only once the program waits in a fresh open for its writer (it
  // reads what it was given in a plain blocking read, never in a poll), and
  // closes only once the program took every byte, so no two bodies meet.
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(waitUntilSleepingIn(pid, {SYS_poll, SYS_ppoll}), "") << "body " << k << ": no open waits for it";
    ASSERT_TRUE(holdsOpen(pid, fifo)) << "body " << k;
    int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string body = "<" + std::to_string(k) + "\xF1>";
    ASSERT_EQ(write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
    int left = 1;
    for (int i = 0; i < 2000 && ioctl(fd, FIONREAD, &left) == 0 && left > 0; ++i) usleep(5000);
    ASSERT_EQ(left, 0) << "body " << k << ": the program never read it";
    close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\n<1ANN" + ESC + "2D>" + kEndOfUser + "<2BEN" + ESC +
                                         "2D>" + kEndOfUser + "<3CY" + ESC + "1D>" + kEndOfUser + "F\xFD");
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
  for (size_t tail : {size_t{2}, size_t{64 * 1024 - 4}, size_t{64 * 1024 + 10}}) {
    std::string text(tail, 'y');
    host.templateFile("b.ans", "(\xF1\xFD" + text + "\x1A" "beyond the end");
    std::string expected;
    for (const std::string& name : names) {
      std::string back = ESC + std::to_string(name.size() - 1) + "D";
      expected += "(" + name + back + "|01" + name + back + text + kEndOfUser;
    }
    ASSERT_EQ(host.list().status, 0);
    EXPECT_EQ(host.output("list.ans"), "H\xF1\xFA\xFB\xFC\xFD\r\n" + expected + "F\xFD") << tail;
  }
}

}  // namespace
