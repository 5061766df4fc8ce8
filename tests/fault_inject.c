/* Faults for the end-to-end tests, preloaded into the programs:
 *   FAULT_WRITE_PATH=s FAULT_WRITE_LIMIT=n  writes to files whose path holds s
 *                                           fail with ENOSPC after n bytes
 *   FAULT_WRITE_EIO=1                       ... with EIO instead
 *   FAULT_READ_EIO_PATH=s                   reads of files whose path holds s fail with EIO
 *   FAULT_READ_EIO_AFTER=n                  ... after the first n of them succeeded
 * A pattern may name alternatives separated by "|": a new output is
 * "/dir/.name.XXXXXX" or, unnamed, "/dir/#inode (deleted)".
 * A fault at every call in turn, failed or interrupted, is the system-call
 * table's (failCall), from inside the process: this shim only names files.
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

ssize_t write(int fd, const void* buffer, size_t count) {
  static ssize_t (*realWrite)(int, const void*, size_t);
  if (!realWrite) realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (fdMatches(fd, "FAULT_WRITE_PATH")) {
    const char* limitText = getenv("FAULT_WRITE_LIMIT");
    long long limit = limitText ? atoll(limitText) : 0;
    long long room = limit - written;
    if (room <= 0) {
      const char* eio = getenv("FAULT_WRITE_EIO");
      errno = eio && *eio == '1' ? EIO : ENOSPC;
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
  if (fdMatches(fd, "FAULT_READ_EIO_PATH")) {
    static long long reads;
    const char* after = getenv("FAULT_READ_EIO_AFTER");
    if (!after || reads >= atoll(after)) {
      errno = EIO;
      return -1;
    }
    ++reads;
  }
  return realRead(fd, buffer, count);
}
