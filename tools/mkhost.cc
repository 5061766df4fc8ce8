// mkhost DESCRIPTION DIR: writes a host's record files (and top10.cfg) from
// a readable description; "-" reads the description from standard input.
#include <fstream>
#include <iostream>
#include <sstream>

#include "host_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkhost DESCRIPTION DIR\n"
                 "  writes DIR/data/Users.dat, laston.dat, history.dat and, with a config line, DIR/top10.cfg\n";
    return 2;
  }
  std::stringstream text;
  if (std::string(argv[1]) == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::cerr << "mkhost: cannot read " << argv[1] << "\n";
      return 1;
    }
    text << in.rdbuf();
  }
  HostDescription host;
  std::string error;
  if (!parseHost(text.str(), host, error) || !writeHost(host, argv[2], error)) {
    std::cerr << "mkhost: " << error << "\n";
    return 1;
  }
  return 0;
}
