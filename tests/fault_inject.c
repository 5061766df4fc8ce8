/* Faults for the end-to-end tests, preloaded into the programs:
 *   FAULT_WRITE_PATH=s FAULT_WRITE_LIMIT=n  writes to files whose path holds s
 *                                           fail with ENOSPC after n bytes
 *   FAULT_READ_EIO_PATH=s                   reads of files whose path holds s fail with EIO
 * A pattern may name alternatives separated by "|": a new output is
 * "/dir/.name.XXXXXX" or, unnamed, "/dir/#inode (deleted)".
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long long written;

static int fdMatches(int fd, const char* variable) {
  const char* pattern = getenv(variable);
  if (!pattern || !*pattern) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return 0;
  path[n] = '\0';
  for (const char* p = pattern;;) {
    const char* bar = strchr(p, '|');
    size_t length = bar ? (size_t)(bar - p) : strlen(p);
    if (length > 0 && memmem(path, (size_t)n, p, length)) return 1;
    if (!bar) return 0;
    p = bar + 1;
  }
}

static int stepFault(int retryable, int failure);

ssize_t write(int fd, const void* buffer, size_t count) {
  static ssize_t (*realWrite)(int, const void*, size_t);
  if (!realWrite) realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (fd > 2) {
    int e = stepFault(1, ENOSPC);
    if (e) {
      errno = e;
      return -1;
    }
  }
  if (fdMatches(fd, "FAULT_WRITE_PATH")) {
    const char* limitText = getenv("FAULT_WRITE_LIMIT");
    long long limit = limitText ? atoll(limitText) : 0;
    long long room = limit - written;
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if ((long long)count > room) count = (size_t)room;
    ssize_t r = realWrite(fd, buffer, count);
    if (r > 0) written += r;
    return r;
  }
  return realWrite(fd, buffer, count);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*realRead)(int, void*, size_t);
  if (!realRead) realRead = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  if (fd > 0) {
    int e = stepFault(1, EIO);
    if (e) {
      errno = e;
      return -1;
    }
  }
  if (fdMatches(fd, "FAULT_READ_EIO_PATH")) {
    errno = EIO;
    return -1;
  }
  return realRead(fd, buffer, count);
}

/* A fault at one step: with FAULT_STEP=k the k-th file operation of the
 * program fails (reads and the rest with EIO, writes with ENOSPC), or with
 * FAULT_STEP_MODE=eintr is interrupted (only where a retry is right: open,
 * read and write). FAULT_COUNT_FILE=path receives the number of operations
 * counted so far after each one, so that a clean run tells how many there are.
 * Reads of standard input and writes to the standard streams are not counted. */
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>

static long long stepCount;
static long long failingStep = -2;  /* -2: not read yet; -1: no fault */
static int interruptMode;
static int countFd = -2;

static int (*realOpenat)(int, const char*, int, ...);

