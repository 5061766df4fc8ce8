// The named new file, where the file system has no unnamed ones (no
// O_TMPFILE, or no /proc to link it by). Its writer holds an exclusive
// lock on it for as long as it lives, so a file of that name that nobody
// holds was left by a writer that is gone (SIGKILL, a power cut): the next
// run of the same user removes it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

constexpr size_t kTargetShown = 200;  // of the target's name in the temporary's
constexpr size_t kRandomDigits = 6;

bool isTemporaryOf(const char* entry, const char* target) {
  size_t t = std::strlen(target);
  if (t > kTargetShown) t = kTargetShown;
  if (entry[0] != '.' || std::strncmp(entry + 1, target, t) != 0 || entry[1 + t] != '.') return false;
  const char* digits = entry + 2 + t;
  for (size_t i = 0; i < kRandomDigits; ++i)
    if (!((digits[i] >= '0' && digits[i] <= '9') || (digits[i] >= 'a' && digits[i] <= 'f'))) return false;
  return digits[kRandomDigits] == '\0';
}

// Whether name in dirFd is still the file fd: 1 yes, 0 no (a cleaner took
// it), or -errno when that could not be told.
int stillOurs(int dirFd, const char* name, int fd) {
  struct stat byName, byFd;
  if (sys::fstat(fd, &byFd) != 0) return -errno;
  if (sys::fstatat(dirFd, name, &byName, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -errno;
  return byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

}  // namespace

void temporaryName(const char* target, unsigned attempt, char* out, size_t room) {
  timespec now{};  // without a clock, the process id and the attempt tell names apart
  sys::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long value = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(sys::getpid()) << 16) ^
                        ((attempt + 1UL) * 2654435761UL);
  std::snprintf(out, room, ".%.200s.%06lx", target, value & 0xFFFFFF);
}

bool lockTemporary(int fd) { return sys::flock(fd, LOCK_EX | LOCK_NB) == 0; }

int createLockedTemporary(int dirFd, const char* target, char* name, size_t room, int* fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryName(target, static_cast<unsigned>(attempt), name, room);
    int f = openAt(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0) {
      if (errno == EEXIST) continue;
      name[0] = '\0';
      return errno;
    }
    // Between the create and the lock, a cleaner may have taken the file
    // for a stray one: then the name leads elsewhere, or nowhere, and a
    // new name is tried. A name that cannot be checked is given up, and
    // so is a file that cannot be locked for any other reason than a
    // cleaner's lock: unlocked, it would be taken for a stray.
    int ours = 0;
    if (lockTemporary(f)) ours = stillOurs(dirFd, name, f);
    else if (errno != EWOULDBLOCK) ours = -errno;
    if (ours == 1) {
      *fd = f;
      return 0;
    }
    sys::close(f);
    if (ours < 0) {
      sys::unlinkat(dirFd, name, 0);
      name[0] = '\0';
      return -ours;
    }
  }
  name[0] = '\0';
  return EEXIST;
}

void removeStaleTemporaries(int dirFd, const char* target) {
  // Best effort: a stray that cannot be examined or removed stays, and the
  // run goes on; the next run tries again.
  int listing = openAt(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* d = sys::fdopendir(listing);
  if (!d) {
    sys::close(listing);
    return;
  }
  uid_t me = sys::geteuid();
  while (dirent* e = sys::readdir(d)) {
    if (!isTemporaryOf(e->d_name, target)) continue;
    int f = openAt(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f < 0) continue;
    struct stat st;
    if (sys::fstat(f, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me && lockTemporary(f) &&
        stillOurs(dirFd, e->d_name, f) == 1)
      sys::unlinkat(dirFd, e->d_name, 0);
    sys::close(f);
  }
  sys::closedir(d);
}

}  // namespace platform
