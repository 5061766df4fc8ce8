/*
 * Reaches files through POSIX descriptors and turns errno values into the programs' error numbers.
 * A host path is first tried with only its backslashes changed; when that finds nothing, it is
 * resolved component by component against the directories' real entries. Reads and writes repeat
 * after EINTR, so a signal whose handler returns does not cut a transfer short. The signal part
 * shares one pointer, the interrupt action, between the installer and the handler.
 */
#include "platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "failure.h"
#include "posix_files.h"

namespace platform {

namespace {

// Here a ends at its NUL while b is counted, since b is a piece of a longer path. The last test
// refuses a longer entry: "users.dat2" does not match "users.dat".
bool sameNameIgnoringCase(const char* a, const char* b, size_t bLength) {
  size_t i = 0;
  for (; i < bLength; ++i) {
    if (a[i] == '\0') return false;
    if (upperChar(static_cast<uint8_t>(a[i])) != upperChar(static_cast<uint8_t>(b[i]))) return false;
  }
  return a[i] == '\0';
}

// Finds, in directory dir ("" for the current one), the entry whose name
// equals name[0..length) but for letter case; the smallest such name wins
// so that the choice does not depend on the order of the directory.
bool findInOtherCase(const char* dir, const char* name, size_t length, char* found) {
  DIR* d = opendir(dir[0] ? dir : ".");
  // A directory that cannot be opened counts as holding no match, so the caller keeps the name as
  // written.
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (!sameNameIgnoringCase(e->d_name, name, length)) continue;
    // Byte order puts capitals first: of "Users.dat" and "USERS.DAT", the latter is taken. A match
    // has exactly length bytes, so found needs room for length + 1.
    if (!any || std::strcmp(e->d_name, found) < 0) {
      std::memcpy(found, e->d_name, length);
      found[length] = '\0';
      any = true;
    }
  }
  closedir(d);
  return any;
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

// ENOENT for an existing file's open: 2 when the directory holding it
// exists, 3 when a directory on the way is missing.
int missingError(const char* path) {
  if (endsInSlash(path)) return kPathNotFound;
  const char* slash = std::strrchr(path, '/');
  if (!slash) return kFileNotFound;
  char parent[kMaxPath];
  size_t n = static_cast<size_t>(slash - path);
  if (n == 0) return kFileNotFound;  // the root directory always exists
  std::memcpy(parent, path, n);
  parent[n] = '\0';
  struct stat st;
  // For "data/Users.dat" this asks about "data": if it is a directory, only the file is missing.
  if (stat(parent, &st) == 0 && S_ISDIR(st.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

int openError(int err, const char* path) {
  if (err == ENOENT) return missingError(path);
  return errorForErrno(err, false);
}

// Opens with the name as written, then with the name resolved for letter case.
int openResolved(const PString& path, int flags, char* used) {
  slashPath(path, used);
  int fd = open(used, flags | O_CLOEXEC);
  // Any other error returns with errno untouched, because callers read it next. In both cases used
  // holds the name last tried, which openError judges.
  if (fd >= 0 || errno != ENOENT) return fd;
  resolvePath(path, used);
  return open(used, flags | O_CLOEXEC);
}

}  // namespace

int errorForErrno(int err, bool writing) {
  switch (err) {
    // Creating a file does not need the file to exist, so ENOENT on writing points to a missing
    // directory.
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
  char in[kMaxPath];
  slashPath(path, in);
  size_t length = std::strlen(in);
  size_t o = 0, i = 0;
  out[0] = '\0';
  if (in[0] == '/') {
    out[o++] = '/';
    i = 1;
  }
  // The bound includes length so that an empty path or a trailing slash ends in one empty
  // component, which is copied as nothing.
  while (i <= length) {
    size_t j = i;
    while (j < length && in[j] != '/') ++j;
    size_t c = j - i;
    std::memcpy(out + o, in + i, c);
    out[o + c] = '\0';
    bool special = c == 0 || (c == 1 && in[i] == '.') || (c == 2 && in[i] == '.' && in[i + 1] == '.');
    struct stat st;
    if (!special && lstat(out, &st) != 0 && errno == ENOENT) {
      char dir[kMaxPath];
      std::memcpy(dir, out, o);
      dir[o] = '\0';
      char found[256];
      // The size test leaves room for the NUL in found. A match has the same length as the
      // original, so overwriting in place keeps o and the ending NUL right.
      if (c < sizeof found && findInOtherCase(dir, in + i, c, found)) std::memcpy(out + o, found, c);
    }
    o += c;
    if (j < length) out[o++] = '/';
    out[o] = '\0';
    i = j + 1;
  }
}

int openForReading(const PString& path, int* fd, bool* regular) {
  if (path.length == 0) {
    *fd = 0;
    struct stat st;
    *regular = fstat(0, &st) == 0 && S_ISREG(st.st_mode);
    return 0;
  }
  char used[kMaxPath];
  int f = openResolved(path, O_RDONLY, used);
  if (f < 0) return openError(errno, used);
  struct stat st;
  if (fstat(f, &st) != 0) {
    // Saved first, because close may change errno.
    int err = errno;
    close(f);
    return errorForErrno(err, false);
  }
  // A read-only open of a directory succeeds, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) {
    close(f);
    return kAccessDenied;
  }
  *fd = f;
  *regular = S_ISREG(st.st_mode);
  return 0;
}

int reopenForReading(const PString& path, int* fd) {
  if (path.length == 0) {
    *fd = 0;
    return 0;
  }
  char used[kMaxPath];
  int f = openResolved(path, O_RDONLY, used);
  if (f < 0) return openError(errno, used);
  *fd = f;
  return 0;
}

int openForReadWrite(const PString& path, int* fd) {
  char used[kMaxPath];
  // Opened for reading only: nothing is ever written to these files, but
  // they must be files that could be opened for writing.
  int f = openResolved(path, O_RDONLY, used);
  if (f < 0) return openError(errno, used);
  struct stat st;
  int err = 0;
  if (fstat(f, &st) != 0) err = errorForErrno(errno, false);
  else if (S_ISDIR(st.st_mode) || noWriteBit(st)) err = kAccessDenied;
  else if (faccessat(AT_FDCWD, used, W_OK, AT_EACCESS) != 0) err = errorForErrno(errno, true);
  if (err) {
    close(f);
    return err;
  }
  *fd = f;
  return 0;
}

int fileSize(int fd, int64_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errorForErrno(errno, false);
  *size = st.st_size;
  return 0;
}

// A regular file gets one successful read; anything else is read until count or the end, as a pipe
// may deliver in pieces: of 4096 bytes, 1000 may come first, then 3096 are asked for. On failure
// *got is not set.
int readBytes(int fd, void* buffer, size_t count, bool regular, size_t* got) {
  size_t total = 0;
  char* p = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = read(fd, p + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorForErrno(errno, false);
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
    if (regular) break;
  }
  *got = total;
  return 0;
}

int writeBytes(int fd, const void* buffer, size_t count) {
  const char* p = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t n = write(fd, p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorForErrno(errno, true);
    }
    // Without this, a write that stores nothing would repeat forever.
    if (n == 0) return kDiskFull;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

int readAt(int fd, int64_t offset, void* buffer, size_t count, size_t* got) {
  size_t total = 0;
  char* p = static_cast<char*>(buffer);
  while (total < count) {
    // The offset moves with what has arrived: if 100 of 128 bytes at 512 came, the next call asks
    // for 28 at 612.
    ssize_t n = pread(fd, p + total, count - total, static_cast<off_t>(offset + static_cast<int64_t>(total)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorForErrno(errno, false);
    }
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  *got = total;
  return 0;
}

int closeFile(int fd) {
  if (fd <= 2) return 0;  // standard streams stay open
  // Reported as a write error, since delayed write failures can surface at close. After EINTR
  // Linux has already released the descriptor, so closing again could hit a reused number.
  if (close(fd) != 0 && errno != EINTR) return errorForErrno(errno, true);
  return 0;
}

int findEntry(const PString& name, bool* found, int32_t* size) {
  char used[kMaxPath];
  resolvePath(name, used);
  struct stat st;
  *found = false;
  // The second call lets a dangling link count as found, with the link's own size.
  if (stat(used, &st) != 0 && lstat(used, &st) != 0) {
    // A missing name is an answer, not a failure: 0 is returned, *found is false and *size stays
    // unset.
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    return errorForErrno(errno, false);
  }
  *found = true;
  *size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return 0;
}

void writeStandardOutput(const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = write(1, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    count -= static_cast<size_t>(n);
  }
}

// Skips exit handlers and stdio flushing, so it can also be called from a signal handler.
void exitNow(int status) { _exit(status); }

namespace {

// While null, SIGINT takes the same course as the other signals.
void (*interruptAction)() = nullptr;

void onSignal(int sig) {
  if (sig == SIGINT && interruptAction) {
    interruptAction();  // may end the program, or note the break and return
    return;
  }
  runStopHooks();
  // End by the signal itself, so the parent sees what ended the program.
  raiseWithDefaultAction(sig);
  // Reached only if the raise came back; SIGTERM (15) would give 143.
  _exit(128 + sig);
}

}  // namespace

void raiseWithDefaultAction(int sig) {
  // The default action must be in place before the unblocking, or a pending signal would enter the
  // handler again. The unblocking is needed because a signal is blocked during its own handler,
  // where raise would merely leave it pending.
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

void installSignalHandlers(void (*onInterrupt)()) {
  // Set before the handlers, so that the first SIGINT already finds it.
  interruptAction = onInterrupt;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  // Each of the three signals holds back the others while the handler runs, so the stop hooks are
  // not entered twice.
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGHUP);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace platform
