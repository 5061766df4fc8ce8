// Small helpers shared by the POSIX files of the platform layer.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include "platform/paths.h"
#include "common/pstring.h"

namespace platform {

inline bool endsInSlash(const char* path) {
  size_t n = std::strlen(path);
  return n > 0 && path[n - 1] == '/';
}

// Whether what an open gave is what a look saw: the same file, of the same
// kind and owner. A number alone is not enough: a name removed and made
// again, as a FIFO or by another account, may get the freed inode number.
inline bool sameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
         a.st_uid == b.st_uid;
}

// No write bit at all: what the host calls the read-only attribute.
inline bool noWriteBit(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Finds in the directory dirFd the entry whose name equals name[0..length)
// but for letter case; the smallest such name wins, so that the choice does
// not depend on the order of the directory.
bool findInOtherCase(int dirFd, const char* name, size_t length, char* found);

// After a call failed with EINTR: whether to try again, which is not when
// a break is pending (the call then fails with EINTR, for the caller's
// caller to see as the break it is).
bool retryAfterInterrupt();

// openat that tries again after a signal (acting on a pending break).
int openAt(int dir, const char* path, int flags, unsigned mode = 0);

}  // namespace platform

namespace platform {

// What a walk is for: a file to open (it must exist) or one to create or
// replace. It decides the operation named in messages and the number of a
// missing last component (2 for an open, a new file for a create).
// kDirectory: a directory to make, or one that is there already.
enum class WalkFor { kOpen, kCreate, kDirectory };

// Where a walk ended, found by walkToTarget.
struct WalkedTarget {
  int dirFd = -1;         // O_PATH descriptor of the directory that holds it
  char name[256] = {};    // its name there, letter case resolved
  bool exists = false;
  int ownFd = -1;         // >= 0: the path names this process's descriptor ownFd (/dev/stdout, /dev/fd/3)
  struct stat st = {};    // of the entry itself when it exists (never a link); of the descriptor for ownFd
};

// Sees each directory that a walk stands in (walked: its path as far as
// the walk has come), the first and the last included.
struct WalkObserver {
  void (*directory)(void* user, const char* walked, int fd, const struct stat& st);
  void* user;
};

// What the programs take from an account's entry in the account database.
struct AccountEntry {
  char name[256];
  gid_t gid;
};
// The entry of uid: 0, ENOENT when there is none, or the error that kept
// the database from saying (EIO, say).
int lookUpAccount(uid_t uid, AccountEntry* entry);

// Whether an account other than account (or root) may write in the
// directory (or to the file) st, seen through fd (-1 when none): its owner
// is neither account nor root, or everyone may write it, or its group may
// and the group holds another account or the bits are an ACL's mask (write
// for some named entry). The one test of the link rules, the sticky rule,
// bulletin --check and root's trust in "top10.cfg"; without account, the
// running user.
bool othersMayWrite(int fd, const struct stat& st, uid_t account);
bool othersMayWrite(int fd, const struct stat& st);

// Whether an account other than owner (or root) could rename or remove a
// file of owner's in the directory dir (seen through dirFd): the directory
// belongs to someone else, or othersMayWrite it and it is not sticky.
bool othersMayReplaceIn(int dirFd, const struct stat& dir, uid_t owner);

// Walks path (slashes) one component at a time from the current or the
// root directory, holding each directory open. A symbolic link is followed
// only when the running user or root owns it, or when its owner also owns
// what it leads to; any other link is refused with 5 before anything is
// opened or created, and named in the diagnostic. A link is judged by what
// it is, never by its text: only an entry of this process's own descriptor
// directory on the proc file system stands for a descriptor. In a
// directory that othersMayWrite, a file or link with more than one link is
// refused with 5 too.
int walkToTarget(const char* path, Spelling spelling, WalkFor purpose, WalkedTarget* t,
                 const WalkObserver* observer = nullptr);

// What a walk or an open returns when a name changed between its look and
// its use (a writer's rename, or a swap by another account): the caller
// walks again, up to kOpenAttempts times in all, and then gives up with
// keptChanging. Never an error number of the programs.
constexpr int kNameChanged = 1000;
constexpr int kOpenAttempts = 8;

// Notes that what the walk found at t was changed before it could be used:
// kNameChanged, naming the entry.
int changedMeanwhile(const char* operation, const char* path, const WalkedTarget& t);

// Notes that the name at path kept changing: 5.
int keptChanging(const char* operation, const char* path);

// Whether this run, started as root, took on another account (account_posix.cc).
bool tookOnAnAccount();

// The one character device that is read and written by name: /dev/null.
bool isNullDevice(const struct stat& st);

// Opens what the walk found for reading: the entry itself (never a link
// swapped in since, checked by fstat), or a duplicate of the standard
// stream it names. fd is the new descriptor, st what it is.
int openWalked(const char* path, const WalkedTarget& t, int flags, int* fd, struct stat* st);

}  // namespace platform

namespace platform {

// Named new files (named_temp_posix.cc): ".TARGET.xxxxxx" beside the target.
// attempt tells apart the names tried within one clock tick.
void temporaryName(const char* target, unsigned attempt, char* out, size_t room);
// Takes the exclusive lock that marks a new file as held by its writer.
bool lockTemporary(int fd);
// Creates and locks a named new file; 0 or the errno.
int createLockedTemporary(int dirFd, const char* target, char* name, size_t room, int* fd);
// Removes the running user's new files of target that no writer holds.
void removeStaleTemporaries(int dirFd, const char* target);

// Extended attributes (file_attributes_posix.cc). Opens the entry name
// (never a link) to read its attributes later; 0 or the errno.
int openForAttributes(int dirFd, const char* name, int* fd);
// File capabilities: what makes a file a program with rights of its own.
constexpr char kCapabilityAttribute[] = "security.capability";

// Copies every attribute that the running user may set, but the file
// capabilities; 0 or the errno of a failure that is not a refusal.
int copyAttributes(int from, int to);

}  // namespace platform
