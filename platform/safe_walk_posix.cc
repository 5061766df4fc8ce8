// Resolving the path of a file that is about to be opened, created or
// replaced. An account that may write to a directory on the way must not
// be able to point the program somewhere else by a symbolic link: every
// link is read through a descriptor of the link itself and judged by its
// owner, and every directory is held open, so nothing can be swapped in
// between. A hard link is judged as a link is: in a directory that another
// account may write, a name with more than one link could be that account's
// second name for any file, so it is refused whoever owns the file.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "platform/errors.h"
#include "platform/advice.h"
#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows

// A link followed on trust of what it leads to: the object reached once
// its text is used up (when tail bytes of the path are left) must belong
// to owner.
struct Pending {
  uid_t owner;
  size_t tail;
  char link[kLinuxPathMax];  // for the message
};

struct Walk {
  const char* path;       // as given, for messages
  const char* operation;  // "open" or "create"
  Spelling spelling;
  WalkFor purpose;
  int dir;
  char rest[2 * kLinuxPathMax];  // the part of the path still to walk
  char walked[kLinuxPathMax];    // the directories walked, for messages
  Pending pending[kMaxLinks];
  int pendingCount;
  int links;
  const WalkObserver* observer;
};


void replaceDir(Walk& walk, int fd) {
  if (walk.dir >= 0) sys::close(walk.dir);
  walk.dir = fd;
}

// Tells the observer, if any, of the directory the walk now stands in.
void entered(Walk& walk) {
  if (!walk.observer) return;
  struct stat st;
  if (sys::fstat(walk.dir, &st) == 0) walk.observer->directory(walk.observer->user, walk.walked, walk.dir, st);
}

// dir, a slash when it needs one, and name, cut to the room.
void joinPath(char* out, size_t room, const char* dir, const char* name) {
  size_t used = 0;
  auto put = [&](const char* text) {
    for (; *text && used + 1 < room; ++text) out[used++] = *text;
  };
  put(dir);
  size_t n = std::strlen(dir);
  if (n && dir[n - 1] != '/') put("/");
  put(name);
  out[used] = '\0';
}

void appendWalked(Walk& walk, const char* name) {
  char joined[kLinuxPathMax];
  joinPath(joined, sizeof joined, walk.walked, name);
  std::snprintf(walk.walked, sizeof walk.walked, "%s", joined);
}

int failWith(Walk& walk, int err, int number) {
  diagnostic::note(walk.operation, walk.path, err);
  replaceDir(walk, -1);
  return number;
}

int fail(Walk& walk, int err) { return failWith(walk, err, errorForErrno(err, walk.purpose != WalkFor::kOpen)); }

int refuse(Walk& walk, const char* reason) {
  diagnostic::note(walk.operation, walk.path, 0, reason);
  replaceDir(walk, -1);
  return kAccessDenied;
}

int refuseLink(Walk& walk, const Pending& link) {
  char shown[diagnostic::kReasonRoom / 2];
  diagnostic::quote(link.link, shown, sizeof shown);
  char reason[diagnostic::kReasonRoom];
  std::snprintf(reason, sizeof reason,
                "refusing to follow the symbolic link %s: it belongs to uid %u, which does not own what it leads to",
                shown, static_cast<unsigned>(link.owner));
  return refuse(walk, reason);
}

// A name in walk.dir with more than one link, where another account may
// have made the second (see othersMayWrite).
int refuseLinked(Walk& walk, const char* name, const struct stat& st, const char* what) {
  struct stat dir;
  if (st.st_nlink < 2 || sys::fstat(walk.dir, &dir) != 0 || !othersMayWrite(walk.dir, dir)) return 0;
  char entry[kLinuxPathMax];
  joinPath(entry, sizeof entry, walk.walked, name);
  char shown[diagnostic::kReasonRoom / 2];
  diagnostic::quote(entry, shown, sizeof shown);
  char reason[diagnostic::kReasonRoom];
  std::snprintf(reason, sizeof reason,
                "refusing %s %s: it has %ju links, in a directory that another account may write",
                what, shown, static_cast<uintmax_t>(st.st_nlink));
  return refuse(walk, reason);
}

