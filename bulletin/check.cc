#include "bulletin/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bulletin/host_files.h"
#include "bulletin/records.h"
#include "common/config.h"
#include "common/diagnostic.h"
#include "common/path.h"
#include "common/platform.h"

namespace bulletin {

namespace {

struct Findings {
  int problems;  // what would make a run fail
  int hints;
};

void say(Findings& f, bool problem, const std::string& text) {
  std::printf("%s: check: %s%s\n", diagnostic::programName(), problem ? "" : "hint: ", text.c_str());
  (problem ? f.problems : f.hints) += 1;
}

// The reason the platform layer noted, without the program's name.
std::string noted() {
  static char line[diagnostic::kLineRoom];
  return std::string(line, diagnostic::formatReason(line, sizeof line));
}

std::string resolved(const PString& hostPath) {
  char out[platform::kLinuxPathMax];
  platform::resolvePath(hostPath, out);
  return out;
}

void checkConfigFile(Findings& f) {
  int fd = -1;
  bool regular = false;
  if (platform::openForReading(makeString("top10.cfg"), &fd, &regular) != 0) {
    say(f, true, noted());
    return;
  }
  char head[4096];
  size_t got = 0;
  if (platform::readOnce(fd, head, sizeof head, &got) != 0 || platform::closeFile(fd) != 0) {
    say(f, true, noted());
    return;
  }
  std::string start(head, got);
  if (start.find('\n') != std::string::npos && start.find("\r\n") == std::string::npos)
    say(f, false, "top10.cfg ends its lines in LF alone; the programs read a line up to CR, so all of it is one value");
}

void checkDirectory(Findings& f, const char* what, const PString& dir, bool mustWrite) {
  if (dir.length == 0) return;  // the current directory
  std::string path = resolved(dir);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    say(f, true, std::string(what) + " " + path + " is not there");
    return;
  }
  if (mustWrite && access(path.c_str(), W_OK | X_OK) != 0)
    say(f, true, std::string(what) + " " + path + " cannot be written: " + std::strerror(errno));
}

// A host file as the runs open it, whole records, at least minimum of them.
void checkHostFile(Findings& f, const Config& config, const char* name, uint32_t recordSize, int64_t minimum,
                   const char* why) {
  PString path = hostFilePath(config, name);
  int fd = -1;
  if (platform::openForReadWrite(path, &fd) != 0) {
    say(f, true, noted());
    return;
  }
  int64_t size = 0;
  if (platform::fileSize(fd, &size) != 0 || platform::closeFile(fd) != 0) {
    say(f, true, noted());
    return;
  }
  std::string shown = resolved(path);
  if (size % recordSize != 0)
    say(f, true, shown + " ends inside a record (" + std::to_string(size % recordSize) + " of its " +
                     std::to_string(recordSize) + " bytes)");
  else if (size / recordSize < minimum)
    say(f, true, shown + " holds " + std::to_string(size / recordSize) + " records; " + why);
}

void checkTemplate(Findings& f, const Config& config, const char* name) {
  PString path = composePath(config.templateDir, view(makeString(name)));
  int fd = -1;
  bool regular = false;
  if (platform::openForReading(path, &fd, &regular) != 0) {
    say(f, true, noted());
    return;
  }
  if (platform::closeFile(fd) != 0) say(f, true, noted());
}

// As root: a directory on the way to the outputs that another account can
// write lets that account choose where root's run writes.
void checkWayToOutputs(Findings& f, const Config& config) {
  if (geteuid() != 0) return;
  char cwd[platform::kLinuxPathMax];
  if (!getcwd(cwd, sizeof cwd)) return;
  std::string dir = resolved(config.outputDir);
  std::string full = dir.empty() || dir[0] != '/' ? std::string(cwd) + "/" + dir : dir;
  std::string walked;
  size_t at = 0;
  while (at != std::string::npos) {
    size_t next = full.find('/', at + 1);
    walked = full.substr(0, next == std::string::npos ? full.size() : next);
    at = next;
    if (walked.empty()) continue;
    struct stat st;
    if (stat(walked.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) break;
    bool othersWrite = (st.st_mode & 0022) != 0 && !(st.st_mode & S_ISVTX);
    if (st.st_uid != 0 || othersWrite)
      say(f, true, walked + " is on the way to the outputs and can be written by another account (owner uid " +
                       std::to_string(st.st_uid) + ", mode " + std::to_string((st.st_mode >> 6) & 7) +
                       std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7) + ")");
  }
}

}  // namespace

int runCheck(int argc, const char* const* argv) {
  Findings f{0, 0};
  checkConfigFile(f);
  Config config;
  if (f.problems == 0 && !failed(loadConfig(config))) {
    if (config.outputDir.length == 0) say(f, false, "the output directory is empty: outputs go to the current directory");
    checkDirectory(f, "the system directory", config.systemDir, false);
    PString data = config.systemDir;
    appendText(data, "data\\");
    checkDirectory(f, "the host's data directory", data, false);
    checkDirectory(f, "the output directory", config.outputDir, true);
    checkDirectory(f, "the template directory", config.templateDir, false);
    checkHostFile(f, config, kUsersFileName, kUserRecordSize, 1, "a run reads record 0");
    checkHostFile(f, config, kCallersFileName, kCallerRecordSize, 10, "a run reads the first ten");
    checkHostFile(f, config, kHistoryFileName, kHistoryRecordSize, 1, "a run reads at least one");
    for (int i = 2; i < argc; ++i) checkTemplate(f, config, argv[i]);
    checkWayToOutputs(f, config);
  }
  std::printf("%s: check: %d problem%s, %d hint%s: %s\n", diagnostic::programName(), f.problems,
              f.problems == 1 ? "" : "s", f.hints, f.hints == 1 ? "" : "s",
              f.problems ? "a run would fail" : "nothing found would make a run fail");
  return std::fflush(stdout) == 0 && f.problems == 0 ? 0 : 1;
}

}  // namespace bulletin
