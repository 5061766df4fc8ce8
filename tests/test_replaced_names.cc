// A name that a writer replaces by rename between the walk's look and its
// open is walked again; one that keeps changing is refused; and a
// replacement whose only failure is the sync of its directory says that
// the new file is in place. The change is made through the system-call
// table at the look itself, so nothing depends on timing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/account.h"
#include "platform/paths.h"
#include "platform/input.h"
#include "platform/replace.h"
#include "platform/streams.h"
#include "common/quoted_text.h"
#include "platform/system_calls.h"
#include "tests/support/fault_table.h"
#include "tests/support/support.h"

namespace {

// What the writer does at a look of the watched name: replace it by rename
// with a new file that holds `next`, `times` times in all.
struct Writer {
  const char* watched;
  std::string next;
  int times;
  int done;
};
Writer writer;

void replaceWatched() {
  std::string temp = std::string(writer.watched) + ".new";
  writeFileBytes(temp, writer.next + std::to_string(writer.done));
  std::rename(temp.c_str(), writer.watched);
  ++writer.done;
}

int lookThenReplace(int dir, const char* path, struct stat* st, int flags) {
  int result = ::fstatat(dir, path, st, flags);
  if (std::string(path) == writer.watched && writer.done < writer.times) replaceWatched();
  return result;
}

struct ReplacedAtTheLook {
  ReplacedAtTheLook(const char* name, int times) {
    writer = Writer{name, "new ", times, 0};
    platform::sys::setCall("fstatat", reinterpret_cast<void*>(&lookThenReplace));
  }
  ~ReplacedAtTheLook() { platform::sys::setCall("fstatat", nullptr); }
};

std::string readAll(int fd) {
  std::string text;
  char block[256];
  for (;;) {
    size_t got = 0;
    if (platform::readOnce(fd, block, sizeof block, &got) != 0 || got == 0) break;
    text.append(block, got);
  }
  return text;
}

// t.ans opened for reading, with the table's fstatat replaced by look for
// the open (null: as it stands): the open's status and, when it opened,
// what it reads.
struct Opened {
  int status;
  std::string text;
};
Opened openAndRead(void* look) {
  if (look) platform::sys::setCall("fstatat", look);
  int fd = -1;
  bool regular = false;
  int status = platform::openForReading(makeString("t.ans"), &fd, &regular);
  if (look) platform::sys::setCall("fstatat", nullptr);
  Opened opened{status, ""};
  if (status == 0) {
    opened.text = readAll(fd);
    platform::closeFile(fd);
  }
  return opened;
}

TEST(ReplacedName, AnInputReplacedAtItsOpenIsOpenedAgain) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("t.ans", "old");
  struct Case {
    const char* what;
    int times;       // how many of the looks meet a replacement
    int status;
    const char* read;  // what the run reads, when it opens
  } cases[] = {
      {"once", 1, 0, "new 0"},
      {"seven times", 7, 0, "new 6"},
      {"eight times, every try there is", 8, 5, nullptr},
      {"at every try", 100, 5, nullptr},
  };
  for (const Case& c : cases) {
    ReplacedAtTheLook replaced("t.ans", c.times);
    Opened opened = openAndRead(nullptr);
    ASSERT_EQ(opened.status, c.status) << c.what;
    if (c.read) {
      EXPECT_EQ(opened.text, c.read) << c.what;
    } else {
      EXPECT_NE(diagnostic::notedReason().find("kept changing"), std::string::npos) << c.what << diagnostic::notedReason();
    }
  }
}

// At the first look of the watched name it is removed, so the open finds
// nothing; at the next look it is made again before it is looked at.
struct Remover {
  const char* watched;
  int looks;
};
Remover remover;

int lookThenRemove(int dir, const char* path, struct stat* st, int flags) {
  bool watched = std::string(path) == remover.watched;
  if (watched && remover.looks == 1) writeFileBytes(remover.watched, "again");
  int result = ::fstatat(dir, path, st, flags);
  if (watched && remover.looks++ == 0) unlink(remover.watched);
  return result;
}

