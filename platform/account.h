// Root's trust in a board, and the account a root run takes on
// (account_posix.cc).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What a run as root became (account_posix.cc).
struct AccountChange {
  bool changed = false;  // root took on another account
  uint32_t uid = 0;      // the user the run is now
};

// Run by root (effective user id 0), with fd the open "top10.cfg" and
// folderFd the directory that holds it (-1: the current one): the file is
// trusted only as far as the directories through which it is reached (the
// current one and folderFd) let no account but its owner and root replace
// it (othersMayReplaceIn), or the run stops with 5, the reason naming the
// directory, its owner and mode, and the mend. Then, when the file belongs
// to another account, the run becomes that account (its groups from the
// account database, then its group and user ids, real, effective and
// saved) and makes sure it cannot become root again; a root-owned file
// that another account may write is refused with 5, and so is an owner
// without an account. Anyone else goes on unchanged. shown names the file
// in the reason.
int takeOnOwner(int fd, int folderFd, const char* shown, AccountChange* change);

// Run by root on a host tool's directory path (slashes): when it exists
// and belongs to another account, the tool becomes that account as
// takeOnOwner does, before it opens anything there; an existing directory
// of root's that another account may write is refused with 5. A missing
// one is left to the tool. Anyone else goes on unchanged.
int takeOnDirectoryOwner(const char* path, AccountChange* change);

// Run by root for a host tool that writes a board at path (slashes): opens
// the directory once, making it when it is missing, and makes it the
// current one, so that the tool names every file relative to what it
// opened and never walks path again. Before anything is made there, the
// tool takes on the owner of what it opened (of the folder that holds
// path, when path is missing), as takeOnDirectoryOwner does; a directory of
// root's that another account may write is refused with 5, and so is a
// path that another account's directory took between its making and its
// open. *entered tells whether the current directory is now path's (for
// root only; anyone else goes on unchanged, with nothing made).
int enterHostDirectory(const char* path, AccountChange* change, bool* entered);

// "name (uid N)", or "uid N" for an id without an account; quoted.
void describeAccount(uint32_t uid, char* out, size_t room);

}  // namespace platform
