// Creating and replacing files (replace_posix.cc, safe_walk_posix.cc): the
// outputs and "top10.cfg" as setup saves it, and the host tools' folders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pstring.h"
#include "platform/paths.h"

namespace platform {

// A created file. A regular target gets a new file beside it (unnamed where
// the file system allows) that commitReplace puts in its place once it is
// complete, so the former content survives every failure and every signal;
// the new file then takes the target's owner, group, permission bits and
// extended attributes (its ACL among them) as far as the running user may
// set them, but never set-id bits or file capabilities.
// Standard output, a descriptor of this process, devices, FIFOs and
// targets that cannot be renamed over are written in place. Where a rename
// is refused (a sticky directory), only a file of the running user's own
// is written in place; a FIFO or device must belong to the running user or
// root.
struct Replacement {
  int fd;
  int dirFd;         // the directory that holds the target; -1 when written in place
  int targetFd;      // the target itself, for its extended attributes; -1 when none
  bool isStdout;
  bool inPlace;      // no new file: the target itself is written
  bool unnamed;      // the new file has no name yet (O_TMPFILE)
  bool keepMode;     // target existed: its mode, group and owner go to the new file
  uint32_t mode;
  uint32_t owner, group;
  char tempName[256];    // the new file's name in dirFd while it has one
  char targetName[256];  // the target's name in dirFd
  char shownPath[kLinuxPathMax];
  int64_t written;   // bytes handed to startWriteback
};

int beginReplace(const PString& path, Replacement* r);

// The same for a path with slashes (a Linux tool's -o, say).
int beginReplacePath(const char* path, Spelling spelling, Replacement* r);

// Tells the system to start writing the count bytes just written to the
// new file, so that the sync at commitReplace finds little left to do.
void startWriteback(Replacement& r, size_t count);
int commitReplace(Replacement* r);
// Removes the new file. Async-signal-safe.
void abandonReplace(Replacement* r);

// Makes the directory at path (slashes) unless it is there, by the link
// rule; 3 for a directory missing on the way, 5 when path is no directory.
int makeDirectory(const char* path, Spelling spelling);

}  // namespace platform