TEST(ReplacedName, AnInputRemovedAndMadeAgainAtItsOpenIsOpenedAgain) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("t.ans", "old");
  remover = Remover{"t.ans", 0};
  Opened opened = openAndRead(reinterpret_cast<void*>(&lookThenRemove));
  ASSERT_EQ(opened.status, 0) << diagnostic::notedReason();
  EXPECT_EQ(opened.text, "again");
  EXPECT_GE(remover.looks, 2);
}

// After each look of the watched name, the swap of that look (by its
// number, from 0) is made, if there is one: what another account's rename
// would do between the walk's look and its open.
struct Swaps {
  const char* watched;
  std::vector<void (*)()> after;
  size_t looks;
};
Swaps swaps;

int lookThenSwap(int dir, const char* path, struct stat* st, int flags) {
  int result = ::fstatat(dir, path, st, flags);
  if (std::string(path) == swaps.watched && swaps.looks < swaps.after.size()) swaps.after[swaps.looks++]();
  return result;
}

void toLink() {
  writeFileBytes("other.ans", "through the link");
  unlink("t.ans");
  if (symlink("other.ans", "t.ans") != 0) std::abort();
}
void toFifo() {
  unlink("o.ans");
  if (mkfifo("o.ans", 0600) != 0) std::abort();
}
void toFile() {
  unlink("o.ans");
  writeFileBytes("o.ans", "former");
}

int openatWithoutCreate(int dir, const char* path, int flags, mode_t mode);

void nothing() {}

// The refused create of the new file, and then what a race does to the
// target: it happens after every look at the target, just before the open
// in place, once.
void (*atTheCreate)() = nullptr;
int openatWithoutCreateThenRace(int dir, const char* path, int flags, mode_t mode) {
  int result = openatWithoutCreate(dir, path, flags, mode);
  if (result < 0 && atTheCreate) {
    void (*race)() = atTheCreate;
    atTheCreate = nullptr;
    race();
  }
  return result;
}

// A FIFO made under the inode number that the removed file freed, with a
// reader: the open in place succeeds, and only the kind tells it from the
// file the walk judged. The look at what was opened sees the freed number.
struct stat freedNumber;
int fifoReader = -1;
void toFifoWithTheFreedNumber() {
  ASSERT_EQ(stat("o.ans", &freedNumber), 0);
  toFifo();
  fifoReader = open("o.ans", O_RDONLY | O_NONBLOCK);
}
int fstatWithTheFreedNumber(int fd, struct stat* st) {
  int result = ::fstat(fd, st);
  if (result == 0 && S_ISFIFO(st->st_mode)) {
    st->st_dev = freedNumber.st_dev;
    st->st_ino = freedNumber.st_ino;
  }
  return result;
}

// Every race that the walk and the replacement take again, driven through
// the system-call table between the look and the open: the open fails as
// the race makes it fail (ELOOP for a link, ENXIO for a FIFO with no
// reader), the name is walked again, and the run goes on with what is
// there then.
TEST(ReplacedName, EachRaceAtTheOpenIsWalkedAgain) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  {
    // A link put in place of an input: ELOOP at the open of the entry,
    // then the link (the running user's own) is followed.
    writeFileBytes("t.ans", "old");
    swaps = Swaps{"t.ans", {toLink}, 0};
    Opened opened = openAndRead(reinterpret_cast<void*>(&lookThenSwap));
    ASSERT_EQ(opened.status, 0) << diagnostic::notedReason();
    EXPECT_EQ(opened.text, "through the link");
    EXPECT_GE(swaps.looks, 1u);
  }
  if (geteuid() != 0) return;  // root writes in place where no new file can be made
  {
    // A FIFO put in place of an output written in place, after its looks:
    // ENXIO at the open (no reader), then the file that is there again at
    // the next look is written.
    writeFileBytes("o.ans", "former");
    swaps = Swaps{"o.ans", {nothing, toFile}, 0};
    atTheCreate = toFifo;
    platform::sys::setCall("fstatat", reinterpret_cast<void*>(&lookThenSwap));
    platform::sys::setCall("openat", reinterpret_cast<void*>(&openatWithoutCreateThenRace));
    platform::Replacement r{};
    int status = platform::beginReplace(makeString("o.ans"), &r);
    platform::sys::setCall("openat", nullptr);
    platform::sys::setCall("fstatat", nullptr);
    ASSERT_EQ(status, 0) << diagnostic::notedReason();
    EXPECT_TRUE(r.inPlace);
    ASSERT_EQ(platform::writeBytes(r.fd, "written", 7), 0);
    ASSERT_EQ(platform::commitReplace(&r), 0);
    EXPECT_EQ(readFileBytes("o.ans"), "written");
    EXPECT_EQ(swaps.looks, 2u);
  }
}

