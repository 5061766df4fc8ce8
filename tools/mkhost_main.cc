// mkhost [--partial] [--replace] DESCRIPTION DIR: writes a host's record
// files (and top10.cfg) from a readable description; "-" reads the
// description from standard input. DIR is a plain Linux path; every file is
// written as the programs write theirs: by the link rule, through a new file
// that takes its place. A DIR that already holds one of those files is a
// board: it is written over only with --replace.
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "bulletin/records.h"
#include "common/diagnostic.h"
#include "common/message.h"
#include "common/stop.h"
#include "common/quoted_text.h"
#include "common/platform.h"
#include "common/program_info.h"
#include "tools/host_text.h"

using namespace hosttext;

namespace {

const char kUsage[] =
    "Usage: bulletin-mkhost [--partial] [--replace] DESCRIPTION DIR\n"
    "Writes DIR/data/Users.dat, laston.dat, history.dat and, with a config line,\n"
    "DIR/top10.cfg from the description (\"-\": standard input). Without --partial\n"
    "the host must hold the ten callers and the history record that bulletin reads.\n"
    "Without --replace, a DIR that holds any of those files is refused (status 3).\n"
    "See bulletin-mkhost(1).\n";

// The status of a DIR that already holds a file the tool would write.
constexpr int kHeldByABoard = 3;

// The description's bytes, or false with the reason line written.
bool readDescription(const char* path, std::string& text) {
  int fd = 0;
  bool regular = false;
  if (std::strcmp(path, "-") != 0 && platform::openInput(path, platform::Spelling::kExact, &fd, &regular) != 0)
    return false;
  std::vector<char> block(65536);
  for (;;) {
    size_t got = 0;
    if (platform::readOnce(fd, block.data(), block.size(), &got) != 0) return false;
    if (got == 0) break;
    text.append(block.data(), got);
  }
  return fd == 0 || platform::closeFile(fd) == 0;
}

void writeNotedReason() {
  std::string line = diagnostic::notedLine();
  platform::writeStandardError(line.data(), line.size());
}

// What bulletin reads of every host: ten callers and a history record.
bool wholeForBulletin(const HostDescription& host, std::string& error) {
  if (host.callers.size() < static_cast<size_t>(bulletin::kRecentCallers)) {
    error = "the host has " + std::to_string(host.callers.size()) +
            " callers, and bulletin reads ten (--partial writes it anyway)";
    return false;
  }
  if (host.history.empty()) {
    error = "the host has no history record, and bulletin reads one (--partial writes it anyway)";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The notes and the outputs not yet complete, for the stop.
  auto stop = std::make_unique<Stop>();
  setStop(stop.get());
  diagnostic::setProgramName(argv[0]);
  // A signal removes what is not yet complete, and a write past the file
  // size limit fails as a full disk instead of ending the tool unannounced.
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  const char* name = diagnostic::programName();
  if (answerInfoRequest(argc, argv, kUsage)) return 0;
  bool partial = false, replace = false;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--partial") == 0)
      partial = true;
    else if (std::strcmp(argv[first], "--replace") == 0)
      replace = true;
    else
      break;
  }
  if (argc - first != 2) {
    message::say(std::string("wrong arguments\nTry '") + name + " --help'.");
    return 2;
  }
  const char* description = argv[first];
  const char* dir = argv[first + 1];
  std::string text;
  if (!readDescription(description, text)) {
    writeNotedReason();
    return 1;
  }
  // Root writes a board of an account's as that account: the description
  // cannot choose where root writes.
  platform::AccountChange change;
  if (int err = platform::takeOnDirectoryOwner(dir, &change)) {
    writeNotedReason();
    return err;
  }
  HostDescription host;
  std::string error;
  if (!parseHost(text, host, error, true) || (!partial && !wholeForBulletin(host, error))) {
    message::say(error);
    return 1;
  }
  // A folder that holds a host's file is somebody's board.
  std::string held;
  if (!replace && !heldFile(host, dir, held, error)) {
    message::say(error);
    return 1;
  }
  if (!held.empty()) {
    message::say(diagnostic::quotedText(held) + " already exists: bulletin-mkhost writes a host only into a folder " +
                 "without one; choose a new folder, or add --replace to write over it");
    return kHeldByABoard;
  }
  if (!writeHost(host, dir, error)) {
    message::say(error);
    return 1;
  }
  return 0;
}
