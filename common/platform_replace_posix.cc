// Outputs and "top10.cfg" are written beside their target and renamed over
// it once complete, so that no failure leaves a half-written file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "failure.h"
#include "platform.h"
#include "posix_files.h"

namespace platform {

int beginReplace(const PString& path, Replacement* r) {
  r->fd = -1;
  r->direct = false;
  r->isStdout = false;
  r->keepMode = false;
  r->tempPath[0] = '\0';
  if (path.length == 0) {
    r->fd = 1;
    r->direct = true;
    r->isStdout = true;
    r->targetPath[0] = '\0';
    return 0;
  }
  resolvePath(path, r->targetPath);
  struct stat st;
  bool exists = lstat(r->targetPath, &st) == 0;
  if (!exists && errno != ENOENT) return errorForErrno(errno, true);
  if (exists && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (stat(r->targetPath, &st) != 0 || !realpath(r->targetPath, real)) {
      exists = false;  // a dangling link: the file it names is created through it
      r->direct = true;
    } else {
      std::snprintf(r->targetPath, kMaxPath, "%s", real);
    }
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return kAccessDenied;
    if (!S_ISREG(st.st_mode)) r->direct = true;  // devices and pipes
    else if (noWriteBit(st)) return kAccessDenied;
    if (faccessat(AT_FDCWD, r->targetPath, W_OK, AT_EACCESS) != 0) return errorForErrno(errno, true);
    r->keepMode = true;
    r->mode = st.st_mode & 07777;
    r->owner = st.st_uid;
    r->group = st.st_gid;
  } else if (endsInSlash(r->targetPath)) {
    return kPathNotFound;
  }
  if (!r->direct) {
    const char* slash = std::strrchr(r->targetPath, '/');
    size_t dirLength = slash ? static_cast<size_t>(slash - r->targetPath) + 1 : 0;
    std::snprintf(r->tempPath, kMaxPath, "%.*s.%s.XXXXXX", static_cast<int>(dirLength), r->targetPath,
                  r->targetPath + dirLength);
    int f = mkostemp(r->tempPath, O_CLOEXEC);
    if (f >= 0) {
      r->fd = f;
      mode_t mode;
      if (r->keepMode) {
        mode = r->mode;
        if (fchown(f, r->owner, r->group) != 0) mode &= 0777;  // never hand set-id bits to another owner
      } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      if (fchmod(f, mode) != 0) {
        int err = errno;
        abandonReplace(r);
        return errorForErrno(err, true);
      }
      return 0;
    }
    r->tempPath[0] = '\0';
    int err = errno;
    // A directory we may not add to: an existing writable target is
    // still written in place, as the host would.
    if (!(exists && (err == EACCES || err == EPERM))) return errorForErrno(err, true);
    r->direct = true;
  }
  int f = open(r->targetPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (f < 0) return errorForErrno(errno, true);
  r->fd = f;
  return 0;
}

int commitReplace(Replacement* r) {
  if (r->isStdout) return 0;
  int fd = r->fd;
  if (!r->direct && fsync(fd) != 0) {
    int err = errno;
    abandonReplace(r);
    return errorForErrno(err, true);
  }
  r->fd = -1;
  if (close(fd) != 0 && errno != EINTR) {
    int err = errno;
    abandonReplace(r);
    return errorForErrno(err, true);
  }
  if (r->direct) return 0;
  if (rename(r->tempPath, r->targetPath) != 0) {
    int err = errno;
    abandonReplace(r);
    return errorForErrno(err, true);
  }
  r->tempPath[0] = '\0';
  return 0;
}

void abandonReplace(Replacement* r) {
  if (r->tempPath[0]) {
    unlink(r->tempPath);
    r->tempPath[0] = '\0';
  }
}

}  // namespace platform
