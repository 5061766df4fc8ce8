// What the operator set on a replaced file goes to the file that takes its
// place: owner, group, mode and the extended attributes (the ACL that lets
// a web server read the bulletin is one of them), but never what would make
// it a program with rights of its own (set-id bits, file capabilities).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

// Attribute names and one value at a time: the kernel's limit for both.
constexpr size_t kAttributeRoom = 65536;

// An O_PATH descriptor has no attribute calls of its own: its link in
// /proc leads to the file.
ssize_t listAttributes(int fd, char* list, size_t room) {
  ssize_t n = sys::flistxattr(fd, list, room);
  if (n >= 0 || errno != EBADF) return n;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return sys::listxattr(self, list, room);
}

ssize_t getAttribute(int fd, const char* name, char* to, size_t room) {
  ssize_t n = sys::fgetxattr(fd, name, to, room);
  if (n >= 0 || errno != EBADF) return n;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return sys::getxattr(self, name, to, room);
}

// Refusals that mean "not for this user" or "not on this file system".
bool notAllowed(int err) {
  return err == EPERM || err == EACCES || err == ENOTSUP || err == EOPNOTSUPP || err == EINVAL || err == ENODATA ||
         err == E2BIG || err == ERANGE;
}

}  // namespace

int openForAttributes(int dirFd, const char* name, int* fd) {
  int f = openAt(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (f < 0 && errno == EACCES) f = openAt(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (f < 0) return errno;
  *fd = f;
  return 0;
}

int copyAttributes(int from, int to) {
  // Once per replaced file: the room is taken for this copy alone.
  char* names = static_cast<char*>(std::malloc(2 * kAttributeRoom));
  if (!names) return ENOMEM;
  char* value = names + kAttributeRoom;
  int err = 0;
  ssize_t listed = listAttributes(from, names, kAttributeRoom);
  if (listed < 0) err = notAllowed(errno) || errno == ENOENT ? 0 : errno;
  for (const char* name = names; err == 0 && name < names + listed; name += std::strlen(name) + 1) {
    if (std::strcmp(name, kCapabilityAttribute) == 0) continue;
    ssize_t n = getAttribute(from, name, value, kAttributeRoom);
    if (n < 0) {
      if (!notAllowed(errno)) err = errno;
      continue;
    }
    if (sys::fsetxattr(to, name, value, static_cast<size_t>(n), 0) != 0 && !notAllowed(errno)) err = errno;
  }
  std::free(names);
  return err;
}

}  // namespace platform
