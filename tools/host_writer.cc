// Writing a described host's files, as the programs write theirs: by the
// link rule, through a new file that takes the target's place only when
// every file is complete.
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/records.h"
#include "files/config.h"
#include "common/diagnostic.h"
#include "files/output_file.h"
#include "platform/paths.h"
#include "platform/input.h"
#include "platform/replace.h"
#include "common/quoted_text.h"
#include "common/run_storage.h"
#include "tools/host_text.h"

namespace tools {

namespace {

// The reason the platform layer noted, without the program's name in front.
std::string notedReason() { return diagnostic::notedReason(); }

// Where a host's files go.
std::string dataFolder(const std::string& dir) { return dir + "/" + files::kDataFolderName; }
std::string configPath(const std::string& dir) { return dir + "/" + files::kConfigFileName; }

const RecordKind* const kKinds[3] = {&kUserKind, &kCallerKind, &kHistoryKind};

int kindIndex(const RecordKind& kind) {
  for (int i = 0; i < 3; ++i)
    if (kKinds[i] == &kind) return i;
  return 0;
}

// A failed close of a file that was begun: its reason, and every other
// new file given up with it.
bool failedWith(HostWriter& w, std::string& error) {
  error = notedReason();
  abandonHost(w);
  return false;
}

}  // namespace

bool heldFile(const std::string& dir, bool withConfig, std::string& held, std::string& error) {
  held.clear();
  std::string paths[4];
  int n = 0;
  for (const RecordKind* kind : kKinds) paths[n++] = dataFolder(dir) + "/" + kind->fileName;
  if (withConfig) paths[n++] = configPath(dir);
  for (int i = 0; i < n; ++i) {
    bool found = false;
    if (platform::findPath(paths[i].c_str(), &found) != 0) {
      error = notedReason();
      return false;
    }
    if (found) {
      held = paths[i];
      return true;
    }
  }
  return true;
}

bool beginHost(HostWriter& w, const std::string& dir, std::string& error) {
  for (const std::string& d : {dir, dataFolder(dir)}) {
    if (platform::makeDirectory(d.c_str(), platform::Spelling::kExact) != 0) {
      error = notedReason();
      return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    w.counts[i] = 0;
    std::string path = dataFolder(dir) + "/" + kKinds[i]->fileName;
    if (failed(files::createOutputPath(w.records[i], path.c_str(), platform::Spelling::kExact)))
      return failedWith(w, error);
  }
  return true;
}

void addRecord(HostWriter& w, const RecordKind& kind, const std::vector<uint8_t>& record) {
  int i = kindIndex(kind);
  files::writeBytes(w.records[i], record.data(), record.size());
  ++w.counts[i];
}

bool finishHost(HostWriter& w, const std::string& dir, const std::string (*config)[4], std::string& error) {
  for (files::OutputFile& out : w.records)
    if (files::hasFailed(out)) {
      // The reason of a failed write is the one noted; the close says it.
      files::closeOutput(out);
      return failedWith(w, error);
    }
  if (config) {
    // Through the programs' own writer of its lines.
    std::string path = configPath(dir);
    const std::string_view values[4] = {(*config)[0], (*config)[1], (*config)[2], (*config)[3]};
    if (failed(files::createOutputPath(w.config, path.c_str(), platform::Spelling::kExact)))
      return failedWith(w, error);
    files::writeConfigLines(w.config, values);
  }
  // Every file is complete: each takes its target's place in turn.
  for (files::OutputFile& out : w.records)
    if (failed(files::closeOutput(out))) return failedWith(w, error);
  if (config && failed(files::closeOutput(w.config))) return failedWith(w, error);
  return true;
}

void abandonHost(HostWriter& w) {
  for (files::OutputFile& out : w.records) files::abandonOutput(out);
  files::abandonOutput(w.config);
}

bool writeHost(const HostDescription& host, const std::string& dir, std::string& error) {
  HostWriter* w = makeRunStorage<HostWriter>();
  if (!w) {
    error = "no room for the host's files";
    return false;
  }
  bool ok = beginHost(*w, dir, error);
  const std::vector<std::vector<uint8_t>>* lists[3] = {&host.users, &host.callers, &host.history};
  for (int i = 0; ok && i < 3; ++i)
    for (const std::vector<uint8_t>& record : *lists[i]) addRecord(*w, *kKinds[i], record);
  ok = ok && finishHost(*w, dir, host.hasConfig ? &host.config : nullptr, error);
  std::free(w);
  return ok;
}

}  // namespace tools
