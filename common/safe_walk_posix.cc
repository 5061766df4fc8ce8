// Resolving the path of a file that is about to be created or replaced.
// An account that may write to a directory on the way must not be able to
// point the write somewhere else by a symbolic link: every link is read
// through a descriptor of the link itself and judged by its owner, and
// every directory is held open, so nothing can be swapped in between.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diagnostic.h"
#include "failure.h"
#include "platform.h"
#include "posix_files.h"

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
  int dir;
  char rest[2 * kLinuxPathMax];  // the part of the path still to walk
  char walked[kLinuxPathMax];    // the directories walked, for messages
  Pending pending[kMaxLinks];
  int pendingCount;
  int links;
};

Walk walk;

void replaceDir(int fd) {
  if (walk.dir >= 0) close(walk.dir);
  walk.dir = fd;
}

void appendWalked(const char* name) {
  size_t n = std::strlen(walk.walked);
  std::snprintf(walk.walked + n, sizeof walk.walked - n, "%s%s", n && walk.walked[n - 1] != '/' ? "/" : "", name);
}

int fail(const char* path, int err) {
  diagnostic::note("create", path, err);
  replaceDir(-1);
  return errorForErrno(err, true);  // ENOENT on the way: 3
}

int refuseLink(const char* path, const Pending& link) {
  char reason[kLinuxPathMax + 160];
  std::snprintf(reason, sizeof reason,
                "refusing to follow the symbolic link %s: it belongs to uid %u, which does not own what it leads to",
                link.link, static_cast<unsigned>(link.owner));
  diagnostic::note("create", path, 0, reason);
  replaceDir(-1);
  return kAccessDenied;
}

// The object just reached ends the text of the pending links whose tail
// is what is left of the path: each must own it.
const Pending* disowningLink(const struct stat& st) {
  size_t left = std::strlen(walk.rest);
  while (walk.pendingCount > 0 && walk.pending[walk.pendingCount - 1].tail >= left) {
    const Pending& p = walk.pending[--walk.pendingCount];
    if (p.owner != st.st_uid) return &p;
  }
  return nullptr;
}

// Takes the next component off the front of walk.rest into name;
// false when none is left.
bool takeComponent(char* name, size_t* length) {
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
  while (*end == '/') ++end;
  std::memmove(walk.rest, end, std::strlen(end) + 1);
  return true;
}

// A link of /proc/PID/fd to a pipe, a socket or the like names no path
// ("pipe:[123]"): only the kernel can follow it.
bool isMagicText(const char* text) {
  if (text[0] == '/') return false;
  const char* colon = std::strchr(text, ':');
  return colon && colon != text && (colon[1] == '[' || std::strncmp(text, "anon_inode:", 11) == 0);
}

constexpr int kMagicLink = -1;  // followLink's answer for such a link