TEST(ReplacedName, AFifoUnderTheFreedInodeNumberIsNoSameFile) {
  if (geteuid() != 0) SKIP_OR_FAIL("needs root: root writes in place where no new file can be made");
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("o.ans", "former");
  swaps = Swaps{"o.ans", {nothing, toFile}, 0};
  platform::sys::setCall("fstatat", reinterpret_cast<void*>(&lookThenSwap));
  platform::sys::setCall("openat", reinterpret_cast<void*>(&openatWithoutCreateThenRace));
  platform::sys::setCall("fstat", reinterpret_cast<void*>(&fstatWithTheFreedNumber));
  atTheCreate = toFifoWithTheFreedNumber;
  platform::Replacement r{};
  int status = platform::beginReplace(makeString("o.ans"), &r);
  platform::sys::setCall("fstat", nullptr);
  platform::sys::setCall("openat", nullptr);
  platform::sys::setCall("fstatat", nullptr);
  if (fifoReader >= 0) close(fifoReader);
  ASSERT_EQ(status, 0) << diagnostic::notedReason();
  struct stat written;
  ASSERT_EQ(fstat(r.fd, &written), 0);
  EXPECT_TRUE(S_ISREG(written.st_mode)) << "the run holds the FIFO";
  if (!S_ISREG(written.st_mode)) return;
  ASSERT_EQ(platform::writeBytes(r.fd, "written", 7), 0);
  ASSERT_EQ(platform::commitReplace(&r), 0);
  EXPECT_EQ(readFileBytes("o.ans"), "written");
}

TEST(ReplacedName, AnOutputReplacedAtItsOpenIsReplacedAgain) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("o.ans", "former");
  // Up to eight tries in all: seven replacements still leave the eighth.
  for (int times : {1, 7, 8, 100}) {
    ReplacedAtTheLook replaced("o.ans", times);
    platform::Replacement r{};
    int status = platform::beginReplace(makeString("o.ans"), &r);
    if (times < 8) {
      ASSERT_EQ(status, 0) << diagnostic::notedReason();
      ASSERT_EQ(platform::writeBytes(r.fd, "written", 7), 0);
      ASSERT_EQ(platform::commitReplace(&r), 0) << diagnostic::notedReason();
      EXPECT_EQ(readFileBytes("o.ans"), "written");
    } else {
      EXPECT_EQ(status, 5);
      EXPECT_NE(diagnostic::notedReason().find("kept changing"), std::string::npos) << diagnostic::notedReason();
    }
  }
}

// A cleaner that takes the named new file for a stray between its create
// and its lock, and a file of its own that comes under the same name.
bool cleanerCame;
int flockAfterACleaner(int fd, int operation) {
  if (!cleanerCame) {
    for (const std::string& name : listDirectory(".")) {
      if (name.rfind(".o.ans.", 0) != 0) continue;
      writeFileBytes("cleaners", "theirs");
      std::rename("cleaners", name.c_str());
      cleanerCame = true;
    }
  }
  return ::flock(fd, operation);
}