// An entry on the way changed between its look-up and its use.
int swapped(Walk& walk, const char* name) {
  char entry[kLinuxPathMax];
  joinPath(entry, sizeof entry, walk.walked, name);
  char shown[diagnostic::kReasonRoom / 2];
  diagnostic::quote(entry, shown, sizeof shown);
  char reason[diagnostic::kReasonRoom];
  std::snprintf(reason, sizeof reason, "%s changed while the path was being followed", shown);
  refuse(walk, reason);
  return kNameChanged;
}

// The object just reached ends the text of the pending links whose tail
// is what is left of the path: each must own it.
const Pending* disowningLink(Walk& walk, const struct stat& st) {
  size_t left = std::strlen(walk.rest);
  while (walk.pendingCount > 0 && walk.pending[walk.pendingCount - 1].tail >= left) {
    const Pending& p = walk.pending[--walk.pendingCount];
    if (p.owner != st.st_uid) return &p;
  }
  return nullptr;
}

// Takes the next component off the front of walk.rest into name; false
// when none is left. *slashAfter: a slash followed it (so it must be a
// directory when it is the last).
bool takeComponent(Walk& walk, char* name, size_t* length, bool* slashAfter) {
  char* p = walk.rest;
  while (*p == '/') ++p;
  if (*p == '\0') return false;
  char* end = p;
  while (*end && *end != '/') ++end;
  *length = static_cast<size_t>(end - p);
  if (*length < 256) {
    std::memcpy(name, p, *length);
    name[*length] = '\0';
  }
  *slashAfter = *end == '/';
  while (*end == '/') ++end;
  std::memmove(walk.rest, end, std::strlen(end) + 1);
  return true;
}

bool onProc(int fd) {
  struct statfs fs;
  return sys::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Whether dir is this process's own descriptor directory: a directory of
// the proc file system that is the one the kernel shows this process as
// its own. Nothing but the kernel can make an entry there.
bool isOwnDescriptorDir(int dir) {
  struct stat st;
  if (!onProc(dir) || sys::fstat(dir, &st) != 0) return false;
  for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    int fd = openAt(AT_FDCWD, own, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat ownSt;
    bool same = onProc(fd) && sys::fstat(fd, &ownSt) == 0 && sameEntry(ownSt, st);
    sys::close(fd);
    if (same) return true;
  }
  return false;
}

// The descriptor that a name of the descriptor directory stands for, or -1.
int descriptorNamed(const char* name) {
  int n = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9' || n > 100000000) return -1;
    n = n * 10 + (*p - '0');
  }
  if (!*name || (name[0] == '0' && name[1])) return -1;
  return sys::fcntl(n, F_GETFD, 0) == -1 ? -1 : n;
}

constexpr int kOwnDescriptor = -1;  // followLink's answer for the descriptor named at the end

// After root took on an account, a standard stream named by the account's
// values is still root's: it is used only when the account itself could
// open what it leads to for the walk's use, and a terminal only when the
// account owns it.
int refuseStreamNotTheAccounts(Walk& walk, int own) {
  if (!tookOnAnAccount()) return 0;
  struct stat st;
  if (sys::fstat(own, &st) != 0) return fail(walk, errno);
  bool reading = walk.purpose == WalkFor::kOpen;
  bool ok;
  if (S_ISCHR(st.st_mode) && !isNullDevice(st)) {
    ok = st.st_uid == sys::geteuid();
  } else {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", own);
    ok = sys::faccessat(AT_FDCWD, self, reading ? R_OK : W_OK, AT_EACCESS) == 0;
  }
  if (ok) return 0;
  char next[200], reason[500];
  nextStep(Case::kStreamNotTheAccounts, {}, next, sizeof next);
  std::snprintf(reason, sizeof reason,
                "it names descriptor %d, which root's run was given, and the account the run took on could not "
                "open what it leads to for %s itself: %s",
                own, reading ? "reading" : "writing", next);
  return refuse(walk, reason);
}