// The link named name in walk.dir: judged, read and put in front of the rest.
int followLink(const char* path, const char* name) {
  char linkPath[kLinuxPathMax];
  std::snprintf(linkPath, sizeof linkPath, "%s%s%s", walk.walked,
                walk.walked[0] && walk.walked[std::strlen(walk.walked) - 1] != '/' ? "/" : "", name);
  if (++walk.links > kMaxLinks) return fail(path, ELOOP);
  int fd = openAt(walk.dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(path, errno);
  struct stat st;
  char text[kLinuxPathMax];
  bool isLink = fstat(fd, &st) == 0 && S_ISLNK(st.st_mode);
  ssize_t n = isLink ? readlinkat(fd, "", text, sizeof text - 1) : -1;
  int err = errno;
  close(fd);
  if (n < 0) return fail(path, isLink ? err : EAGAIN);  // no longer a link: swapped meanwhile
  text[n] = '\0';
  size_t tail = std::strlen(walk.rest);
  if (isMagicText(text)) return tail == 0 ? kMagicLink : fail(path, ENOTDIR);
  if (st.st_uid != geteuid() && st.st_uid != 0) {
    Pending& p = walk.pending[walk.pendingCount++];
    p.owner = st.st_uid;
    p.tail = tail;
    std::snprintf(p.link, sizeof p.link, "%s", linkPath);
  }
  // The link's text goes in front of what is left: text, "/", rest.
  size_t textLength = static_cast<size_t>(n);
  if (textLength + 1 + tail + 1 > sizeof walk.rest) return fail(path, ENAMETOOLONG);
  std::memmove(walk.rest + textLength + (tail ? 1 : 0), walk.rest, tail + 1);
  std::memcpy(walk.rest, text, textLength);
  if (tail) walk.rest[textLength] = '/';
  if (text[0] == '/') {
    int root = openAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return fail(path, errno);
    replaceDir(root);
    std::snprintf(walk.walked, sizeof walk.walked, "/");
  }
  return 0;
}

// The walk ends at name in the directory reached: st is what is there,
// null for a file still to be made.
int found(WalkedTarget* t, const char* name, const struct stat* st, bool magicLink) {
  t->dirFd = walk.dir;
  walk.dir = -1;
  std::snprintf(t->name, sizeof t->name, "%s", name);
  t->exists = st != nullptr;
  if (st) t->st = *st;
  t->magicLink = magicLink;
  return 0;
}

}  // namespace

int walkToTarget(const char* path, WalkedTarget* t) {
  t->dirFd = -1;
  t->magicLink = false;
  walk.dir = -1;
  walk.pendingCount = 0;
  walk.links = 0;
  std::snprintf(walk.rest, sizeof walk.rest, "%s", path);
  std::snprintf(walk.walked, sizeof walk.walked, "%s", path[0] == '/' ? "/" : "");
  int start = openAt(AT_FDCWD, path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (start < 0) return fail(path, errno);
  walk.dir = start;
  char name[256];
  size_t length = 0;
  for (;;) {
    if (!takeComponent(name, &length)) return fail(path, EISDIR);  // the path names a directory
    if (length > 255) return fail(path, ENAMETOOLONG);
    bool last = walk.rest[0] == '\0';
    bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    struct stat st;
    int rc = dots ? -1 : fstatat(walk.dir, name, &st, AT_SYMLINK_NOFOLLOW);
    if (!dots && rc != 0 && errno == ENOENT) {
      char found[256];
      if (findInOtherCase(walk.dir, name, length, found)) {
        std::memcpy(name, found, length + 1);
        rc = fstatat(walk.dir, name, &st, AT_SYMLINK_NOFOLLOW);
      } else {
        errno = ENOENT;
      }
    }
    if (!dots && rc != 0) {
      if (errno != ENOENT || !last) return fail(path, errno);
      // A new file: no pending link may lead to it, as its owner owns nothing there yet.
      if (walk.pendingCount > 0) return refuseLink(path, walk.pending[walk.pendingCount - 1]);
      return found(t, name, nullptr, false);
    }
    if (!dots && S_ISLNK(st.st_mode)) {
      int err = followLink(path, name);
      if (err == kMagicLink) {
        // Trusted like any link of the running user's own; what it leads to is the target.
        if (fstatat(walk.dir, name, &st, 0) != 0) return fail(path, errno);
        if (const Pending* p = disowningLink(st)) return refuseLink(path, *p);
        return found(t, name, &st, true);
      }
      if (err) return err;
      continue;
    }
    if (!dots && last) {
      if (const Pending* p = disowningLink(st)) return refuseLink(path, *p);
      return found(t, name, &st, false);
    }
    if (last) return fail(path, EISDIR);
    int fd = openAt(walk.dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(path, errno == ELOOP ? EAGAIN : errno);  // swapped for a link meanwhile
    if (fstat(fd, &st) != 0) {
      int err = errno;
      close(fd);
      return fail(path, err);
    }
    replaceDir(fd);
    appendWalked(name);
    if (const Pending* p = disowningLink(st)) return refuseLink(path, *p);
  }
}

}  // namespace platform
