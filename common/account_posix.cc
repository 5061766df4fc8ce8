// A run as root takes on the rights of the account that configures the
// board: whoever may write "top10.cfg" chooses every path the run opens and
// writes, so root trusts those choices no further than that account.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/diagnostic.h"
#include "common/failure.h"
#include "common/platform.h"
#include "common/posix_files.h"
#include "common/system_calls.h"

namespace platform {

namespace {

int refuse(const char* shown, int err, const char* reason) {
  diagnostic::note("use", shown, err, reason);
  return kAccessDenied;
}

// Root's own file: only root may write it, or the choice is another's.
int checkRootsOwn(const char* shown, const struct stat& st) {
  if (!othersMayWrite(st)) return 0;
  char reason[200];
  std::snprintf(reason, sizeof reason,
                "it belongs to root but its group or another account may write it (mode %04o): a run as root "
                "would write where that account chooses",
                static_cast<unsigned>(st.st_mode & 07777));
  return refuse(shown, 0, reason);
}

}  // namespace

void describeAccount(uint32_t uid, char* out, size_t room) {
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (sys::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer, sizeof buffer, &found) == 0 && found) {
    char name[200];
    diagnostic::quote(found->pw_name, name, sizeof name);
    std::snprintf(out, room, "%s (uid %u)", name, static_cast<unsigned>(uid));
  } else {
    std::snprintf(out, room, "uid %u", static_cast<unsigned>(uid));
  }
}

int takeOnOwner(int fd, const char* shown, AccountChange* change) {
  change->changed = false;
  change->uid = static_cast<uint32_t>(sys::geteuid());
  if (change->uid != 0) return 0;
  struct stat st;
  if (sys::fstat(fd, &st) != 0) return refuse(shown, errno, nullptr);
  if (st.st_uid == 0) return checkRootsOwn(shown, st);
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[16384];
  int err = sys::getpwuid_r(st.st_uid, &entry, buffer, sizeof buffer, &found);
  if (err != 0 || !found) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "it belongs to uid %u, which has no entry in the account database",
                  static_cast<unsigned>(st.st_uid));
    return refuse(shown, 0, reason);
  }
  // Groups first: once the user id is the account's, they cannot be set.
  if (sys::initgroups(found->pw_name, found->pw_gid) != 0) return refuse(shown, errno, nullptr);
  if (sys::setresgid(found->pw_gid, found->pw_gid, found->pw_gid) != 0) return refuse(shown, errno, nullptr);
  if (sys::setresuid(st.st_uid, st.st_uid, st.st_uid) != 0) return refuse(shown, errno, nullptr);
  // No way back to root may be left, or the change was for show.
  if (sys::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) == 0 || sys::geteuid() == 0 || sys::getuid() == 0)
    return refuse(shown, 0, "the run could still become root again after it took on the file's owner");
  change->changed = true;
  change->uid = static_cast<uint32_t>(st.st_uid);
  return 0;
}

}  // namespace platform