static void readSettings(void) {
  if (failingStep != -2) return;
  const char* step = getenv("FAULT_STEP");
  failingStep = step && *step ? atoll(step) : -1;
  const char* mode = getenv("FAULT_STEP_MODE");
  interruptMode = mode && strcmp(mode, "eintr") == 0;
  if (!realOpenat) realOpenat = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  const char* countPath = getenv("FAULT_COUNT_FILE");
  countFd = countPath && *countPath ? realOpenat(AT_FDCWD, countPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
}

/* Counts one operation; returns the errno it is to fail with, or 0. */
static int stepFault(int retryable, int failure) {
  readSettings();
  ++stepCount;
  if (countFd >= 0) {
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%lld\n", stepCount);
    static ssize_t (*realPwrite)(int, const void*, size_t, off_t);
    if (!realPwrite) realPwrite = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    realPwrite(countFd, digits, (size_t)n, 0);
  }
  if (stepCount != failingStep) return 0;
  if (interruptMode) return retryable ? EINTR : 0;
  return failure;
}

#define STEP_OR_FAIL(retryable, failure, result)  \
  do {                                            \
    int e_ = stepFault(retryable, failure);       \
    if (e_) {                                     \
      errno = e_;                                 \
      return result;                              \
    }                                             \
  } while (0)

static int openWith(int dir, const char* path, int flags, mode_t mode) {
  STEP_OR_FAIL(1, EIO, -1);
  readSettings();
  return realOpenat(dir, path, flags, mode);
}

static mode_t modeArgument(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(ap, int) : 0;
}

/* open, open64, openat and openat64: the same but for the directory. */
#define COMMA ,
#define OPEN_WRAPPER(name, dirParameter, dir)         \
  int name(dirParameter const char* path, int flags, ...) { \
    va_list ap;                                       \
    va_start(ap, flags);                              \
    mode_t mode = modeArgument(flags, ap);            \
    va_end(ap);                                       \
    return openWith(dir, path, flags, mode);          \
  }
OPEN_WRAPPER(open, , AT_FDCWD)
OPEN_WRAPPER(open64, , AT_FDCWD)
OPEN_WRAPPER(openat, int dirFd COMMA, dirFd)
OPEN_WRAPPER(openat64, int dirFd COMMA, dirFd)

/* pread, as the programs call it, and pread64, its other name. */
#define PREAD_WRAPPER(name)                                                     \
  ssize_t name(int fd, void* buffer, size_t count, off_t offset) {              \
    static ssize_t (*real)(int, void*, size_t, off_t);                          \
    if (!real) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, #name); \
    STEP_OR_FAIL(1, EIO, -1);                                                   \
    return real(fd, buffer, count, offset);                                     \
  }
PREAD_WRAPPER(pread)
PREAD_WRAPPER(pread64)

int close(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
  int e = stepFault(0, EIO);
  int r = real(fd);  /* Linux frees the descriptor even when close reports an error */
  if (e) {
    errno = e;
    return -1;
  }
  return r;
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  STEP_OR_FAIL(0, EIO, -1);
  return real(fd);
}

int fstat(int fd, struct stat* st) {
  static int (*real)(int, struct stat*);
  if (!real) real = (int (*)(int, struct stat*))dlsym(RTLD_NEXT, "fstat");
  STEP_OR_FAIL(0, EIO, -1);
  return real(fd, st);
}

int renameat(int from, const char* a, int to, const char* b) {
  static int (*real)(int, const char*, int, const char*);
  if (!real) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  STEP_OR_FAIL(0, EIO, -1);
  return real(from, a, to, b);
}

int linkat(int from, const char* a, int to, const char* b, int flags) {
  static int (*real)(int, const char*, int, const char*, int);
  if (!real) real = (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
  STEP_OR_FAIL(0, EIO, -1);
  return real(from, a, to, b, flags);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  static int (*real)(int, const char*, struct stat*, int);
  if (!real) real = (int (*)(int, const char*, struct stat*, int))dlsym(RTLD_NEXT, "fstatat");
  STEP_OR_FAIL(0, EIO, -1);
  return real(dir, path, st, flags);
}

int faccessat(int dir, const char* path, int mode, int flags) {
  static int (*real)(int, const char*, int, int);
  if (!real) real = (int (*)(int, const char*, int, int))dlsym(RTLD_NEXT, "faccessat");
  STEP_OR_FAIL(0, EIO, -1);
  return real(dir, path, mode, flags);
}

int fchmod(int fd, mode_t mode) {
  static int (*real)(int, mode_t);
  if (!real) real = (int (*)(int, mode_t))dlsym(RTLD_NEXT, "fchmod");
  STEP_OR_FAIL(0, EIO, -1);
  return real(fd, mode);
}

int fchown(int fd, uid_t uid, gid_t gid) {
  static int (*real)(int, uid_t, gid_t);
  if (!real) real = (int (*)(int, uid_t, gid_t))dlsym(RTLD_NEXT, "fchown");
  STEP_OR_FAIL(0, EIO, -1);
  return real(fd, uid, gid);
}

ssize_t readlinkat(int dir, const char* path, char* buffer, size_t size) {
  static ssize_t (*real)(int, const char*, char*, size_t);
  if (!real) real = (ssize_t(*)(int, const char*, char*, size_t))dlsym(RTLD_NEXT, "readlinkat");
  STEP_OR_FAIL(0, EIO, -1);
  return real(dir, path, buffer, size);
}
