// A run as root takes on the rights of the account that configures the
// board: whoever may write "top10.cfg" chooses every path the run opens and
// writes, so root trusts those choices no further than that account.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "platform/account.h"
#include "platform/advice.h"
#include "platform/errors.h"
#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

int refuse(const char* shown, int err, const char* reason) {
  diagnostic::note("use", shown, err, reason);
  return kAccessDenied;
}

// Root's own file: only root may write it, or the choice is another's.
int checkRootsOwn(int fd, const char* shown, const struct stat& st) {
  if (!othersMayWrite(fd, st, 0)) return 0;
  char next[200], reason[400];
  nextStep(Case::kRootsFileWritable, {.file = "top10.cfg"}, next, sizeof next);
  std::snprintf(reason, sizeof reason,
                "it belongs to root but its group or another account may write it (mode %04o): a run as root "
                "would write where that account chooses: run %s",
                static_cast<unsigned>(st.st_mode & 07777), next);
  return refuse(shown, 0, reason);
}

void describeGroup(gid_t gid, char* out, size_t room) {
  struct group entry;
  struct group* found = nullptr;
  char buffer[16384];
  if (sys::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
    char name[200];
    diagnostic::quote(found->gr_name, name, sizeof name);
    std::snprintf(out, room, "%s (gid %u)", name, static_cast<unsigned>(gid));
  } else {
    std::snprintf(out, room, "gid %u", static_cast<unsigned>(gid));
  }
}

// The path of the directory behind dirFd, for the reason; shown already
// quoted.
void directoryPath(int dirFd, char* shown, size_t room) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", dirFd);
  char path[kLinuxPathMax];
  ssize_t n = sys::readlink(self, path, sizeof path - 1);
  if (n <= 0) {
    std::snprintf(shown, room, "%s", "the directory that holds it");
    return;
  }
  path[n] = '\0';
  diagnostic::quote(path, shown, room);
}

// The directory dirFd holds the file of owner: no account but owner and
// root may rename another file over it, or a run as root would take that
// account's choices for the owner's.
int checkFolder(const char* shown, int dirFd, uid_t owner) {
  struct stat dir;
  if (sys::fstat(dirFd, &dir) != 0) return refuse(shown, errno, nullptr);
  if (!othersMayReplaceIn(dirFd, dir, owner)) return 0;
  char folder[kLinuxPathMax];
  directoryPath(dirFd, folder, sizeof folder);
  char folderOwner[300], fileOwner[300], who[400], mend[kLinuxPathMax + 1000];
  describeAccount(dir.st_uid, folderOwner, sizeof folderOwner);
  describeAccount(owner, fileOwner, sizeof fileOwner);
  Case refusal;
  if (dir.st_uid != owner && dir.st_uid != 0) {
    // Not the board's own file: whoever put it there chose its paths.
    std::snprintf(who, sizeof who, "its owner %s", folderOwner);
    refusal = Case::kPlantedConfig;
  } else if (owner == 0 && (dir.st_mode & S_ISVTX)) {
    // A sticky bit keeps others from renaming root's file, not from
    // moving in a file of root's under that name.
    std::snprintf(who, sizeof who, "%s", "every account move in a file of root's under that name to");
    refusal = Case::kRootsFolderOpenToAll;
  } else if (dir.st_mode & S_IWOTH) {
    std::snprintf(who, sizeof who, "%s", "every account");
    refusal = owner == 0 ? Case::kRootsFolderOpenToAll : Case::kFolderOpenToAll;
  } else {
    char group[300];
    describeGroup(dir.st_gid, group, sizeof group);
    std::snprintf(who, sizeof who, "the other members of group %s (or an account its ACL names)", group);
    refusal = Case::kFolderOpenToGroup;
  }
  nextStep(refusal, {.folder = folder, .file = "top10.cfg", .owner = fileOwner, .account = folderOwner}, mend,
           sizeof mend);
  char reason[3 * kLinuxPathMax];
  std::snprintf(reason, sizeof reason,
                "it belongs to %s, but the directory %s that holds it (owner %s, mode %04o) lets %s replace it, "
                "and a run as root would then write where they choose: run %s, or keep top10.cfg in a "
                "directory that no other account may write",
                fileOwner, folder, folderOwner, static_cast<unsigned>(dir.st_mode & 07777), who, mend);
  return refuse(shown, 0, reason);
}

