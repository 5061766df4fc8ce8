// Reading on POSIX: names, the error table, opening and reading.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/probe.h"
#include "platform/streams.h"
#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

bool sameNameIgnoringCase(const char* a, const char* b, size_t bLength) {
  size_t i = 0;
  for (; i < bLength; ++i) {
    if (a[i] == '\0') return false;
    if (upperChar(static_cast<uint8_t>(a[i])) != upperChar(static_cast<uint8_t>(b[i]))) return false;
  }
  return a[i] == '\0';
}

int refuse(int fd, const char* path, int err, const char* reason) {
  sys::close(fd);
  diagnostic::note("open", path, err, reason);
  return err == 0 ? kAccessDenied : errorForErrno(err, false);
}

}  // namespace

int openAt(int dir, const char* path, int flags, unsigned mode) {
  int fd;
  while ((fd = sys::openat(dir, path, flags, static_cast<mode_t>(mode))) < 0 && errno == EINTR && retryAfterInterrupt()) {
  }
  return fd;
}

void slashPath(const PString& path, char* out) {
  size_t n = 0;
  // A NUL cannot be part of a name here; the name ends there.
  while (n < path.length && path.chars[n] != 0) {
    out[n] = path.chars[n] == '\\' ? '/' : static_cast<char>(path.chars[n]);
    ++n;
  }
  out[n] = '\0';
}

bool findInOtherCase(int dirFd, const char* name, size_t length, char* found) {
  int listing = openAt(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return false;
  DIR* d = sys::fdopendir(listing);
  if (!d) {
    sys::close(listing);
    return false;
  }
  bool any = false;
  while (dirent* e = sys::readdir(d)) {
    if (!sameNameIgnoringCase(e->d_name, name, length)) continue;
    if (!any || std::strcmp(e->d_name, found) < 0) {
      std::memcpy(found, e->d_name, length);
      found[length] = '\0';
      any = true;
    }
  }
  sys::closedir(d);
  return any;
}

int errorForErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return writing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EROFS: return kWriteProtected;
    case EIO: return writing ? kWriteFault : kReadFault;
    default: return kGeneralFailure;
  }
}

