#include "diagnostic.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace diagnostic {

namespace {

constexpr size_t kPathRoom = 4096;

struct Noted {
  bool any;
  const char* operation;
  char path[kPathRoom];
  int err;
  char reason[160];
};

Noted noted;

// The files open at one time are few: the host files, a template, an output.
constexpr int kNamedFiles = 8;
struct NamedFile {
  int fd;
  char path[kPathRoom];
};
NamedFile named[kNamedFiles];
char name[64] = "bulletin";

void copyText(char* to, size_t room, const char* from) { std::snprintf(to, room, "%s", from ? from : ""); }

}  // namespace

void setProgramName(const char* argv0) {
  if (!argv0 || !*argv0) return;
  const char* slash = std::strrchr(argv0, '/');
  copyText(name, sizeof name, slash ? slash + 1 : argv0);
}

const char* programName() { return name; }

void note(const char* operation, const char* path, int err, const char* reason) {
  noted.any = true;
  noted.operation = operation;
  copyText(noted.path, sizeof noted.path, path);
  noted.err = err;
  copyText(noted.reason, sizeof noted.reason, reason);
}

void nameFile(int fd, const char* path) {
  NamedFile* slot = nullptr;
  for (NamedFile& n : named) {
    if (n.fd == fd && n.path[0]) slot = &n;
    if (!slot && !n.path[0]) slot = &n;
  }
  if (!slot) slot = &named[0];
  slot->fd = fd;
  copyText(slot->path, sizeof slot->path, path);
}

void forgetFile(int fd) {
  for (NamedFile& n : named)
    if (n.fd == fd) n.path[0] = '\0';
}

void noteOnFile(const char* operation, int fd, int err, const char* reason) {
  for (const NamedFile& n : named) {
    if (n.fd == fd && n.path[0]) {
      note(operation, n.path, err, reason);
      return;
    }
  }
  char path[kPathRoom] = "";
  if (fd > 2) {
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
  }
  note(operation, path, err, reason);
}

void setPath(const char* path) {
  if (noted.any) copyText(noted.path, sizeof noted.path, path);
}

void clear() { noted.any = false; }

size_t format(char* out, size_t room) {
  if (!noted.any || room == 0) return 0;
  char shown[3 * kPathRoom + 8];
  if (noted.path[0] == '\0') {
    bool input = std::strcmp(noted.operation, "read") == 0 || std::strcmp(noted.operation, "open") == 0;
    copyText(shown, sizeof shown, input ? "standard input" : "standard output");
  } else if (noted.path[0] == '/') {
    copyText(shown, sizeof shown, noted.path);
  } else {
    char cwd[kPathRoom];
    if (getcwd(cwd, sizeof cwd)) std::snprintf(shown, sizeof shown, "%s (%s/%s)", noted.path, cwd, noted.path);
    else copyText(shown, sizeof shown, noted.path);
  }
  const char* reason = noted.reason[0] ? noted.reason : std::strerror(noted.err);
  int n = std::snprintf(out, room, "%s: cannot %s %s: %s\n", name, noted.operation, shown, reason);
  if (n < 0) return 0;
  if (static_cast<size_t>(n) >= room) {
    out[room - 1] = '\n';
    return room;
  }
  return static_cast<size_t>(n);
}

}  // namespace diagnostic