// The directories through which the file is reached: the current one (as
// held, whatever its name now) and the one that holds what a followed
// link led to.
int checkFolders(const char* shown, int folderFd, uid_t owner) {
  int here = openAt(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (here < 0) return refuse(shown, errno, nullptr);
  int err = checkFolder(shown, here, owner);
  struct stat a, b;
  bool same = folderFd < 0 || (sys::fstat(here, &a) == 0 && sys::fstat(folderFd, &b) == 0 &&
                               a.st_dev == b.st_dev && a.st_ino == b.st_ino);
  if (!err && !same) err = checkFolder(shown, folderFd, owner);
  sys::close(here);
  return err;
}

}  // namespace

int lookUpAccount(uid_t uid, AccountEntry* entry) {
  // One buffer, of the size the system suggests, grown while it is too
  // small for the entry.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t room = suggested > 0 ? static_cast<size_t>(suggested) : 16384;
  for (;;) {
    char* buffer = static_cast<char*>(std::malloc(room));
    if (!buffer) return ENOMEM;
    struct passwd pw;
    struct passwd* found = nullptr;
    int err = sys::getpwuid_r(uid, &pw, buffer, room, &found);
    if (err == -1) err = errno;  // a call the table failed
    if (err == 0 && found) {
      std::snprintf(entry->name, sizeof entry->name, "%s", found->pw_name);
      entry->gid = found->pw_gid;
    }
    std::free(buffer);
    if (err == ERANGE && room < (1u << 24)) {
      room *= 2;
      continue;
    }
    if (err) return err;
    return found ? 0 : ENOENT;
  }
}

void describeAccount(uint32_t uid, char* out, size_t room) {
  AccountEntry entry;
  if (lookUpAccount(static_cast<uid_t>(uid), &entry) == 0) {
    char name[200];
    diagnostic::quote(entry.name, name, sizeof name);
    std::snprintf(out, room, "%s (uid %u)", name, static_cast<unsigned>(uid));
  } else {
    std::snprintf(out, room, "uid %u", static_cast<unsigned>(uid));
  }
}

namespace {

// Set once the run has become another account: the standard streams it
// was given are then root's, not the account's (safe_walk_posix.cc).
bool accountTakenOn = false;

// The run becomes the account uid: its groups from the account database,
// then its group and user ids, real, effective and saved.
int becomeAccount(uid_t uid, const char* shown, AccountChange* change) {
  AccountEntry found;
  int err = lookUpAccount(uid, &found);
  if (err) {
    char reason[600], next[200];
    nextStep(Case::kOwnerWithoutAccount, {.file = shown}, next, sizeof next);
    if (err == ENOENT)
      std::snprintf(reason, sizeof reason, "it belongs to uid %u, which has no entry in the account database: %s",
                    static_cast<unsigned>(uid), next);
    else
      std::snprintf(reason, sizeof reason, "it belongs to uid %u, and its entry in the account database could not "
                    "be read: %s", static_cast<unsigned>(uid), std::strerror(err));
    return refuse(shown, 0, reason);
  }
  // Groups first: once the user id is the account's, they cannot be set.
  if (sys::initgroups(found.name, found.gid) != 0) return refuse(shown, errno, nullptr);
  if (sys::setresgid(found.gid, found.gid, found.gid) != 0) return refuse(shown, errno, nullptr);
  if (sys::setresuid(uid, uid, uid) != 0) return refuse(shown, errno, nullptr);
  // No way back to root may be left, or the change was for show.
  if (sys::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) == 0 || sys::geteuid() == 0 || sys::getuid() == 0)
    return refuse(shown, 0, "the run could still become root again after it took on the file's owner");
  change->changed = true;
  change->uid = static_cast<uint32_t>(uid);
  accountTakenOn = true;
  return 0;
}

}  // namespace

bool tookOnAnAccount() { return accountTakenOn; }

int takeOnOwner(int fd, int folderFd, const char* shown, AccountChange* change) {
  change->changed = false;
  change->uid = static_cast<uint32_t>(sys::geteuid());
  if (change->uid != 0) return 0;
  struct stat st;
  if (sys::fstat(fd, &st) != 0) return refuse(shown, errno, nullptr);
  if (int err = checkFolders(shown, folderFd, st.st_uid)) return err;
  if (st.st_uid == 0) return checkRootsOwn(fd, shown, st);
  return becomeAccount(st.st_uid, shown, change);
}