void resolvePath(const PString& path, char* out) {
  char in[kLinuxPathMax];
  slashPath(path, in);
  size_t length = std::strlen(in);
  size_t o = 0, i = 0;
  out[0] = '\0';
  if (in[0] == '/') {
    out[o++] = '/';
    i = 1;
  }
  while (i <= length) {
    size_t j = i;
    while (j < length && in[j] != '/') ++j;
    size_t c = j - i;
    std::memcpy(out + o, in + i, c);
    out[o + c] = '\0';
    bool special = c == 0 || (c == 1 && in[i] == '.') || (c == 2 && in[i] == '.' && in[i + 1] == '.');
    struct stat st;
    if (!special && sys::fstatat(AT_FDCWD, out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      char dir[kLinuxPathMax];
      std::memcpy(dir, out, o);
      dir[o] = '\0';
      int dirFd = openAt(AT_FDCWD, dir[0] ? dir : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
      char found[256];
      if (dirFd >= 0) {
        if (c < sizeof found && findInOtherCase(dirFd, in + i, c, found)) std::memcpy(out + o, found, c);
        sys::close(dirFd);
      }
    }
    o += c;
    if (j < length) out[o++] = '/';
    out[o] = '\0';
    i = j + 1;
  }
}

bool isNullDevice(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
}

namespace {

// What an input may be: a text ("top10.cfg", a template) or a file of
// records (a host file, "install.ans"), which must be a regular file.
enum class InputKind { kText, kRecords };

// A FIFO, socket or device that another account put in place of a file
// could hold the run for ever or feed it without end: only the running
// user's own FIFOs and root's are read. A device, but /dev/null, is no
// input or output of a run: /dev/tty is whoever started it. Judged on what
// was seen (so that no such thing is even opened) and again on what was
// opened. 0, or 5 with the reason noted.
int refuseKind(const char* path, const struct stat& st, InputKind kind) {
  const char* why = nullptr;
  char reason[160];
  if (S_ISREG(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) {
    diagnostic::note("open", path, EISDIR);
    return kAccessDenied;
  }
  if ((S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && !isNullDevice(st)) {
    why = "a device, and of the devices only /dev/null is read or written by name";
  } else if (st.st_uid != sys::geteuid() && st.st_uid != 0) {
    std::snprintf(reason, sizeof reason, "not a regular file, and it belongs to uid %u, neither this user nor root",
                  static_cast<unsigned>(st.st_uid));
    why = reason;
  } else if (kind == InputKind::kRecords) {
    why = "not a regular file";
  } else if (!S_ISFIFO(st.st_mode) && !isNullDevice(st)) {
    why = "not a regular file, a FIFO or /dev/null";
  }
  if (!why) return 0;
  diagnostic::note("open", path, 0, why);
  return kAccessDenied;
}

// A FIFO opened without waiting has no writer yet, and a read would see
// its end at once: the run waits for the writer's first bytes (or its
// close), as a plain open would have waited for the writer itself.
int waitForWriter(int fd, const char* path) {
  struct pollfd p = {fd, POLLIN, 0};
  while (sys::poll(&p, 1, -1) < 0) {
    if (errno == EINTR && retryAfterInterrupt()) continue;
    int err = errno;
    diagnostic::note("open", path, err);
    return errorForErrno(err, false);
  }
  return 0;
}

// Reads from here on wait for their bytes, as a file opened plainly does.
int readsWait(int fd, const char* path) {
  int flags = sys::fcntl(fd, F_GETFL, 0);
  if (flags >= 0 && sys::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return 0;
  int err = errno;
  diagnostic::note("open", path, err);
  return errorForErrno(err, false);
}

// Opens what the walk found, never waiting at the open; then the
// descriptor's own fstat decides. A standard stream named by its
// descriptor is taken as it is.
int openFound(const char* path, const WalkedTarget& t, InputKind kind, bool wait, const OpenJudge* judge, int* fd,
              struct stat* st) {
  if (t.ownFd < 0)
    if (int err = refuseKind(path, t.st, kind)) return err;
  int f = -1;
  if (int err = openWalked(path, t, O_RDONLY | O_NONBLOCK, &f, st)) return err;
  int err = t.ownFd < 0 ? refuseKind(path, *st, kind) : 0;
  if (!err && t.ownFd >= 0 && kind == InputKind::kRecords && !S_ISREG(st->st_mode)) {
    diagnostic::note("open", path, 0, "not a regular file");
    err = kAccessDenied;
  }
  if (!err && judge) err = judge->judge(judge->user, f, t.ownFd < 0 ? t.dirFd : -1);
  // A standard stream keeps its own flags: it is shared with the caller.
  bool waits = wait && t.ownFd < 0 && kind == InputKind::kText;
  if (!err && waits && S_ISFIFO(st->st_mode)) err = waitForWriter(f, path);
  if (!err && waits) err = readsWait(f, path);
  if (err) {
    sys::close(f);
    return err;
  }
  *fd = f;
  return 0;
}

// Opens the host file, template or input at path by the link rule; a name
// replaced meanwhile is walked again. judge, when given, is asked of what
// was opened before any wait. Without wait, a FIFO is opened and left as
// it is, for bulletin --check to say what it is.
int openByRule(const char* path, Spelling spelling, InputKind kind, bool wait, const OpenJudge* judge, int* fd,
               struct stat* st) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    WalkedTarget t;
    if (int err = walkToTarget(path, spelling, WalkFor::kOpen, &t)) return err;
    int err = openFound(path, t, kind, wait, judge, fd, st);
    if (t.dirFd >= 0) sys::close(t.dirFd);
    if (err != kNameChanged) return err;
  }
  return keptChanging("open", path);
}

}  // namespace

int openForReading(const PString& path, int* fd, bool* regular, const OpenJudge* judge) {
  if (path.length == 0) {
    *fd = 0;
    struct stat st;
    *regular = sys::fstat(0, &st) == 0 && S_ISREG(st.st_mode);
    return judge ? judge->judge(judge->user, 0, -1) : 0;
  }
  char used[kLinuxPathMax];
  slashPath(path, used);
  return openInput(used, Spelling::kHost, fd, regular, judge);
}

int openInput(const char* path, Spelling spelling, int* fd, bool* regular, const OpenJudge* judge) {
  int f = -1;
  struct stat st;
  if (int err = openByRule(path, spelling, InputKind::kText, true, judge, &f, &st)) return err;
  // Only a standard stream can be a directory here (the rule refused any
  // other), and it has no folder.
  if (S_ISDIR(st.st_mode)) return refuse(f, path, EISDIR, nullptr);
  diagnostic::nameFile(f, path);
  *fd = f;
  *regular = S_ISREG(st.st_mode);
  return 0;
}

int probeForReading(const PString& path, int* fd, InputSeen* seen, const OpenJudge* judge) {
  *fd = -1;
  struct stat st;
  int f = 0;
  if (path.length == 0) {
    // Standard input, as a run would read it.
    if (sys::fstat(0, &st) != 0) {
      int err = errno;
      diagnostic::note("open", "standard input", err);
      return errorForErrno(err, false);
    }
    if (judge)
      if (int err = judge->judge(judge->user, 0, -1)) return err;
  } else {
    char used[kLinuxPathMax];
    slashPath(path, used);
    if (int err = openByRule(used, Spelling::kHost, InputKind::kText, false, judge, &f, &st)) return err;
    // Only a standard stream can be a directory here, and it has no folder.
    if (S_ISDIR(st.st_mode)) return refuse(f, used, EISDIR, nullptr);
    diagnostic::nameFile(f, used);
  }
  *seen = S_ISREG(st.st_mode) ? InputSeen::kRegular : S_ISFIFO(st.st_mode) ? InputSeen::kFifo : InputSeen::kOther;
  if (*seen == InputSeen::kRegular) {
    *fd = f;
    return 0;
  }
  // Not read: a FIFO's writer would be waited for, and a stream is the caller's.
  if (f > 0) sys::close(f);
  return 0;
}

int reopenForReading(const PString& path, int* fd) {
  if (path.length == 0) {
    *fd = 0;
    return 0;
  }
  char used[kLinuxPathMax];
  slashPath(path, used);
  struct stat st;
  int f = -1;
  if (int err = openByRule(used, Spelling::kHost, InputKind::kText, true, nullptr, &f, &st)) return err;
  diagnostic::nameFile(f, used);
  *fd = f;
  return 0;
}

int openRecords(const char* path, Spelling spelling, bool needWrite, int* fd) {
  // Opened for reading only: nothing is ever written to these files, but
  // the programs' files must be files that could be opened for writing.
  int f = -1;
  struct stat st;
  if (int err = openByRule(path, spelling, InputKind::kRecords, true, nullptr, &f, &st)) return err;
  if (needWrite) {
    if (noWriteBit(st)) return refuse(f, path, 0, "read-only: no write permission bit is set");
    // The file opened is asked, not its name; without /proc, the name.
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", f);
    int denied = sys::faccessat(AT_FDCWD, self, W_OK, AT_EACCESS) == 0 ? 0 : errno;
    if (denied == ENOENT || denied == ENOTDIR) denied = sys::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
    if (denied) {
      sys::close(f);
      diagnostic::note("open", path, denied);
      return errorForErrno(denied, true);
    }
  }
  // O_NONBLOCK may stay: it changes nothing for the reads of a regular file.
  diagnostic::nameFile(f, path);
  *fd = f;
  return 0;
}

int openWritableForReading(const PString& path, int* fd) {
  char used[kLinuxPathMax];
  slashPath(path, used);
  return openRecords(used, Spelling::kHost, true, fd);
}

int fileSize(int fd, int64_t* size) {
  struct stat st;
  if (sys::fstat(fd, &st) != 0) {
    int err = errno;  // before the note, which may make calls of its own
    diagnostic::noteOnFile("examine", fd, err);
    return errorForErrno(err, false);
  }
  *size = st.st_size;
  return 0;
}

int readOnce(int fd, void* buffer, size_t count, size_t* got) {
  for (;;) {
    ssize_t n = sys::read(fd, buffer, count);
    if (n >= 0) {
      *got = static_cast<size_t>(n);
      return 0;
    }
    if (errno == EINTR && retryAfterInterrupt()) continue;
    int err = errno;
    diagnostic::noteOnFile("read", fd, err);
    return errorForErrno(err, false);
  }
}

int readFull(int fd, void* buffer, size_t count, size_t* got) {
  size_t total = 0;
  char* p = static_cast<char*>(buffer);
  while (total < count) {
    size_t n = 0;
    if (int err = readOnce(fd, p + total, count - total, &n)) return err;
    if (n == 0) break;
    total += n;
  }
  *got = total;
  return 0;
}

int writeAll(int fd, const void* buffer, size_t count, bool stopAtBreak) {
  const char* p = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t n = sys::write(fd, p, count);
    if (n < 0) {
      if (errno != EINTR) return errno;
      if (stopAtBreak && !retryAfterInterrupt()) return EINTR;
      continue;
    }
    if (n == 0) return ENOSPC;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

int writeBytes(int fd, const void* buffer, size_t count) {
  int err = writeAll(fd, buffer, count, true);
  if (err == 0) return 0;
  diagnostic::noteOnFile("write", fd, err);
  return errorForErrno(err, true);
}

int readAt(int fd, int64_t offset, void* buffer, size_t count, size_t* got) {
  size_t total = 0;
  char* p = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = sys::pread(fd, p + total, count - total, static_cast<off_t>(offset + static_cast<int64_t>(total)));
    if (n < 0) {
      if (errno == EINTR && retryAfterInterrupt()) continue;
      int err = errno;
      diagnostic::noteOnFile("read", fd, err);
      return errorForErrno(err, false);
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  *got = total;
  return 0;
}

int closeFile(int fd) {
  if (fd <= 2) return 0;  // standard streams stay open
  if (sys::close(fd) != 0 && errno != EINTR) {
    int err = errno;
    diagnostic::noteOnFile("close", fd, err);
    diagnostic::forgetFile(fd);
    return errorForErrno(err, true);
  }
  diagnostic::forgetFile(fd);
  return 0;
}

namespace {

int lookFor(const char* used, bool* found, struct stat* st) {
  *found = false;
  if (sys::fstatat(AT_FDCWD, used, st, 0) != 0 && sys::fstatat(AT_FDCWD, used, st, AT_SYMLINK_NOFOLLOW) != 0) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return 0;
    diagnostic::note("look for", used, err);
    return errorForErrno(err, false);
  }
  *found = true;
  return 0;
}

}  // namespace

int findEntry(const PString& name, bool* found, int32_t* size) {
  char used[kLinuxPathMax];
  resolvePath(name, used);
  struct stat st;
  if (int err = lookFor(used, found, &st)) return err;
  if (*found) *size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return 0;
}

int findPath(const char* path, bool* found) {
  struct stat st;
  return lookFor(path, found, &st);
}

bool nothingAt(const char* path) { return sys::access(path, F_OK) != 0 && errno == ENOENT; }

int examinePath(const char* path, bool followLinks, PathSeen* seen) {
  struct stat st;
  if (sys::fstatat(AT_FDCWD, path, &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    *seen = S_ISDIR(st.st_mode) ? PathSeen::kDirectory : PathSeen::kOther;
    return 0;
  }
  int err = errno;
  if (err == ENOENT || err == ENOTDIR) {
    *seen = PathSeen::kMissing;
    return 0;
  }
  diagnostic::note("examine", path, err);
  return errorForErrno(err, false);
}

bool ownerAndMode(const char* path, uint32_t* owner, uint32_t* mode) {
  struct stat st;
  if (sys::fstatat(AT_FDCWD, path, &st, 0) != 0) return false;
  *owner = st.st_uid;
  *mode = st.st_mode;
  return true;
}

bool isTerminal(int fd) { return sys::isatty(fd) != 0; }

bool currentFolder(char* out, size_t room) { return sys::getcwd(out, room) != nullptr; }

// Nothing more can be said when these fail.
void writeStandardOutput(const void* bytes, size_t count) { writeAll(1, bytes, count, false); }
void writeStandardError(const void* bytes, size_t count) { writeAll(2, bytes, count, false); }

void exitNow(int status) { _exit(status); }

}  // namespace platform
