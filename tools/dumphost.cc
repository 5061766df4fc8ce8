// dumphost DIR: prints a host's files in the description that mkhost reads.
#include <cstdio>

#include "common/diagnostic.h"
#include "tools/dump_host.h"

int main(int argc, char** argv) {
  diagnostic::setProgramName(argv[0]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", diagnostic::programName());
    return 2;
  }
  return hosttext::dumpHost(argv[1]);
}