// The link named name in walk.dir (seen as st): judged, read and put in
// front of the rest.
int followLink(Walk& walk, const char* name, const struct stat& seen, bool slashAfter, int* descriptor) {
  if (++walk.links > kMaxLinks) return fail(walk, ELOOP);
  size_t tail = std::strlen(walk.rest);
  int own = isOwnDescriptorDir(walk.dir) ? descriptorNamed(name) : -1;
  // Only the standard streams are taken by name: any other descriptor was
  // opened by whoever started the run (root's log, say), not for it.
  if (own > 2) {
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "it names descriptor %d, and only the standard streams 0, 1 and 2 are taken by name", own);
    return refuse(walk, reason);
  }
  if (own >= 0) {
    if (tail == 0 && !slashAfter) {
      if (int err = refuseStreamNotTheAccounts(walk, own)) return err;
      *descriptor = own;
      return kOwnDescriptor;
    }
    // A directory open in this process: the walk goes on inside it.
    int fd = openAt(own, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(walk, errno);
    replaceDir(walk, fd);
    char shown[32];
    std::snprintf(shown, sizeof shown, "/proc/self/fd/%d", own);
    std::snprintf(walk.walked, sizeof walk.walked, "%s", shown);
    return 0;
  }
  char linkPath[kLinuxPathMax];
  joinPath(linkPath, sizeof linkPath, walk.walked, name);
  int fd = openAt(walk.dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? swapped(walk, name) : fail(walk, errno);
  struct stat st;
  if (sys::fstat(fd, &st) != 0) {
    int err = errno;
    sys::close(fd);
    return fail(walk, err);
  }
  if (!S_ISLNK(st.st_mode) || !sameEntry(st, seen)) {
    sys::close(fd);
    return swapped(walk, name);
  }
  char text[kLinuxPathMax];
  ssize_t n = sys::readlinkat(fd, "", text, sizeof text - 1);
  int err = errno;
  sys::close(fd);
  if (n < 0) return fail(walk, err);
  text[n] = '\0';
  if (int refused = refuseLinked(walk, name, st, "the symbolic link")) return refused;
  if (st.st_uid != sys::geteuid() && st.st_uid != 0) {
    Pending& p = walk.pending[walk.pendingCount++];
    p.owner = st.st_uid;
    p.tail = tail;
    std::snprintf(p.link, sizeof p.link, "%s", linkPath);
  }
  // The link's text goes in front of what is left: text, "/", rest (a
  // slash after the link stays after its text).
  size_t textLength = static_cast<size_t>(n);
  bool slash = tail > 0 || slashAfter;
  if (textLength + 1 + tail + 1 > sizeof walk.rest) return fail(walk, ENAMETOOLONG);
  std::memmove(walk.rest + textLength + (slash ? 1 : 0), walk.rest, tail + 1);
  std::memcpy(walk.rest, text, textLength);
  if (slash) walk.rest[textLength] = '/';
  if (text[0] == '/') {
    int root = openAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return fail(walk, errno);
    replaceDir(walk, root);
    std::snprintf(walk.walked, sizeof walk.walked, "/");
    entered(walk);
  }
  return 0;
}

// The walk ends at name in the directory reached: st is what is there,
// null for a file still to be made.
int found(Walk& walk, WalkedTarget* t, const char* name, const struct stat* st, int ownFd) {
  if (st && ownFd < 0 && !S_ISDIR(st->st_mode)) {
    if (int err = refuseLinked(walk, name, *st, "the file")) return err;
    // Root reads with every right: a second link may be one that another
    // account made to a file of root's while it could.
    if (walk.purpose == WalkFor::kOpen && st->st_nlink > 1 && sys::geteuid() == 0) {
      char next[200], reason[400];
      nextStep(Case::kLinkedInput, {}, next, sizeof next);
      std::snprintf(reason, sizeof reason, "it has %ju links, and a run as root reads any file a link leads to: %s",
                    static_cast<uintmax_t>(st->st_nlink), next);
      return refuse(walk, reason);
    }
  }
  t->dirFd = walk.dir;
  walk.dir = -1;
  std::snprintf(t->name, sizeof t->name, "%s", name);
  t->exists = st != nullptr;
  if (st) t->st = *st;
  t->ownFd = ownFd;
  return 0;
}

// Looks name up in walk.dir without following it; in another letter case
// too when the spelling allows. 0, or the errno.
int lookUp(Walk& walk, char* name, size_t length, struct stat* st) {
  if (sys::fstatat(walk.dir, name, st, AT_SYMLINK_NOFOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  char other[256];
  if (walk.spelling == Spelling::kHost && findInOtherCase(walk.dir, name, length, other)) {
    std::memcpy(name, other, length + 1);
    return sys::fstatat(walk.dir, name, st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }
  return ENOENT;
}

// The last component is missing.
int missing(Walk& walk, WalkedTarget* t, const char* name, bool slashAfter) {
  // "dir\": a directory that is not there.
  if (slashAfter && walk.purpose != WalkFor::kDirectory) return failWith(walk, ENOENT, kPathNotFound);
  if (walk.purpose == WalkFor::kOpen) return failWith(walk, ENOENT, kFileNotFound);
  // A new file: no pending link may lead to it, as its owner owns nothing there yet.
  if (walk.pendingCount > 0) return refuseLink(walk, walk.pending[walk.pendingCount - 1]);
  return found(walk, t, name, nullptr, -1);
}

// Steps into the directory name, seen as st.
int enterDirectory(Walk& walk, const char* name, const struct stat& st) {
  int fd = openAt(walk.dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP || errno == ENOTDIR || errno == ENOENT ? swapped(walk, name) : fail(walk, errno);
  struct stat now;
  if (sys::fstat(fd, &now) != 0) {
    int err = errno;
    sys::close(fd);
    return fail(walk, err);
  }
  if (!sameEntry(now, st)) {
    sys::close(fd);
    return swapped(walk, name);
  }
  replaceDir(walk, fd);
  appendWalked(walk, name);
  if (const Pending* p = disowningLink(walk, now)) return refuseLink(walk, *p);
  entered(walk);
  return 0;
}

}  // namespace

namespace {

int walkOnce(const char* path, Spelling spelling, WalkFor purpose, WalkedTarget* t, const WalkObserver* observer) {
  // The walk's own state, for this walk alone.
  Walk walk;
  t->dirFd = -1;
  t->ownFd = -1;
  walk.path = path;
  walk.operation = purpose == WalkFor::kOpen ? "open" : "create";
  walk.spelling = spelling;
  walk.purpose = purpose;
  walk.dir = -1;
  walk.pendingCount = 0;
  walk.links = 0;
  walk.observer = observer;
  std::snprintf(walk.rest, sizeof walk.rest, "%s", path);
  std::snprintf(walk.walked, sizeof walk.walked, "%s", path[0] == '/' ? "/" : "");
  int start = openAt(AT_FDCWD, path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (start < 0) return fail(walk, errno);
  walk.dir = start;
  entered(walk);
  char name[256];
  size_t length = 0;
  bool slashAfter = false;
  for (;;) {
    if (!takeComponent(walk, name, &length, &slashAfter)) {
      // The path names the directory it starts from ("/", say).
      struct stat here;
      if (walk.purpose != WalkFor::kDirectory) return failWith(walk, EISDIR, kAccessDenied);
      if (sys::fstat(walk.dir, &here) != 0) return fail(walk, errno);
      return found(walk, t, ".", &here, -1);
    }
    if (length > 255) return fail(walk, ENAMETOOLONG);
    bool last = walk.rest[0] == '\0';
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
      struct stat st;
      if (sys::fstatat(walk.dir, name, &st, 0) != 0) return fail(walk, errno);
      if (last && walk.purpose == WalkFor::kDirectory) return found(walk, t, name, &st, -1);
      if (last) return failWith(walk, EISDIR, kAccessDenied);
      if (int err = enterDirectory(walk, name, st)) return err;
      continue;
    }
    struct stat st;
    if (int err = lookUp(walk, name, length, &st)) {
      if (err == ENOENT && last) return missing(walk, t, name, slashAfter);
      if (err == ENOENT) return failWith(walk, err, kPathNotFound);  // a directory on the way
      return fail(walk, err);
    }
    if (S_ISLNK(st.st_mode)) {
      int descriptor = -1;
      int err = followLink(walk, name, st, slashAfter, &descriptor);
      if (err == kOwnDescriptor) {
        // What the descriptor leads to is the target, written as it is.
        struct stat own;
        if (sys::fstat(descriptor, &own) != 0) return fail(walk, errno);
        if (const Pending* p = disowningLink(walk, own)) return refuseLink(walk, *p);
        return found(walk, t, name, &own, descriptor);
      }
      if (err) return err;
      continue;
    }
    if (last && !S_ISDIR(st.st_mode)) {
      if (slashAfter) return failWith(walk, ENOTDIR, kPathNotFound);
      if (const Pending* p = disowningLink(walk, st)) return refuseLink(walk, *p);
      return found(walk, t, name, &st, -1);
    }
    if (last && walk.purpose == WalkFor::kDirectory) {
      if (const Pending* p = disowningLink(walk, st)) return refuseLink(walk, *p);
      return found(walk, t, name, &st, -1);
    }
    if (last) return failWith(walk, EISDIR, kAccessDenied);  // the path names a directory
    if (!S_ISDIR(st.st_mode)) return fail(walk, ENOTDIR);
    if (int err = enterDirectory(walk, name, st)) return err;
  }
}

}  // namespace

int walkToTarget(const char* path, Spelling spelling, WalkFor purpose, WalkedTarget* t,
                 const WalkObserver* observer) {
  // A name that a writer replaces by rename while the walk passes it is
  // walked again; one that keeps changing is refused.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int err = walkOnce(path, spelling, purpose, t, observer);
    if (err != kNameChanged) return err;
  }
  return keptChanging(purpose == WalkFor::kOpen ? "open" : "create", path);
}

int changedMeanwhile(const char* operation, const char* path, const WalkedTarget& t) {
  char shown[diagnostic::kReasonRoom / 2];
  diagnostic::quote(t.name, shown, sizeof shown);
  char reason[diagnostic::kReasonRoom];
  std::snprintf(reason, sizeof reason, "%s changed while it was being opened", shown);
  diagnostic::note(operation, path, 0, reason);
  return kNameChanged;
}

int keptChanging(const char* operation, const char* path) {
  char reason[200];
  std::snprintf(reason, sizeof reason,
                "the name kept changing while it was being opened (%d tries): another process replaces it", kOpenAttempts);
  diagnostic::note(operation, path, 0, reason);
  return kAccessDenied;
}

int openWalked(const char* path, const WalkedTarget& t, int flags, int* fd, struct stat* st) {
  // A standard stream named by its descriptor is that descriptor, as it
  // is (a pipe or a terminal of the caller's that the run may not reopen);
  // any other entry is opened only if it is still what the walk saw.
  int f = t.ownFd >= 0 ? sys::fcntl(t.ownFd, F_DUPFD_CLOEXEC, 3)
                       : openAt(t.dirFd, t.name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (f < 0) {
    int err = errno;
    // A link, or nothing, where the walk saw the entry: replaced meanwhile.
    if ((err == ELOOP || err == ENOENT) && t.ownFd < 0) return changedMeanwhile("open", path, t);
    diagnostic::note("open", path, err);
    return err == ENOENT ? kFileNotFound : errorForErrno(err, false);
  }
  if (sys::fstat(f, st) != 0) {
    int err = errno;
    sys::close(f);
    diagnostic::note("open", path, err);
    return errorForErrno(err, false);
  }
  if (t.ownFd < 0 && !sameEntry(*st, t.st)) {
    sys::close(f);
    return changedMeanwhile("open", path, t);
  }
  *fd = f;
  return 0;
}

}  // namespace platform
