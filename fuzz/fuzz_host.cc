#include "fuzz/fuzz_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bulletin/host_files.h"
#include "files/records.h"

// The host's files are read and written through these.
using namespace files;

// The bulletin generator's pieces by their own names.
using namespace bulletin;

void writeWholeFile(const char* path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

namespace {

void writeRecords(const char* path, const uint8_t* data, size_t size, size_t recordSize, size_t minimum) {
  size_t records = (size + recordSize - 1) / recordSize;
  if (records < minimum) records = minimum;
  std::vector<uint8_t> bytes(records * recordSize, 0);
  for (size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] = data[i];
  writeWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace

namespace {

// Under $TMPDIR, which fuzz/run-fuzzers points at a directory that it
// removes itself: a target that crashes runs no exit handler.
char hostDir[4096];

void removeFuzzHost() {
  std::string command = std::string("rm -rf '") + hostDir + "'";
  if (std::system(command.c_str()) != 0) std::perror("rm");
}

}  // namespace

void enterFuzzHost() {
  const char* base = std::getenv("TMPDIR");
  std::snprintf(hostDir, sizeof hostDir, "%s/bbs-fuzz-XXXXXX", base && *base ? base : "/tmp");
  if (!mkdtemp(hostDir) || chdir(hostDir) != 0) std::abort();
  std::atexit(removeFuzzHost);
  mkdir("data", 0777);
  mkdir("tpl", 0777);
  static const uint8_t config[] = "\r\n\r\n\r\ntpl\\\r\n";
  writeWholeFile("top10.cfg", config, sizeof config - 1);
}

void writeHostFiles(const uint8_t* users, size_t usersSize, const uint8_t* callers, size_t callersSize,
                    const uint8_t* history, size_t historySize) {
  writeRecords("data/Users.dat", users, usersSize, files::kUserRecordSize, 1);
  writeRecords("data/laston.dat", callers, callersSize, files::kCallerRecordSize, files::kRecentCallers);
  writeRecords("data/history.dat", history, historySize, files::kHistoryRecordSize, 1);
}

// The host is made whole above, so no step may fail here.
RunStorage& fuzzStorage() {
  static auto* storage = new RunStorage{};
  return *storage;
}

files::Config prepareBulletinRun(RunStorage& s) {
  files::Config config;
  if (failed(files::loadConfig(config, s.text)) || failed(gatherForBulletin(config, s.hostFiles, s.statistics)))
    __builtin_trap();
  return config;
}

void finishBulletinRun(RunStorage& s) {
  if (failed(closeRecordFile(s.hostFiles.users))) __builtin_trap();
}
