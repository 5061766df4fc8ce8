// The account lookup says what failed: a database that cannot be read is
// reported with its error, never as an account that is not there; an
// entry larger than the first buffer is still found.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/diagnostic.h"
#include "platform/account.h"
#include "platform/posix_files.h"
#include "common/quoted_text.h"
#include "platform/system_calls.h"
#include "tests/support/support.h"

namespace {

int lookupFailsWithEio(uid_t, struct passwd*, char*, size_t, struct passwd** found) {
  *found = nullptr;
  return EIO;
}

// The system's lookup, but ERANGE for any buffer below 64 KiB.
int lookupWantsRoom(uid_t uid, struct passwd* entry, char* buffer, size_t room, struct passwd** found) {
  if (room < 65536) {
    *found = nullptr;
    return ERANGE;
  }
  return ::getpwuid_r(uid, entry, buffer, room, found);
}

struct LookupReplaced {
  explicit LookupReplaced(void* f) { platform::sys::setCall("getpwuid_r", f); }
  ~LookupReplaced() { platform::sys::setCall("getpwuid_r", nullptr); }
};

TEST(AccountLookup, AFailedLookupIsItsErrorAndATooSmallBufferGrows) {
  platform::AccountEntry entry;
  {
    LookupReplaced failing(reinterpret_cast<void*>(&lookupFailsWithEio));
    EXPECT_EQ(platform::lookUpAccount(0, &entry), EIO);
  }
  {
    LookupReplaced small(reinterpret_cast<void*>(&lookupWantsRoom));
    ASSERT_EQ(platform::lookUpAccount(0, &entry), 0);
    EXPECT_STREQ(entry.name, "root");
  }
  EXPECT_EQ(platform::lookUpAccount(4343, &entry), ENOENT);  // an id without an account
}

// Root's run on a file of another account's, when the database fails:
// the reason is the database's error.
TEST(AccountLookup, RootsRunSaysTheDatabasesError) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root: only root takes on an account");
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  ChangeDirectory in(dir.path);
  writeFileBytes("top10.cfg", "");
  ASSERT_EQ(chown("top10.cfg", 4343, 4343), 0);
  int fd = open("top10.cfg", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  platform::AccountChange change;
  int status;
  {
    LookupReplaced failing(reinterpret_cast<void*>(&lookupFailsWithEio));
    status = platform::takeOnOwner(fd, -1, "top10.cfg", &change);
  }
  close(fd);
  EXPECT_EQ(status, 5);
  EXPECT_FALSE(change.changed);
  EXPECT_EQ(geteuid(), 0u);
  std::string reason = diagnostic::notedReason();
  EXPECT_NE(reason.find("its entry in the account database could not be read: Input/output error"), std::string::npos)
      << reason;
}

}  // namespace

namespace {

// Reads of /etc/gshadow in pieces of a few bytes: every line spans reads.
ssize_t readInPieces(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count < 7 ? count : 7); }

// Root's folder that root's own group may write (0775, group 0), open to
// be judged; closed with the folder.
struct RootsGroupFolder {
  TempDir dir;
  int fd = -1;
  struct stat st {};
  RootsGroupFolder() {
    if (chown(dir.path.c_str(), 0, 0) == 0 && chmod(dir.path.c_str(), 0775) == 0)
      fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0 && fstat(fd, &st) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~RootsGroupFolder() {
    if (fd >= 0) close(fd);
  }
};

// The group rule reads /etc/gshadow as lines, whatever the reads give: in
// pieces of 7 bytes the judgement of a folder is the one of whole reads.
TEST(GroupRule, TheShadowFileReadInPiecesJudgesAlike) {
  if (geteuid() != 0) SKIP_OR_FAIL("needs root to read /etc/gshadow");
  RootsGroupFolder folder;
  ASSERT_GE(folder.fd, 0);
  bool whole = platform::othersMayWrite(folder.fd, folder.st, 0);
  platform::sys::setCall("read", reinterpret_cast<void*>(&readInPieces));
  bool pieces = platform::othersMayWrite(folder.fd, folder.st, 0);
  platform::sys::setCall("read", nullptr);
  EXPECT_EQ(pieces, whole);
}

}  // namespace

namespace {

// The group as the system gives it, but listing daemon as a member, as a
// group file may where /etc/gshadow does not.
int groupListingDaemon(gid_t gid, struct group* entry, char* buffer, size_t room, struct group** found) {
  int err = ::getgrgid_r(gid, entry, buffer, room, found);
  if (err || !*found) return err;
  static char daemon[] = "daemon";
  static char* members[] = {daemon, nullptr};
  entry->gr_mem = members;
  return 0;
}

// The group file's member list decides on its own: root's group 0 with no
// member is root's private one; listing another account, it is not, what
// ever /etc/gshadow says of it.
TEST(GroupRule, AGroupThatListsAnotherAccountIsNoPrivateGroup) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root: the folder is root's");
  RootsGroupFolder folder;
  ASSERT_GE(folder.fd, 0);
  EXPECT_FALSE(platform::othersMayWrite(folder.fd, folder.st, 0));
  platform::sys::setCall("getgrgid_r", reinterpret_cast<void*>(&groupListingDaemon));
  bool listed = platform::othersMayWrite(folder.fd, folder.st, 0);
  platform::sys::setCall("getgrgid_r", nullptr);
  EXPECT_TRUE(listed);
}

}  // namespace

namespace {

// /etc/gshadow as the test writes it: its member list opens a group to
// another account even where the group file lists none.
std::string shadowCopy;
int openatShadowCopy(int dir, const char* path, int flags, mode_t mode) {
  if (std::string(path) == "/etc/gshadow") return ::openat(AT_FDCWD, shadowCopy.c_str(), flags, mode);
  return ::openat(dir, path, flags, mode);
}

TEST(GroupRule, TheShadowFilesMembersAdministratorsAndPasswordOpenAGroup) {
  if (!runningAsRoot()) SKIP_OR_FAIL("needs root: the folder is root's");
  RootsGroupFolder folder;
  ASSERT_GE(folder.fd, 0);
  shadowCopy = folder.dir / "gshadow";
  struct Case {
    const char* line;
    bool others;
  } cases[] = {
      {"root:*::\n", false},          {"root:*::root\n", false},
      {"root:*::daemon\n", true},     {"root:*::root,daemon\n", true},
      {"root:*:daemon:\n", true},     {"root:$6$planted$0123::\n", true},
      {"daemon:*::bin\nroot:!::\n", false},
  };
  for (const Case& c : cases) {
    writeFileBytes(shadowCopy, c.line);
    platform::sys::setCall("openat", reinterpret_cast<void*>(&openatShadowCopy));
    bool others = platform::othersMayWrite(folder.fd, folder.st, 0);
    platform::sys::setCall("openat", nullptr);
    EXPECT_EQ(others, c.others) << c.line;
  }
}

}  // namespace
