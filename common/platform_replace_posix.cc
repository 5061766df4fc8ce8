// Outputs and "top10.cfg": a new file is written beside the target and put
// in its place once complete, so that no failure, signal or power cut
// leaves a half-written file. Two steps: classify the target (what it is,
// whether it can be renamed over), then create the new file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "diagnostic.h"
#include "failure.h"
#include "platform.h"
#include "posix_files.h"

namespace platform {

namespace {

int noteFailure(Replacement* r, const char* operation, int err) {
  diagnostic::note(operation, r->shownPath, err);
  return errorForErrno(err, true);
}

void closeDir(Replacement* r) {
  if (r->dirFd >= 0) close(r->dirFd);
  r->dirFd = -1;
}

// A rename over the target is refused in a sticky directory (such as a
// shared 1777 one) unless the file or the directory is ours.
bool stickyRefusesRename(int dirFd, const struct stat& target) {
  struct stat dir;
  if (fstat(dirFd, &dir) != 0 || !(dir.st_mode & S_ISVTX)) return false;
  uid_t me = geteuid();
  return me != 0 && target.st_uid != me && dir.st_uid != me;
}

// What the target is, and so how it is written. Fills keepMode and inPlace.
int classifyTarget(Replacement* r, const WalkedTarget& t) {
  if (!t.exists) return 0;
  const struct stat& st = t.st;
  if (S_ISDIR(st.st_mode)) return noteFailure(r, "create", EISDIR);
  if (S_ISREG(st.st_mode) && noWriteBit(st)) {
    diagnostic::note("create", r->shownPath, 0, "read-only: no write permission bit is set");
    return kAccessDenied;
  }
  if (faccessat(r->dirFd, t.name, W_OK, AT_EACCESS) != 0) return noteFailure(r, "create", errno);
  // Devices and FIFOs are written as they are; so is a file that we may
  // write but not rename over.
  r->inPlace = !S_ISREG(st.st_mode) || stickyRefusesRename(r->dirFd, st);
  r->keepMode = true;
  r->mode = st.st_mode & 07777;
  r->owner = st.st_uid;
  r->group = st.st_gid;
  return 0;
}

// Opens the target itself. O_NOFOLLOW and the check of what was opened
// keep a link or another file swapped in meanwhile from being written.
int openInPlace(Replacement* r, const WalkedTarget& t) {
  int follow = t.magicLink ? 0 : O_NOFOLLOW;
  int f = openAt(r->dirFd, r->targetName,
                 O_WRONLY | follow | O_CLOEXEC | O_NOCTTY | (S_ISREG(t.st.st_mode) ? O_TRUNC : 0));
  if (f < 0) return noteFailure(r, "create", errno == ELOOP ? EACCES : errno);
  struct stat now;
  if (fstat(f, &now) != 0 || now.st_ino != t.st.st_ino || now.st_dev != t.st.st_dev) {
    close(f);
    diagnostic::note("create", r->shownPath, 0, "the file was replaced while it was being opened");
    return kAccessDenied;
  }
  r->fd = f;
  diagnostic::nameFile(f, r->shownPath);
  return 0;
}

void randomName(const char* target, char* out, size_t room) {
  static unsigned counter;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long value = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 16) ^
                        (++counter * 2654435761UL);
  std::snprintf(out, room, ".%.200s.%06lx", target, value & 0xFFFFFF);
}

// A new file with a name of its own beside the target.
int createNamed(Replacement* r) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    randomName(r->targetName, r->tempName, sizeof r->tempName);
    int f = openAt(r->dirFd, r->tempName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f >= 0) {
      r->fd = f;
      diagnostic::nameFile(f, r->shownPath);
      return 0;
    }
    if (errno != EEXIST) {
      r->tempName[0] = '\0';
      return errno;
    }
  }
  r->tempName[0] = '\0';
  return EEXIST;
}

