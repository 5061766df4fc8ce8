/*
 * Makes the given notes the current ones, equipped with two lookups, and sets the program's name.
 */
#include "platform/notes.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

bool descriptorPath(int fd, char* out, size_t room) {
  char link[40];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink adds no NUL, so one byte is kept for it; a longer path arrives cut.
  ssize_t n = sys::readlink(link, out, room - 1);
  if (n <= 0) return false;
  out[n] = '\0';
  return true;
}

}  // namespace

void startNotes(diagnostic::Notes& notes, const char* argv0) {
  notes.system = {platform::currentFolder, descriptorPath};
  diagnostic::useNotes(&notes);
  diagnostic::setProgramName(argv0);
}

}  // namespace platform