// The name of a new file that leads elsewhere once it is locked is not the
// run's: a new name is taken, and what the run wrote replaces the target.
TEST(ReplacedName, ANewFileTakenBeforeItsLockIsMadeAgain) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("o.ans", "former");
  cleanerCame = false;
  platform::sys::setCall("access", reinterpret_cast<void*>(&failingCall<ENOENT, const char*, int>));
  platform::sys::setCall("flock", reinterpret_cast<void*>(&flockAfterACleaner));
  platform::Replacement r{};
  int status = platform::beginReplace(makeString("o.ans"), &r);
  int written = status == 0 ? platform::writeBytes(r.fd, "written", 7) : -1;
  int committed = status == 0 ? platform::commitReplace(&r) : -1;
  platform::sys::setCall("flock", nullptr);
  platform::sys::setCall("access", nullptr);
  ASSERT_TRUE(cleanerCame) << "no named new file was made";
  ASSERT_EQ(status, 0) << diagnostic::notedReason();
  EXPECT_EQ(written, 0);
  EXPECT_EQ(committed, 0) << diagnostic::notedReason();
  EXPECT_EQ(readFileBytes("o.ans"), "written");
}

// A directory that takes no new file: every create in it is refused.
int openatWithoutCreate(int dir, const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EACCES;
    return -1;
  }
  return ::openat(dir, path, flags, mode);
}

// A run that stays root writes no file in place that has a second link:
// the link may lead to any file of root's. Without the link, the same
// output is written in place.
TEST(SecondLink, RootWritesNoLinkedFileInPlace) {
  if (geteuid() != 0) SKIP_OR_FAIL("needs root");
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("o.ans", "former");
  ASSERT_EQ(link("o.ans", "elsewhere"), 0);
  platform::sys::setCall("openat", reinterpret_cast<void*>(&openatWithoutCreate));
  platform::Replacement r{};
  int status = platform::beginReplace(makeString("o.ans"), &r);
  std::string reason = diagnostic::notedReason();
  std::string kept = readFileBytes("o.ans");
  ASSERT_EQ(unlink("elsewhere"), 0);
  platform::Replacement alone{};
  int statusAlone = platform::beginReplace(makeString("o.ans"), &alone);
  platform::sys::setCall("openat", nullptr);
  EXPECT_EQ(status, 5);
  EXPECT_NE(reason.find("it has 2 links and would be written in place by a run as root"), std::string::npos) << reason;
  EXPECT_EQ(kept, "former");
  ASSERT_EQ(statusAlone, 0) << diagnostic::notedReason();
  EXPECT_TRUE(alone.inPlace);
  ASSERT_EQ(platform::writeBytes(alone.fd, "written", 7), 0);
  ASSERT_EQ(platform::commitReplace(&alone), 0);
  EXPECT_EQ(readFileBytes("o.ans"), "written");
}

// Makes the directory, then puts another account's in its place, as a
// hostile account racing the tool would.
int mkdiratThenSwap(int dir, const char* path, mode_t mode) {
  int made = ::mkdirat(dir, path, mode);
  if (made == 0 && ::renameat(dir, "theirs", dir, path) != 0) std::abort();
  return made;
}

