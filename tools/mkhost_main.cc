// mkhost [--partial] [--replace] DESCRIPTION DIR: writes a host's record
// files (and top10.cfg) from a readable description; "-" reads the
// description from standard input. DIR is a plain Linux path; every file is
// written as the programs write theirs: by the link rule, through a new file
// that takes its place. A DIR that already holds one of those files is a
// board: it is written over only with --replace.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/records.h"
#include "common/diagnostic.h"
#include "platform/message.h"
#include "common/stop.h"
#include "platform/notes.h"
#include "common/quoted_text.h"
#include "platform/paths.h"
#include "platform/input.h"
#include "platform/account.h"
#include "platform/streams.h"
#include "platform/signals.h"
#include "platform/program_info.h"
#include "common/run_storage.h"
#include "tools/host_text.h"

using namespace tools;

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

void writeNotedReason() {
  std::string line = diagnostic::notedLine();
  platform::writeStandardError(line.data(), line.size());
}

// What bulletin reads of every host: ten callers and a history record.
bool wholeForBulletin(const int64_t (&counts)[3], std::string& error) {
  if (counts[1] < files::kRecentCallers) {
    error = "the host has " + std::to_string(counts[1]) + " callers, and bulletin reads ten (--partial writes it anyway)";
    return false;
  }
  if (counts[2] == 0) {
    error = "the host has no history record, and bulletin reads one (--partial writes it anyway)";
    return false;
  }
  return true;
}

// The tool's storage, made once: the stop, the host's new files and the
// block the description is read in.
struct MkhostStorage {
  Stop stop;
  diagnostic::Notes notes;
  files::OutputSet outputs;  // the writer's, for the stop
  HostWriter writer;
  char block[64 * 1024];
};

// held as found in dir, named as the caller named the folder (shownDir).
int refuseBoard(const std::string& held, const char* dir, const char* shownDir) {
  std::string shown = held;
  if (std::strcmp(dir, shownDir) != 0 && held.rfind(std::string(dir) + "/", 0) == 0)
    shown = std::string(shownDir) + held.substr(std::strlen(dir));
  platform::message::say(diagnostic::quotedText(shown) + " already exists: bulletin-mkhost writes a host only into a " +
                         "folder without one; choose a new folder, or add --replace to write over it");
  return kHeldByABoard;
}

// What the description's lines hold, as they come.
struct Description {
  int number;  // of the line being read
  bool hasConfig;
  std::string config[4];
  std::string line;  // the line being read, kept between blocks
  std::vector<uint8_t> record;
};

// One whole line of the description, into the new files.
bool takeLine(Description& d, HostWriter& w, std::string& error) {
  ++d.number;
  ParsedLine parsed;
  std::string why;
  if (!parseLine(d.line, parsed, d.record, d.config, why, true)) {
    error = "line " + std::to_string(d.number) + ": " + why;
    return false;
  }
  if (parsed.isConfig) d.hasConfig = true;
  if (parsed.kind) addRecord(w, *parsed.kind, d.record);
  return true;
}

// Reads the description to its end a block at a time, each line into the
// new files as it comes. 0, or the status with its line written.
int streamDescription(int fd, MkhostStorage& s, Description& d) {
  std::string error;
  for (;;) {
    size_t got = 0;
    if (platform::readOnce(fd, s.block, sizeof s.block, &got) != 0) {
      writeNotedReason();
      return 1;
    }
    for (size_t at = 0; at < got;) {
      const void* end = std::memchr(s.block + at, '\n', got - at);
      size_t stop = end ? static_cast<size_t>(static_cast<const char*>(end) - s.block) : got;
      d.line.append(s.block + at, stop - at);
      at = stop;
      if (!end) break;
      ++at;
      if (!takeLine(d, s.writer, error)) break;
      d.line.clear();
    }
    if (!error.empty()) break;
    if (got == 0) {
      // A last line without its line end is a line too.
      if (!d.line.empty()) takeLine(d, s.writer, error);
      break;
    }
  }
  if (error.empty()) return 0;
  platform::message::say(error);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  MkhostStorage* storage = makeRunStorage<MkhostStorage>();
  if (!storage) return 1;
  // The notes and the outputs not yet complete, for the stop.
  setStop(&storage->stop);
  platform::startNotes(storage->notes, argv[0]);
  for (files::OutputFile* out : {&storage->writer.records[0], &storage->writer.records[1],
                                 &storage->writer.records[2], &storage->writer.config})
    if (failed(files::joinOutput(storage->outputs, *out))) return 1;
  files::joinStop(storage->stop, storage->outputs);
  // A signal removes what is not yet complete, and a write past the file
  // size limit fails as a full disk instead of ending the tool unannounced.
  platform::installSignalHandlers(platform::BreakAction::kEndAtOnce);
  const char* name = diagnostic::programName();
  if (int status = platform::answerInfoRequest(argc, argv, kUsage); status >= 0) return status;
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
    platform::message::say(std::string("wrong arguments\nTry '") + name + " --help'.");
    return 2;
  }
  const char* description = argv[first];
  const char* dir = argv[first + 1];
  HostWriter& w = storage->writer;
  // The description is opened as the caller may open it, and read as the
  // board's account from there on.
  int fd = 0;
  bool regular = false;
  if (std::strcmp(description, "-") != 0 &&
      platform::openInput(description, platform::Spelling::kExact, &fd, &regular) != 0) {
    writeNotedReason();
    return 1;
  }
  // Root writes a board of an account's as that account: the description
  // cannot choose where root writes. Root then names every file relative
  // to the folder it opened, which another account cannot swap for its own.
  platform::AccountChange change;
  bool entered = false;
  if (int err = platform::enterHostDirectory(dir, &change, &entered)) {
    writeNotedReason();
    return err;
  }
  const char* shownDir = dir;
  if (entered) dir = ".";
  // A folder that holds a host's file is somebody's board: its data files
  // are looked for before anything is made, its top10.cfg once the last
  // line said whether there is one.
  std::string held, error;
  if (!replace && !heldFile(dir, false, held, error)) {
    platform::message::say(error);
    return 1;
  }
  if (!held.empty()) return refuseBoard(held, dir, shownDir);
  if (!beginHost(w, dir, error)) {
    platform::message::say(error);
    return 1;
  }
  Description d{};
  if (int status = streamDescription(fd, *storage, d)) {
    abandonHost(w);
    return status;
  }
  if (fd != 0) platform::closeFile(fd);
  if (!partial && !wholeForBulletin(w.counts, error)) {
    abandonHost(w);
    platform::message::say(error);
    return 1;
  }
  if (!replace && d.hasConfig && !heldFile(dir, true, held, error)) {
    abandonHost(w);
    platform::message::say(error);
    return 1;
  }
  if (!held.empty()) {
    abandonHost(w);
    return refuseBoard(held, dir, shownDir);
  }
  if (!finishHost(w, dir, d.hasConfig ? &d.config : nullptr, error)) {
    platform::message::say(error);
    return 1;
  }
  return 0;
}
