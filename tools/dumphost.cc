// dumphost DIR: prints DIR/top10.cfg and the records of DIR/data/ in the
// description that mkhost reads, so a host's files can be read and rebuilt.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "host_text.h"

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dumphost DIR\n";
    return 2;
  }
  std::string dir = argv[1];
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::cerr << "dumphost: " << dir << ": no such directory\n";
    return 1;
  }
  int status = 0;
  std::vector<uint8_t> bytes;
  if (readFile(dir + "/top10.cfg", bytes)) {
    std::cout << "config";
    size_t i = 0;
    for (const char* name : kConfigNames) {
      size_t start = i;
      while (i < bytes.size() && bytes[i] != '\r') ++i;
      std::cout << ' ' << name << '=' << quoteBytes(bytes.data() + start, i - start);
      if (i < bytes.size()) ++i;
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    }
    std::cout << "\n";
  }
  for (const RecordKind* kind : {&kUserKind, &kCallerKind, &kHistoryKind}) {
    std::string path = dir + "/data/" + kind->fileName;
    if (!readFile(path, bytes)) {
      std::cout << "# " << kind->fileName << ": missing\n";
      std::cerr << "dumphost: " << path << ": cannot be read\n";
      status = 1;
      continue;
    }
    size_t whole = bytes.size() / kind->size;
    for (size_t r = 0; r < whole; ++r) std::cout << describeRecord(*kind, bytes.data() + r * kind->size) << "\n";
    if (bytes.size() % kind->size)
      std::cout << "# " << kind->fileName << ": " << bytes.size() % kind->size << " bytes of a partial record\n";
  }
  return status;
}