// Root's host tool makes a missing folder and opens what it made: a folder
// of another account's swapped in between is refused, and the tool does
// not enter it. Without the swap, it enters the folder it made.
TEST(ReplacedName, AHostFolderReplacedBetweenItsMakingAndItsOpenIsRefused) {
  if (geteuid() != 0) SKIP_OR_FAIL("needs root");
  TempDir dir;
  ChangeDirectory in(dir.path);
  ASSERT_EQ(mkdir("theirs", 0755), 0);
  ASSERT_EQ(chown("theirs", 4343, 4343), 0);
  platform::sys::setCall("mkdirat", reinterpret_cast<void*>(&mkdiratThenSwap));
  platform::AccountChange change;
  bool entered = true;
  int status = platform::enterHostDirectory("host", &change, &entered);
  platform::sys::setCall("mkdirat", nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(status, 5);
  EXPECT_NE(diagnostic::notedReason().find("it was replaced between its making and its open"), std::string::npos)
      << diagnostic::notedReason();
  EXPECT_FALSE(entered);
  EXPECT_EQ(std::string(here), dir.path);
  ASSERT_EQ(platform::enterHostDirectory("made", &change, &entered), 0) << diagnostic::notedReason();
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_TRUE(entered);
  EXPECT_FALSE(change.changed);
  EXPECT_EQ(std::string(here), dir / "made");
}

int fsyncFailingOnDirectories(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

TEST(ReplacedName, AFailedSyncOfTheDirectorySaysTheFileIsInPlace) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("o.ans", "former");
  platform::Replacement r{};
  ASSERT_EQ(platform::beginReplace(makeString("o.ans"), &r), 0);
  ASSERT_EQ(platform::writeBytes(r.fd, "written", 7), 0);
  platform::sys::setCall("fsync", reinterpret_cast<void*>(&fsyncFailingOnDirectories));
  int status = platform::commitReplace(&r);
  platform::sys::setCall("fsync", nullptr);
  EXPECT_EQ(status, 160);  // EIO while writing
  EXPECT_EQ(readFileBytes("o.ans"), "written");
  std::string reason = diagnostic::notedReason();
  EXPECT_NE(reason.find("the new file is in place, but its directory could not be synced: Input/output error"),
            std::string::npos)
      << reason;
}

}  // namespace

namespace {

// What fails on the way other than a change (an input/output error of the
// file system) is that failure, at once: it is not taken for a change and
// tried again until the name "kept changing".
const char* failingName;
int openFailingOne(int dir, const char* path, int flags, mode_t mode) {
  if (std::string(path) == failingName && (flags & O_PATH)) {
    errno = EIO;
    return -1;
  }
  return ::openat(dir, path, flags, mode);
}

TEST(ReplacedName, AnErrorOnTheWayIsThatErrorAndNoChange) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  ASSERT_EQ(mkdir("tpl", 0755), 0);
  writeFileBytes("tpl/t.ans", "text");
  ASSERT_EQ(symlink("tpl", "l"), 0);
  for (const char* name : {"tpl", "l"}) {
    failingName = name;
    platform::sys::setCall("openat", reinterpret_cast<void*>(&openFailingOne));
    int fd = -1;
    bool regular = false;
    int err = platform::openInput((std::string(name) + "/t.ans").c_str(), platform::Spelling::kExact, &fd, &regular);
    platform::sys::setCall("openat", nullptr);
    EXPECT_EQ(err, kReadFault) << name;
    std::string reason = diagnostic::notedReason();
    EXPECT_NE(reason.find("Input/output error"), std::string::npos) << name << ": " << reason;
    EXPECT_EQ(reason.find("kept changing"), std::string::npos) << name << ": " << reason;
    if (err == 0) platform::closeFile(fd);
  }
  // On the way to an output the same error is a write fault.
  failingName = "tpl";
  platform::sys::setCall("openat", reinterpret_cast<void*>(&openFailingOne));
  platform::Replacement r{};
  int status = platform::beginReplace(makeString("tpl/o.ans"), &r);
  platform::sys::setCall("openat", nullptr);
  EXPECT_EQ(status, kWriteFault) << diagnostic::notedReason();
}

// A directory that takes no new file, and an output whose own open for
// writing in place meets an input/output error.
int openatInPlaceFailing(int dir, const char* path, int flags, mode_t mode) {
  if (std::string(path) == "o.ans" && (flags & O_ACCMODE) == O_WRONLY && !(flags & O_CREAT)) {
    errno = EIO;
    return -1;
  }
  return openatWithoutCreate(dir, path, flags, mode);
}

