// The dump of a host: DIR/top10.cfg and the records of DIR/data/ in the
// description that mkhost reads, so a host's files can be read and rebuilt.
// The files are opened as the programs open them: by the link rule, never
// waiting, host files only when they are regular files; and read a record
// at a time, so that any file is dumped in bounded memory.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bulletin/records.h"
#include "common/config.h"
#include "common/diagnostic.h"
#include "common/quoted_text.h"
#include "tools/dump_host.h"
#include "tools/host_text.h"
#include "common/platform.h"
#include "common/system_calls.h"
#include "common/text_reader.h"

using namespace hosttext;

namespace {

void writeNotedReason() {
  std::string line = diagnostic::notedLine();
  platform::writeStandardError(line.data(), line.size());
}

// A configuration value longer than this is shown cut: no value of the
// programs comes near it.
constexpr size_t kValueRoom = 65536;

bool dumpConfig(const std::string& path) {
  int fd = -1;
  if (platform::openRecords(path.c_str(), platform::Spelling::kExact, false, &fd) != 0) return false;
  // The programs' own reader of the lines, past a 1Ah too.
  auto in = std::make_unique<files::TextReader>();
  files::startText(*in, fd, true);
  std::string values[4];
  for (std::string& v : values) {
    v.resize(kValueRoom);
    v.resize(readConfigLine(*in, true, reinterpret_cast<uint8_t*>(v.data()), kValueRoom).length);
  }
  if (failed(in->failure)) {
    files::closeText(*in);
    return false;
  }
  if (failed(files::closeText(*in))) return false;
  std::printf("config");
  for (size_t k = 0; k < 4; ++k) {
    const std::string& v = values[k];
    std::printf(" %s=%s", kConfigNames[k], quoteBytes(reinterpret_cast<const uint8_t*>(v.data()), v.size()).c_str());
  }
  std::printf("\n");
  return true;
}

bool dumpRecords(const std::string& dir, const RecordKind& kind) {
  std::string path = dir + "/" + bulletin::kDataFolderName + "/" + kind.fileName;
  int fd = -1;
  if (platform::openRecords(path.c_str(), platform::Spelling::kExact, false, &fd) != 0) {
    std::printf("# %s: missing\n", kind.fileName);
    return false;
  }
  std::vector<uint8_t> record(kind.size);
  for (;;) {
    size_t got = 0;
    if (platform::readFull(fd, record.data(), record.size(), &got) != 0) {
      platform::closeFile(fd);
      return false;
    }
    if (got == record.size()) {
      std::printf("%s\n", describeRecord(kind, record.data()).c_str());
      continue;
    }
    if (got > 0) std::printf("# %s: %zu bytes of a partial record\n", kind.fileName, got);
    break;
  }
  platform::closeFile(fd);
  return true;
}

}  // namespace

int hosttext::dumpHost(const std::string& dir) {
  const char* name = diagnostic::programName();
  struct stat st;
  int err = platform::sys::fstatat(AT_FDCWD, dir.c_str(), &st, 0) == 0 ? 0 : errno;
  if (err != 0 && err != ENOENT && err != ENOTDIR) {
    diagnostic::note("examine", dir.c_str(), err);
    writeNotedReason();
    return 1;
  }
  if (err != 0 || !S_ISDIR(st.st_mode)) {
    char shown[diagnostic::kReasonRoom];
    diagnostic::quote(dir.c_str(), shown, sizeof shown);
    std::fprintf(stderr, "%s: %s: no such directory\n", name, shown);
    return 1;
  }
  int status = 0;
  std::string config = dir + "/" + kConfigFileName;
  // No top10.cfg is a host without one; any other failure to look is one.
  err = platform::sys::fstatat(AT_FDCWD, config.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  bool hasConfig = err == 0;
  if (!hasConfig && err != ENOENT) {
    diagnostic::note("examine", config.c_str(), err);
    writeNotedReason();
    status = 1;
  } else if (hasConfig && !dumpConfig(config)) {
    std::fflush(stdout);
    writeNotedReason();
    status = 1;
  }
  for (const RecordKind* kind : {&kUserKind, &kCallerKind, &kHistoryKind}) {
    if (!dumpRecords(dir, *kind)) {
      std::fflush(stdout);
      writeNotedReason();
      status = 1;
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write standard output\n", name);
    return 1;
  }
  return status;
}