// The new file, unnamed until it is complete where the file system allows
// it (nothing is left behind even after SIGKILL), named otherwise.
int createNewFile(Replacement* r) {
  static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
  if (procMounted) {
    int f = openAt(r->dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (f >= 0) {
      r->fd = f;
      r->unnamed = true;
      diagnostic::nameFile(f, r->shownPath);
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return createNamed(r);
}

// The target's mode, group and owner as far as we may give them: the owner
// needs root, the group a member of it. A set-id bit is dropped when its
// id could not be kept.
int applyMode(Replacement* r) {
  mode_t mode;
  if (r->keepMode) {
    mode = r->mode;
    if (fchown(r->fd, r->owner, r->group) != 0) {
      mode &= ~static_cast<mode_t>(S_ISUID);
      if (fchown(r->fd, static_cast<uid_t>(-1), r->group) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(r->fd, mode) != 0) return errno;
  return 0;
}

void clearReplacement(Replacement* r) {
  r->written = 0;
  r->fd = -1;
  r->dirFd = -1;
  r->isStdout = false;
  r->inPlace = false;
  r->unnamed = false;
  r->keepMode = false;
  r->tempName[0] = '\0';
  r->targetName[0] = '\0';
  r->shownPath[0] = '\0';
}

}  // namespace

int beginReplace(const PString& path, Replacement* r) {
  clearReplacement(r);
  if (path.length == 0) {
    r->fd = 1;
    r->inPlace = true;
    r->isStdout = true;
    return 0;
  }
  slashPath(path, r->shownPath);
  if (endsInSlash(r->shownPath)) {
    // Names a directory, not a file: 5 when there is one, 3 when not.
    struct stat st;
    bool isDir = stat(r->shownPath, &st) == 0 && S_ISDIR(st.st_mode);
    diagnostic::note("create", r->shownPath, isDir ? EISDIR : ENOENT);
    return isDir ? kAccessDenied : kPathNotFound;
  }
  WalkedTarget t;
  if (int err = walkToTarget(r->shownPath, &t)) return err;
  r->dirFd = t.dirFd;
  std::snprintf(r->targetName, sizeof r->targetName, "%s", t.name);
  int err = classifyTarget(r, t);
  if (!err && r->inPlace) err = openInPlace(r, t);
  if (err) {
    closeDir(r);
    return err;
  }
  if (r->inPlace) return 0;
  if (int e = createNewFile(r)) {
    // A directory we may not add to: an existing writable target is
    // still written in place, as the host would.
    if (t.exists && (e == EACCES || e == EPERM)) {
      r->inPlace = true;
      err = openInPlace(r, t);
    } else {
      err = noteFailure(r, "create", e);
    }
    if (err) closeDir(r);
    return err;
  }
  if (int e = applyMode(r)) {
    abandonReplace(r);
    closeDir(r);
    return noteFailure(r, "create", e);
  }
  return 0;
}

void startWriteback(Replacement& r, size_t count) {
  if (r.inPlace || count == 0) return;
  // Only a hint: whether it works changes nothing but the time fsync takes.
  sync_file_range(r.fd, r.written, static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
  r.written += static_cast<int64_t>(count);
}

namespace {

// The complete unnamed file gets a name: the target's own when there is no
// target, otherwise one beside it, renamed over the target at once, so that
// a SIGKILL leaves a stray name only in the instant between the two calls.
int nameTheNewFile(Replacement* r) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", r->fd);
  if (linkat(AT_FDCWD, self, r->dirFd, r->targetName, AT_SYMLINK_FOLLOW) == 0) {
    r->unnamed = false;
    return 0;
  }
  if (errno != EEXIST) return errno;
  int e = EEXIST;
  for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
    randomName(r->targetName, r->tempName, sizeof r->tempName);
    e = linkat(AT_FDCWD, self, r->dirFd, r->tempName, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  if (e) {
    r->tempName[0] = '\0';
    return e;
  }
  r->unnamed = false;
  if (renameat(r->dirFd, r->tempName, r->dirFd, r->targetName) != 0) return errno;
  r->tempName[0] = '\0';
  return 0;
}

int closeNewFile(Replacement* r) {
  int fd = r->fd;
  r->fd = -1;
  diagnostic::forgetFile(fd);
  return close(fd) != 0 && errno != EINTR ? errno : 0;
}

}  // namespace

int commitReplace(Replacement* r) {
  if (r->isStdout) return 0;
  if (r->inPlace) {
    int err = closeNewFile(r);
    closeDir(r);
    return err ? noteFailure(r, "write", err) : 0;
  }
  if (fsync(r->fd) != 0) {
    int err = errno;
    abandonReplace(r);
    return noteFailure(r, "write", err);
  }
  int err = 0;
  if (r->unnamed) {
    err = nameTheNewFile(r);
  } else if (renameat(r->dirFd, r->tempName, r->dirFd, r->targetName) == 0) {
    r->tempName[0] = '\0';
  } else {
    err = errno;
  }
  if (err) {
    abandonReplace(r);
    closeNewFile(r);
    closeDir(r);
    return noteFailure(r, "replace", err);
  }
  // The file is in place; its data were synced before it got there.
  if (int e = closeNewFile(r)) err = e;
  // The new name is durable only once the directory is.
  int dir = openAt(r->dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!err && dir >= 0 && fsync(dir) != 0 && errno != EINVAL) err = errno;
  if (dir >= 0) close(dir);
  closeDir(r);
  return err ? noteFailure(r, "write", err) : 0;
}

void abandonReplace(Replacement* r) {
  if (r->tempName[0] && r->dirFd >= 0) {
    unlinkat(r->dirFd, r->tempName, 0);
    r->tempName[0] = '\0';
  }
}

}  // namespace platform
