// Who besides one account may write a directory or a file: the question
// behind the link rules, the sticky rule, bulletin --check and root's trust
// in "top10.cfg". A group counts as that account alone when it is the
// account's private group: no other account is a member of it, by the
// group's list or as its primary group.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>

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

// Whether an account other than account (and root) belongs to group gid.
// Any failure to tell counts as yes.
bool groupHoldsOthers(gid_t gid, uid_t account) {
  static_assert(kEntryRoom >= 4096, "an entry needs room");
  char buffer[kEntryRoom];
  AccountEntry me;
  if (lookUpAccount(account, &me) != 0) return true;
  const char* name = me.name;
  struct passwd self;
  struct group entry;
  struct group* found = nullptr;
  if (sys::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return true;
  for (char** member = found->gr_mem; *member; ++member)
    if (std::strcmp(*member, name) != 0 && std::strcmp(*member, "root") != 0) return true;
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
  // may rename or remove a name.
  if (dir.st_mode & S_ISVTX) return false;
  return othersMayWrite(dirFd, dir, owner);
}

}  // namespace platform
