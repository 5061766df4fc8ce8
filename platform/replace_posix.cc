// Outputs and "top10.cfg": a new file is written beside the target and put
// in its place once complete, so that no failure, signal or power cut
// leaves a half-written file. Two steps: classify the target (what it is,
// whether it can be renamed over), then create the new file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "platform/errors.h"
#include "platform/replace.h"
#include "platform/probe.h"
#include "platform/advice.h"
#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

int noteFailure(Replacement* r, const char* operation, int err) {
  diagnostic::note(operation, r->shownPath, err);
  return errorForErrno(err, true);
}

int refuseTarget(Replacement* r, const char* reason) {
  diagnostic::note("create", r->shownPath, 0, reason);
  return kAccessDenied;
}

void closeDescriptors(Replacement* r) {
  if (r->dirFd >= 0) sys::close(r->dirFd);
  r->dirFd = -1;
  if (r->targetFd >= 0) sys::close(r->targetFd);
  r->targetFd = -1;
}

bool isSticky(int dirFd) {
  struct stat dir;
  return sys::fstat(dirFd, &dir) == 0 && (dir.st_mode & S_ISVTX);
}

// A rename over the target is refused in a sticky directory (such as a
// shared 1777 one) unless the file or the directory is ours.
bool stickyRefusesRename(int dirFd, const struct stat& target) {
  struct stat dir;
  if (sys::fstat(dirFd, &dir) != 0 || !(dir.st_mode & S_ISVTX)) return false;
  uid_t me = sys::geteuid();
  return me != 0 && target.st_uid != me && dir.st_uid != me;
}

// In a sticky directory another account may have planted the target: only
// a file of our own is written in place there (the walk has already
// refused a name with a second link, which may be anyone's file).
int checkInPlaceInSticky(Replacement* r, const struct stat& st) {
  if (st.st_uid == sys::geteuid()) return 0;
  return refuseTarget(r, "the directory is sticky and the file belongs to another account, so it is neither replaced "
                         "nor written in place");
}

// A regular target about to be written in place: in a sticky directory
// only our own; and for a run that stays root, none with a second link,
// which may lead to any file of root's (another account made the link
// while it could, and root writes with every right).
int checkWrittenInPlace(Replacement* r, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return 0;
  if (isSticky(r->dirFd))
    if (int err = checkInPlaceInSticky(r, st)) return err;
  if (st.st_nlink > 1 && sys::geteuid() == 0) {
    char next[200], reason[400];
    nextStep(Case::kLinkedInPlace, {}, next, sizeof next);
    std::snprintf(reason, sizeof reason,
                  "it has %ju links and would be written in place by a run as root, which may write any file a "
                  "link leads to: %s",
                  static_cast<uintmax_t>(st.st_nlink), next);
    return refuseTarget(r, reason);
  }
  return 0;
}

// What the target is, and so how it is written. Fills keepMode and inPlace.
int classifyTarget(Replacement* r, const WalkedTarget& t) {
  if (!t.exists) return 0;
  const struct stat& st = t.st;
  if (S_ISDIR(st.st_mode)) return noteFailure(r, "create", EISDIR);
  if (S_ISREG(st.st_mode) && noWriteBit(st)) return refuseTarget(r, "read-only: no write permission bit is set");
  // A device is no output of a run, but /dev/null: /dev/tty is whoever
  // started it.
  if ((S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && !isNullDevice(st))
    return refuseTarget(r, "a device, and of the devices only /dev/null is read or written by name");
  // A FIFO planted by another account would hold every run.
  if (!S_ISREG(st.st_mode) && st.st_uid != sys::geteuid() && st.st_uid != 0) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "not a regular file, and it belongs to uid %u, neither this user nor root",
                  static_cast<unsigned>(st.st_uid));
    return refuseTarget(r, reason);
  }
  if (sys::faccessat(r->dirFd, t.name, W_OK, AT_EACCESS) != 0) return noteFailure(r, "create", errno);
  // Devices and FIFOs are written as they are; so is a file that we may
  // write but not rename over, when it is ours alone.
  r->inPlace = !S_ISREG(st.st_mode) || stickyRefusesRename(r->dirFd, st);
  if (r->inPlace)
    if (int err = checkWrittenInPlace(r, st)) return err;
  r->keepMode = true;
  // A bulletin or a listing is never a program: no set-id bits.
  r->mode = st.st_mode & 0777;
  r->owner = st.st_uid;
  r->group = st.st_gid;
  return 0;
}