TEST(ReplacedName, AnErrorAtTheOpenInPlaceIsThatErrorAndNoChange) {
  TempDir dir;
  ChangeDirectory in(dir.path);
  writeFileBytes("o.ans", "former");
  platform::sys::setCall("openat", reinterpret_cast<void*>(&openatInPlaceFailing));
  platform::Replacement r{};
  int status = platform::beginReplace(makeString("o.ans"), &r);
  platform::sys::setCall("openat", nullptr);
  std::string reason = diagnostic::notedReason();
  EXPECT_NE(status, 0);
  EXPECT_NE(reason.find("cannot create o.ans"), std::string::npos) << reason;
  EXPECT_NE(reason.find("Input/output error"), std::string::npos) << reason;
  EXPECT_EQ(reason.find("chang"), std::string::npos) << reason;
  EXPECT_EQ(readFileBytes("o.ans"), "former");
}

}  // namespace

namespace {

// A FIFO's reads are made to wait for their bytes once its writer is
// there; when that cannot be done, the open says so and reads nothing.
int refuseSetFlags(int fd, int command, int argument) {
  if (command == F_SETFL) {
    errno = EIO;
    return -1;
  }
  return ::fcntl(fd, command, argument);
}

// A writer of the FIFO at path, in a process of its own: it opens it,
// writes a byte and stays a while; it is ended with the test's case.
struct FifoWriter {
  pid_t pid;
  explicit FifoWriter(const char* path) : pid(fork()) {
    if (pid != 0) return;
    int w = ::open(path, O_WRONLY);
    if (w >= 0 && ::write(w, "x", 1) == 1) ::sleep(2);
    _exit(0);
  }
  ~FifoWriter() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

int failPoll(struct pollfd*, nfds_t, int) {
  errno = EIO;
  return -1;
}

// The wait for a FIFO's writer, and the reads made to wait after it: when
// either cannot be done, the open says so and reads nothing.
TEST(SpecialInput, AFifoThatCannotBeWaitedForIsAFailedOpen) {
  struct Case {
    const char* call;
    void* failing;
  } cases[] = {{"fcntl", reinterpret_cast<void*>(&refuseSetFlags)}, {"poll", reinterpret_cast<void*>(&failPoll)}};
  for (const Case& c : cases) {
    TempDir dir;
    ChangeDirectory in(dir.path);
    ASSERT_EQ(mkfifo("f.ans", 0600), 0);
    FifoWriter fifoWriter("f.ans");
    platform::sys::setCall(c.call, c.failing);
    int fd = -1;
    bool regular = false;
    int err = platform::openInput("f.ans", platform::Spelling::kExact, &fd, &regular);
    platform::sys::setCall(c.call, nullptr);
    EXPECT_EQ(err, 161) << c.call << ": " << diagnostic::notedReason();
    EXPECT_NE(diagnostic::notedReason().find("Input/output error"), std::string::npos) << c.call;
    if (err == 0) platform::closeFile(fd);
  }
}

}  // namespace

namespace {

// What is opened is judged again, not only what the look saw: a FIFO given
// to another account between the look and the open is refused.
int lookThenGiveAway(int dir, const char* path, struct stat* st, int flags) {
  int result = ::fstatat(dir, path, st, flags);
  if (std::string(path) == "f.ans") {
    if (::chown("f.ans", 4343, 4343) != 0) std::perror("chown");
  }
  return result;
}

TEST(SpecialInput, AFifoGivenAwayBetweenTheLookAndTheOpenIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a FIFO to another id";
  TempDir dir;
  ChangeDirectory in(dir.path);
  ASSERT_EQ(mkfifo("f.ans", 0666), 0);
  FifoWriter fifoWriter("f.ans");
  platform::sys::setCall("fstatat", reinterpret_cast<void*>(&lookThenGiveAway));
  int fd = -1;
  bool regular = false;
  int err = platform::openInput("f.ans", platform::Spelling::kExact, &fd, &regular);
  platform::sys::setCall("fstatat", nullptr);
  EXPECT_EQ(err, 5) << diagnostic::notedReason();
  EXPECT_NE(diagnostic::notedReason().find("it belongs to uid 4343"), std::string::npos) << diagnostic::notedReason();
  if (err == 0) platform::closeFile(fd);
}

}  // namespace