namespace {

// A folder of root's (what, as the reason names it) that another account
// may write: the host tool, as root, refuses to write there.
int refuseRootsWritable(const char* path, const char* what, const struct stat& st) {
  char reason[240];
  std::snprintf(reason, sizeof reason,
                "%s belongs to root but another account may write it (mode %04o): as root, the tool would write "
                "where that account chooses",
                what, static_cast<unsigned>(st.st_mode & 07777));
  return refuse(path, 0, reason);
}

// The host tool's directory fd, opened where a walk saw seen: the tool takes
// on its owner, or stays root where only root may write it; refused with 5
// when it is not what the walk saw, or another account may write root's.
int takeOnOpenedDirectory(const char* path, int fd, const struct stat& seen, AccountChange* change) {
  struct stat st;
  if (sys::fstat(fd, &st) != 0) return refuse(path, errno, nullptr);
  if (!sameEntry(st, seen)) return refuse(path, 0, "it changed while it was being opened");
  if (st.st_uid != 0) return becomeAccount(st.st_uid, path, change);
  if (!othersMayReplaceIn(fd, st, 0)) return 0;
  return refuseRootsWritable(path, "it", st);
}

}  // namespace

int takeOnDirectoryOwner(const char* path, AccountChange* change) {
  change->changed = false;
  change->uid = static_cast<uint32_t>(sys::geteuid());
  if (change->uid != 0) return 0;
  WalkedTarget t;
  int err = walkToTarget(path, Spelling::kExact, WalkFor::kDirectory, &t);
  // Missing: the tool makes it, or fails on it, as the running user.
  if (err == kPathNotFound || err == kFileNotFound) return 0;
  if (err) return err;
  int fd = t.exists && S_ISDIR(t.st.st_mode) ? openAt(t.dirFd, t.name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                             : -1;
  sys::close(t.dirFd);
  if (fd < 0) return 0;
  err = takeOnOpenedDirectory(path, fd, t.st, change);
  sys::close(fd);
  return err;
}

namespace {

// Makes dir (an open directory) the current one.
int enter(const char* path, int dir, bool* entered) {
  if (sys::fchdir(dir) != 0) return refuse(path, errno, nullptr);
  *entered = true;
  return 0;
}

// The directory at t, missing: the folder that would hold it decides whose
// it is. Made as that account, and opened; what was opened must be what
// this run made.
int makeAndOpen(const char* path, const WalkedTarget& t, AccountChange* change, int* fd) {
  struct stat parent;
  if (sys::fstat(t.dirFd, &parent) != 0) return refuse(path, errno, nullptr);
  if (parent.st_uid != 0) {
    if (int err = becomeAccount(parent.st_uid, path, change)) return err;
  } else if (!(parent.st_mode & S_ISVTX) && othersMayWrite(t.dirFd, parent, 0)) {
    return refuseRootsWritable(path, "the folder that would hold it", parent);
  }
  if (sys::mkdirat(t.dirFd, t.name, 0777) != 0) {
    if (errno == EEXIST) return refuse(path, 0, "it was made by someone else while the tool was about to make it");
    int err = errno;
    diagnostic::note("make", path, err);
    return errorForErrno(err, true);
  }
  *fd = openAt(t.dirFd, t.name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (*fd < 0 || sys::fstat(*fd, &st) != 0 || st.st_uid != sys::geteuid())
    return refuse(path, 0, "it was replaced between its making and its open");
  return 0;
}

}  // namespace

int enterHostDirectory(const char* path, AccountChange* change, bool* entered) {
  *entered = false;
  change->changed = false;
  change->uid = static_cast<uint32_t>(sys::geteuid());
  if (change->uid != 0) return 0;
  WalkedTarget t;
  if (int err = walkToTarget(path, Spelling::kExact, WalkFor::kDirectory, &t)) return err;
  int fd = -1, err = 0;
  if (!t.exists) {
    err = makeAndOpen(path, t, change, &fd);
  } else if (S_ISDIR(t.st.st_mode)) {
    fd = openAt(t.dirFd, t.name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    err = fd < 0 ? refuse(path, 0, "it changed while it was being opened")
                 : takeOnOpenedDirectory(path, fd, t.st, change);
  }
  // Not a directory: left to the tool, which says so.
  if (!err && fd >= 0) err = enter(path, fd, entered);
  if (fd >= 0) sys::close(fd);
  sys::close(t.dirFd);
  return err;
}

}  // namespace platform
