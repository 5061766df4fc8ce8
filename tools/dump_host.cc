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

#include "files/records.h"
#include "files/config.h"
#include "common/diagnostic.h"
#include "platform/message.h"
#include "common/quoted_text.h"
#include "tools/dump_host.h"
#include "tools/host_text.h"
#include "platform/paths.h"
#include "platform/input.h"
#include "files/text_reader.h"

using namespace tools;

namespace {

void writeNotedReason() { platform::message::toError(diagnostic::notedLine()); }

// The dump on its way to standard output, written in blocks; once a write
// has failed nothing more is tried, and the end reports it.
struct Dump {
  std::string pending;
  bool lost;
  std::string lostLine;  // the reason line of the write that failed
};

constexpr size_t kDumpBlock = 64 * 1024;

void send(Dump& d) {
  if (!d.lost && !d.pending.empty() && !platform::message::toOutput(d.pending)) {
    d.lost = true;
    d.lostLine = diagnostic::notedLine();
  }
  d.pending.clear();
}

void put(Dump& d, const std::string& text) {
  d.pending += text;
  if (d.pending.size() >= kDumpBlock) send(d);
}

// A configuration value longer than this is shown cut: no value of the
// programs comes near it.
constexpr size_t kValueRoom = 65536;

bool dumpConfig(Dump& d, const std::string& path) {
  int fd = -1;
  if (platform::openRecords(path.c_str(), platform::Spelling::kExact, false, &fd) != 0) return false;
  // The programs' own reader of the lines, past a 1Ah too.
  auto in = std::make_unique<files::TextReader>();
  files::startText(*in, fd, true);
  std::string values[4];
  for (std::string& v : values) {
    v.resize(kValueRoom);
    v.resize(files::readConfigLine(*in, true, reinterpret_cast<uint8_t*>(v.data()), kValueRoom).length);
  }
  if (failed(in->failure)) {
    files::closeText(*in);
    return false;
  }
  if (failed(files::closeText(*in))) return false;
  std::string line = "config";
  for (size_t k = 0; k < 4; ++k) {
    const std::string& v = values[k];
    line += std::string(" ") + kConfigNames[k] + "=" + quoteBytes(reinterpret_cast<const uint8_t*>(v.data()), v.size());
  }
  put(d, line + "\n");
  return true;
}

bool dumpRecords(Dump& d, const std::string& dir, const RecordKind& kind) {
  std::string path = dir + "/" + files::kDataFolderName + "/" + kind.fileName;
  int fd = -1;
  if (platform::openRecords(path.c_str(), platform::Spelling::kExact, false, &fd) != 0) {
    put(d, std::string("# ") + kind.fileName + ": missing\n");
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
      put(d, describeRecord(kind, record.data()) + "\n");
      continue;
    }
    if (got > 0) put(d, std::string("# ") + kind.fileName + ": " + std::to_string(got) + " bytes of a partial record\n");
    break;
  }
  platform::closeFile(fd);
  return true;
}

}  // namespace

int tools::dumpHost(const std::string& dir) {
  const char* name = diagnostic::programName();
  platform::PathSeen seen;
  if (platform::examinePath(dir.c_str(), true, &seen) != 0) {
    writeNotedReason();
    return 1;
  }
  if (seen != platform::PathSeen::kDirectory) {
    char shown[diagnostic::kReasonRoom];
    diagnostic::quote(dir.c_str(), shown, sizeof shown);
    platform::message::toError(std::string(name) + ": " + shown + ": no such directory\n");
    return 1;
  }
  int status = 0;
  std::string config = dir + "/" + files::kConfigFileName;
  // No top10.cfg is a host without one; any other failure to look is one.
  bool hasConfig = false;
  if (platform::examinePath(config.c_str(), false, &seen) != 0) {
    writeNotedReason();
    status = 1;
  } else {
    hasConfig = seen != platform::PathSeen::kMissing;
  }
  Dump d{{}, false, {}};
  // What was dumped before a failure goes out before its reason.
  if (hasConfig && !dumpConfig(d, config)) {
    send(d);
    writeNotedReason();
    status = 1;
  }
  for (const RecordKind* kind : {&kUserKind, &kCallerKind, &kHistoryKind}) {
    if (!dumpRecords(d, dir, *kind)) {
      send(d);
      writeNotedReason();
      status = 1;
    }
  }
  send(d);
  if (d.lost) {
    platform::message::toError(d.lostLine);
    return 1;
  }
  return status;
}

