// Small helpers shared by the POSIX files of the platform layer.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include "pstring.h"

namespace platform {

inline bool endsInSlash(const char* path) {
  size_t n = std::strlen(path);
  return n > 0 && path[n - 1] == '/';
}

// No write bit at all: what the host calls the read-only attribute.
inline bool noWriteBit(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// The host path with every backslash as a slash; a NUL ends the name.
void slashPath(const PString& path, char* out);

// Finds in the directory dirFd the entry whose name equals name[0..length)
// but for letter case; the smallest such name wins, so that the choice does
// not depend on the order of the directory.
bool findInOtherCase(int dirFd, const char* name, size_t length, char* found);

// After a call failed with EINTR: acts on a pending break (which ends the
// program) and otherwise tells the caller to try again.
bool retryAfterInterrupt();

// openat that tries again after a signal (acting on a pending break).
int openAt(int dir, const char* path, int flags, unsigned mode = 0);

}  // namespace platform

namespace platform {

// Where a file to be created or replaced lives, found by walkToTarget.
struct WalkedTarget {
  int dirFd;          // O_PATH descriptor of the directory that holds it
  char name[256];     // its name there, letter case resolved
  bool exists;
  bool magicLink;     // name is a link of /proc to a pipe or socket (/dev/stdout): opened through it
  struct stat st;     // of the entry itself when it exists (never a link); of the pipe for a magic link
};

// Walks path (slashes) one component at a time from the current or the root
// directory. A symbolic link is followed only when the running user or root
// owns it, or when its owner also owns what it leads to; any other link is
// refused with 5 before anything is created, and named in the diagnostic.
int walkToTarget(const char* path, WalkedTarget* t);

}  // namespace platform
