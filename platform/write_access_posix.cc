// Who besides one account may write a directory or a file: the question
// behind the link rules, the sticky rule, bulletin --check and root's trust
// in "top10.cfg". A group counts as that account alone when it is the
// account's own private group: its primary group, of which no other
// account is a member, by the group's list or as its primary group, and
// which no password or administrator in /etc/gshadow opens to others.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix_files.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

// Room for one entry of the account or group database: a group may list
// many members, and a database that needs more is read as "others".
constexpr size_t kEntryRoom = 64 * 1024;

// Whether the object behind fd carries an access ACL beyond its mode bits,
// whose named entries the group bits (then the mask) only bound. Unknown
// counts as yes.
bool hasAccessAcl(int fd) {
  if (fd < 0) return true;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (sys::getxattr(self, "system.posix_acl_access", nullptr, 0) >= 0) return true;
  return errno != ENODATA && errno != ENOTSUP;
}

// Whether one comma-separated list of names holds a name but name and root.
bool listsOthers(const char* list, size_t length, const char* name) {
  size_t nameLength = std::strlen(name);
  for (size_t at = 0; at < length;) {
    size_t end = at;
    while (end < length && list[end] != ',') ++end;
    size_t n = end - at;
    bool mine = n == nameLength && std::memcmp(list + at, name, n) == 0;
    bool root = n == 4 && std::memcmp(list + at, "root", 4) == 0;
    if (n > 0 && !mine && !root) return true;
    at = end + 1;
  }
  return false;
}

// Whether the line of group in /etc/gshadow lets another account in: a
// password (sg, newgrp), an administrator, or a member but name and root.
// name:password:administrators:members; a password of "!" or "*" is none.
bool shadowLineOpens(const char* line, size_t length, const char* group, const char* name) {
  const char* fields[4];
  size_t lengths[4];
  size_t n = 0, start = 0;
  for (size_t i = 0; i <= length && n < 4; ++i) {
    if (i == length || line[i] == ':') {
      fields[n] = line + start;
      lengths[n++] = i - start;
      start = i + 1;
    }
  }
  if (n < 4 || lengths[0] != std::strlen(group) || std::memcmp(fields[0], group, lengths[0]) != 0) return false;
  bool password = lengths[1] > 0 && fields[1][0] != '!' && fields[1][0] != '*';
  return password || lengths[2] > 0 || listsOthers(fields[3], lengths[3], name);
}

// Whether /etc/gshadow opens group to an account other than name (and
// root). A missing file opens nothing; one that cannot be read opens the
// group, but to a run that is not root, which cannot read it and whose
// question is of its own rights only.
bool shadowOpensGroup(const char* group, const char* name) {
  int fd = openAt(AT_FDCWD, "/etc/gshadow", O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno != ENOENT && (errno != EACCES || sys::geteuid() == 0);
  char block[kEntryRoom];
  size_t kept = 0;
  bool opens = false, done = false;
  while (!opens && !done) {
    ssize_t got = sys::read(fd, block + kept, sizeof block - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      opens = true;
      break;
    }
    kept += static_cast<size_t>(got);
    done = got == 0;
    size_t at = 0;
    for (;;) {
      const void* end = std::memchr(block + at, '\n', kept - at);
      if (!end && !done) break;
      size_t lineEnd = end ? static_cast<size_t>(static_cast<const char*>(end) - block) : kept;
      if (shadowLineOpens(block + at, lineEnd - at, group, name)) opens = true;
      at = end ? lineEnd + 1 : kept;
      if (!end || opens) break;
    }
    // A line longer than the block is one that cannot be judged.
    if (at == 0 && kept == sizeof block) opens = true;
    std::memmove(block, block + at, kept - at);
    kept -= at;
  }
  sys::close(fd);
  return opens;
}

// Whether an account other than account (and root) belongs to group gid,
// or may take it on: the group is account's own primary group, or it
// counts as others'. Any failure to tell counts as yes.
bool groupHoldsOthers(gid_t gid, uid_t account) {
  static_assert(kEntryRoom >= 4096, "an entry needs room");
  char buffer[kEntryRoom];
  AccountEntry me;
  if (lookUpAccount(account, &me) != 0) return true;
  if (me.gid != gid) return true;
  const char* name = me.name;
  struct passwd self;
  struct group entry;
  struct group* found = nullptr;
  if (sys::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return true;
  for (char** member = found->gr_mem; *member; ++member)
    if (std::strcmp(*member, name) != 0 && std::strcmp(*member, "root") != 0) return true;
  char groupName[256];
  std::snprintf(groupName, sizeof groupName, "%s", found->gr_name);
  if (shadowOpensGroup(groupName, name)) return true;
  // An account whose primary group it is belongs to it too.
  bool others = false;
  sys::setpwent();
  for (;;) {
    struct passwd* next = nullptr;
    int err = sys::getpwent_r(&self, buffer, sizeof buffer, &next);
    if (err == ENOENT || (err == 0 && !next)) break;
    if (err != 0) {
      others = true;
      break;
    }
    if (next->pw_gid == gid && next->pw_uid != account && next->pw_uid != 0) {
      others = true;
      break;
    }
  }
  sys::endpwent();
  return others;
}

}  // namespace

bool othersMayWrite(int fd, const struct stat& st, uid_t account) {
  if (st.st_uid != account && st.st_uid != 0) return true;
  if (st.st_mode & S_IWOTH) return true;
  if (!(st.st_mode & S_IWGRP)) return false;
  // Under an ACL the group bits are its mask, which limits every named
  // entry: an entry that grants write to anyone shows there too.
  return hasAccessAcl(fd) || groupHoldsOthers(st.st_gid, account);
}

bool othersMayWrite(int fd, const struct stat& st) { return othersMayWrite(fd, st, sys::geteuid()); }

bool othersMayReplaceIn(int dirFd, const struct stat& dir, uid_t owner) {
  if (dir.st_uid != owner && dir.st_uid != 0) return true;
  // In a sticky directory only the file's owner, the directory's and root
  // may rename or remove a name; but anyone may still move in a file that
  // keeps its owner, and root's own file is one any root run wrote.
  if ((dir.st_mode & S_ISVTX) && owner != 0) return false;
  return othersMayWrite(dirFd, dir, owner);
}

}  // namespace platform
