// mkhost DESCRIPTION DIR: writes a host's record files (and top10.cfg) from
// a readable description; "-" reads the description from standard input.
// DIR is a plain Linux path; every file is written as the programs write
// theirs: by the link rule, through a new file that takes its place.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/diagnostic.h"
#include "tools/host_text.h"
#include "common/platform.h"

using namespace hosttext;

namespace {

// The description's bytes, or false with the reason line written.
bool readDescription(const char* path, std::string& text) {
  int fd = 0;
  bool regular = false;
  if (std::strcmp(path, "-") != 0 && platform::openInput(path, platform::Spelling::kExact, &fd, &regular) != 0)
    return false;
  static char block[65536];
  for (;;) {
    size_t got = 0;
    if (platform::readOnce(fd, block, sizeof block, &got) != 0) return false;
    if (got == 0) break;
    text.append(block, got);
  }
  return fd == 0 || platform::closeFile(fd) == 0;
}

void writeNotedReason() {
  static char line[diagnostic::kLineRoom];
  size_t n = diagnostic::format(line, sizeof line);
  platform::writeStandardError(line, n);
}

}  // namespace

int main(int argc, char** argv) {
  diagnostic::setProgramName(argv[0]);
  const char* name = diagnostic::programName();
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s DESCRIPTION DIR\n"
                 "  writes DIR/data/Users.dat, laston.dat, history.dat and, with a config line, DIR/top10.cfg\n",
                 name);
    return 2;
  }
  std::string text;
  if (!readDescription(argv[1], text)) {
    writeNotedReason();
    return 1;
  }
  HostDescription host;
  std::string error;
  if (!parseHost(text, host, error) || !writeHost(host, argv[2], error)) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  return 0;
}