// What the kernel takes from a file that anyone without CAP_FSETID writes,
// taken by root too: the set-id bits and the file capabilities.
int dropProgramRights(int fd, const struct stat& st) {
  if ((st.st_mode & (S_ISUID | S_ISGID)) && sys::fchmod(fd, st.st_mode & 0777) != 0) return errno;
  if (sys::fremovexattr(fd, kCapabilityAttribute) != 0 && errno != ENODATA && errno != ENOTSUP && errno != EPERM)
    return errno;
  return 0;
}

// Opens the target itself. O_NOFOLLOW and the check of what was opened
// keep a link or another file swapped in meanwhile from being written.
// Only the open of a FIFO that the walk saw waits (for its reader): a FIFO
// swapped in for a file fails the open at once (ENXIO) instead.
int openInPlace(Replacement* r, const WalkedTarget& t) {
  bool fifo = S_ISFIFO(t.st.st_mode);
  int f = openAt(r->dirFd, r->targetName,
                 O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (S_ISREG(t.st.st_mode) ? O_TRUNC : 0) |
                     (fifo ? 0 : O_NONBLOCK));
  if (f < 0) {
    if (errno == ELOOP || errno == ENOENT || (errno == ENXIO && !fifo)) return changedMeanwhile("create", r->shownPath, t);
    return noteFailure(r, "create", errno);
  }
  struct stat now;
  if (sys::fstat(f, &now) != 0 || !sameEntry(now, t.st)) {
    sys::close(f);
    return changedMeanwhile("create", r->shownPath, t);
  }
  int flags = sys::fcntl(f, F_GETFL, 0);
  if (flags < 0 || sys::fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int err = errno;
    sys::close(f);
    return noteFailure(r, "create", err);
  }
  if (S_ISREG(now.st_mode))
    if (int err = dropProgramRights(f, now)) {
      sys::close(f);
      return noteFailure(r, "create", err);
    }
  r->fd = f;
  diagnostic::nameFile(f, r->shownPath);
  return 0;
}

// A path of this process's own descriptor is written through it as it is:
// its offset and append mode stay, and what it leads to is never reopened.
// A probe only asks whether it could be written.
int useOwnDescriptor(Replacement* r, int own, bool probe) {
  int flags = sys::fcntl(own, F_GETFL, 0);
  if (flags < 0) return noteFailure(r, "create", errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return refuseTarget(r, "the descriptor is open for reading only");
  if (probe) return 0;
  int f = sys::fcntl(own, F_DUPFD_CLOEXEC, 3);
  if (f < 0) return noteFailure(r, "create", errno);
  r->fd = f;
  r->inPlace = true;
  diagnostic::nameFile(f, r->shownPath);
  return 0;
}

// The new file, unnamed until it is complete where the file system allows
// it (nothing is left behind even after SIGKILL), named and locked
// otherwise. Either way it is locked: the link beside the target that an
// unnamed file gets for an instant is no stray either.
int createNewFile(Replacement* r) {
  removeStaleTemporaries(r->dirFd, r->targetName);
  // Asked for each file: a run writes one or two.
  if (sys::access("/proc/self/fd", X_OK) == 0) {
    int f = openAt(r->dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (f >= 0) {
      lockTemporary(f);
      r->fd = f;
      r->unnamed = true;
      diagnostic::nameFile(f, r->shownPath);
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  int f = -1;
  if (int err = createLockedTemporary(r->dirFd, r->targetName, r->tempName, sizeof r->tempName, &f)) return err;
  r->fd = f;
  diagnostic::nameFile(f, r->shownPath);
  return 0;
}

// The target's owner, group, attributes and mode as far as we may give
// them: the owner needs root, the group a member of it. The mode comes
// after the attributes, which may carry an ACL that sets the group bits.
int applyMode(Replacement* r) {
  mode_t mode;
  if (r->keepMode) {
    mode = r->mode;
    if (sys::fchown(r->fd, r->owner, r->group) != 0) sys::fchown(r->fd, static_cast<uid_t>(-1), r->group);
    if (r->targetFd >= 0)
      if (int err = copyAttributes(r->targetFd, r->fd)) return err;
  } else {
    mode_t mask = sys::umask(0);
    sys::umask(mask);
    mode = 0666 & ~mask;
  }
  if (sys::fchmod(r->fd, mode) != 0) return errno;
  return 0;
}

void clearReplacement(Replacement* r) {
  r->written = 0;
  r->fd = -1;
  r->dirFd = -1;
  r->targetFd = -1;
  r->isStdout = false;
  r->inPlace = false;
  r->unnamed = false;
  r->keepMode = false;
  r->tempName[0] = '\0';
  r->targetName[0] = '\0';
  r->shownPath[0] = '\0';
}

// A new file for a regular target, or the target itself where no new file
// can be made beside it.
int beginNewFile(Replacement* r, const WalkedTarget& t) {
  if (t.exists) {
    if (int e = openForAttributes(r->dirFd, r->targetName, &r->targetFd))
      return e == ELOOP || e == ENOENT ? changedMeanwhile("create", r->shownPath, t) : noteFailure(r, "create", e);
    struct stat now;
    if (sys::fstat(r->targetFd, &now) != 0) return noteFailure(r, "create", errno);
    if (!sameEntry(now, t.st)) return changedMeanwhile("create", r->shownPath, t);
  }
  int e = createNewFile(r);
  if (e == 0) return 0;
  // A directory we may not add to: an existing writable target is still
  // written in place, as the host would (in a sticky one, only our own).
  if (!t.exists || (e != EACCES && e != EPERM)) return noteFailure(r, "create", e);
  if (int err = checkWrittenInPlace(r, t.st)) return err;
  r->inPlace = true;
  return openInPlace(r, t);
}

}  // namespace

int beginReplace(const PString& path, Replacement* r) {
  if (path.length == 0) {
    clearReplacement(r);
    r->fd = 1;
    r->inPlace = true;
    r->isStdout = true;
    return 0;
  }
  char used[kLinuxPathMax];
  slashPath(path, used);
  return beginReplacePath(used, Spelling::kHost, r);
}

namespace {

// Tells a probe of each directory on the way that another account may
// write, when the run is root's.
struct WayWatch {
  const OutputWatch* watch;
};

void watchTheWay(void* user, const char* walked, int fd, const struct stat& st) {
  const OutputWatch& w = *static_cast<WayWatch*>(user)->watch;
  if (!othersMayWrite(fd, st)) return;
  char name[kLinuxPathMax + 2];
  std::snprintf(name, sizeof name, "%s%s", walked[0] ? walked : ".", endsInSlash(walked) ? "" : "/");
  w.openToOthers(w.user, name, static_cast<uint32_t>(st.st_uid), static_cast<uint32_t>(st.st_mode & 07777));
}

// What a probe stops at once the target is classified: whether a new file
// could be made beside it, or it would be written in place.
int probeTarget(Replacement* r, const WalkedTarget& t, const OutputWatch& watch) {
  if (!r->inPlace && sys::faccessat(r->dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    // As beginNewFile does when it may not add to the directory.
    int e = errno;
    if (!t.exists || (e != EACCES && e != EPERM)) return noteFailure(r, "create", e);
    if (int err = checkWrittenInPlace(r, t.st)) return err;
    r->inPlace = true;
  }
  if (r->inPlace && S_ISREG(t.st.st_mode)) watch.inPlace(watch.user, r->shownPath);
  return 0;
}

int beginReplaceOnce(const char* path, Spelling spelling, Replacement* r, const OutputWatch* probe) {
  clearReplacement(r);
  std::snprintf(r->shownPath, sizeof r->shownPath, "%s", path);
  WalkedTarget t;
  WayWatch way{probe};
  WalkObserver observer{watchTheWay, &way};
  bool watchWay = probe && sys::geteuid() == 0;
  if (int err = walkToTarget(r->shownPath, spelling, WalkFor::kCreate, &t, watchWay ? &observer : nullptr)) return err;
  if (t.ownFd >= 0) {
    sys::close(t.dirFd);
    return useOwnDescriptor(r, t.ownFd, probe != nullptr);
  }
  r->dirFd = t.dirFd;
  std::snprintf(r->targetName, sizeof r->targetName, "%s", t.name);
  int err = classifyTarget(r, t);
  if (!err && probe) err = probeTarget(r, t, *probe);
  else if (!err) err = r->inPlace ? openInPlace(r, t) : beginNewFile(r, t);
  if (err || r->inPlace || probe) closeDescriptors(r);
  return err;
}

int replaceByRule(const char* path, Spelling spelling, Replacement* r, const OutputWatch* probe) {
  // A target that a writer replaces meanwhile is walked to again.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int err = beginReplaceOnce(path, spelling, r, probe);
    if (err != kNameChanged) return err;
  }
  return keptChanging("create", path);
}

}  // namespace

int beginReplacePath(const char* path, Spelling spelling, Replacement* r) {
  return replaceByRule(path, spelling, r, nullptr);
}

int prepareReplace(const PString& path, Replacement* r, const OutputWatch& watch) {
  clearReplacement(r);
  if (path.length == 0) return 0;  // standard output
  char used[kLinuxPathMax];
  slashPath(path, used);
  return replaceByRule(used, Spelling::kHost, r, &watch);
}

int probeFolder(const PString& path, bool forOutputs, const OutputWatch& watch) {
  if (path.length == 0) return 0;  // the current directory
  char used[kLinuxPathMax];
  slashPath(path, used);
  WalkedTarget t;
  WayWatch way{&watch};
  WalkObserver observer{watchTheWay, &way};
  bool watchWay = forOutputs && sys::geteuid() == 0;
  if (int err = walkToTarget(used, Spelling::kHost, WalkFor::kDirectory, &t, watchWay ? &observer : nullptr))
    return err;
  int err = 0;
  if (!t.exists || !S_ISDIR(t.st.st_mode)) {
    // What opening a file in it would meet.
    diagnostic::note("open", used, t.exists ? ENOTDIR : ENOENT);
    err = kPathNotFound;
  } else if (watchWay) {
    // The walk ends beside the directory, not in it.
    watchTheWay(&way, used, -1, t.st);
  }
  sys::close(t.dirFd);
  return err;
}

int makeDirectory(const char* path, Spelling spelling) {
  WalkedTarget t;
  if (int err = walkToTarget(path, spelling, WalkFor::kDirectory, &t)) return err;
  int err = 0;
  if (t.exists && !S_ISDIR(t.st.st_mode)) err = ENOTDIR;
  else if (!t.exists && sys::mkdirat(t.dirFd, t.name, 0777) != 0 && errno != EEXIST) err = errno;
  sys::close(t.dirFd);
  if (!err) return 0;
  diagnostic::note("create", path, err);
  return err == ENOTDIR ? kAccessDenied : errorForErrno(err, true);
}

void startWriteback(Replacement& r, size_t count) {
  if (r.inPlace || count == 0) return;
  // Only a hint: whether it works changes nothing but the time fsync takes.
  sys::sync_file_range(r.fd, r.written, static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
  r.written += static_cast<int64_t>(count);
}

namespace {

// The complete unnamed file gets a name: the target's own when there is no
// target, otherwise one beside it, renamed over the target at once, so that
// a SIGKILL leaves a stray name only in the instant between the two calls
// (and the next run removes it: the name leads to a locked file).
int nameTheNewFile(Replacement* r) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", r->fd);
  if (sys::linkat(AT_FDCWD, self, r->dirFd, r->targetName, AT_SYMLINK_FOLLOW) == 0) {
    r->unnamed = false;
    return 0;
  }
  if (errno != EEXIST) return errno;
  int e = EEXIST;
  for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
    temporaryName(r->targetName, static_cast<unsigned>(attempt), r->tempName, sizeof r->tempName);
    e = sys::linkat(AT_FDCWD, self, r->dirFd, r->tempName, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  if (e) {
    r->tempName[0] = '\0';
    return e;
  }
  r->unnamed = false;
  if (sys::renameat(r->dirFd, r->tempName, r->dirFd, r->targetName) != 0) return errno;
  r->tempName[0] = '\0';
  return 0;
}

int closeNewFile(Replacement* r) {
  int fd = r->fd;
  r->fd = -1;
  diagnostic::forgetFile(fd);
  return sys::close(fd) != 0 && errno != EINTR ? errno : 0;
}

}  // namespace

int commitReplace(Replacement* r) {
  if (r->isStdout) return 0;
  if (r->inPlace) {
    int err = closeNewFile(r);
    closeDescriptors(r);
    return err ? noteFailure(r, "write", err) : 0;
  }
  int err = applyMode(r);
  if (!err && sys::fsync(r->fd) != 0) err = errno;
  if (err) {
    abandonReplace(r);
    closeNewFile(r);
    closeDescriptors(r);
    return noteFailure(r, "write", err);
  }
  if (r->unnamed) {
    err = nameTheNewFile(r);
  } else if (sys::renameat(r->dirFd, r->tempName, r->dirFd, r->targetName) == 0) {
    r->tempName[0] = '\0';
  } else {
    err = errno;
  }
  if (err) {
    abandonReplace(r);
    closeNewFile(r);
    closeDescriptors(r);
    return noteFailure(r, "replace", err);
  }
  // The file is in place; its data were synced before it got there.
  if (int e = closeNewFile(r)) err = e;
  if (err) {
    closeDescriptors(r);
    return noteFailure(r, "write", err);
  }
  // The new name is durable only once the directory is.
  int dir = openAt(r->dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0 && sys::fsync(dir) != 0 && errno != EINVAL) err = errno;
  if (dir >= 0) sys::close(dir);
  closeDescriptors(r);
  if (!err) return 0;
  char reason[300];
  std::snprintf(reason, sizeof reason, "the new file is in place, but its directory could not be synced: %s",
                std::strerror(err));
  diagnostic::note("sync", r->shownPath, 0, reason);
  return errorForErrno(err, true);
}

void abandonReplace(Replacement* r) {
  if (r->tempName[0] && r->dirFd >= 0) {
    sys::unlinkat(r->dirFd, r->tempName, 0);
    r->tempName[0] = '\0';
  }
}

}  // namespace platform
