// Writing a described host's files, as the programs write theirs: by the
// link rule, through a new file that takes the target's place.
#include <memory>
#include <string>
#include <string_view>

#include "bulletin/records.h"
#include "common/config.h"
#include "common/diagnostic.h"
#include "common/output_file.h"
#include "common/quoted_text.h"
#include "common/platform.h"
#include "tools/host_text.h"

namespace hosttext {

namespace {

// The reason the platform layer noted, without the program's name in front.
std::string notedReason() { return diagnostic::notedReason(); }

// One file, through a new file that takes its place when complete, by the
// programs' link rule; every write, the sync and the rename checked.
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
  platform::Replacement r{};
  if (platform::beginReplacePath(path.c_str(), platform::Spelling::kExact, &r) != 0 ||
      platform::writeBytes(r.fd, bytes.data(), bytes.size()) != 0) {
    error = notedReason();  // before the close, which notes nothing unless it fails too
    platform::abandonReplace(&r);
    if (r.fd >= 0) platform::closeFile(r.fd);
    return false;
  }
  if (platform::commitReplace(&r) != 0) {
    error = notedReason();
    return false;
  }
  return true;
}

// Where a host's record files go.
std::string dataFolder(const std::string& dir) { return dir + "/" + bulletin::kDataFolderName; }
std::string configPath(const std::string& dir) { return dir + "/" + kConfigFileName; }

}  // namespace

bool heldFile(const HostDescription& host, const std::string& dir, std::string& held, std::string& error) {
  held.clear();
  std::string paths[4];
  int n = 0;
  for (const RecordKind* kind : {&kUserKind, &kCallerKind, &kHistoryKind})
    paths[n++] = dataFolder(dir) + "/" + kind->fileName;
  if (host.hasConfig) paths[n++] = configPath(dir);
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

bool writeHost(const HostDescription& host, const std::string& dir, std::string& error) {
  std::string data = dataFolder(dir);
  for (const std::string& d : {dir, data}) {
    if (platform::makeDirectory(d.c_str(), platform::Spelling::kExact) != 0) {
      error = notedReason();
      return false;
    }
  }
  struct Out {
    const RecordKind* kind;
    const std::vector<std::vector<uint8_t>>* records;
  } outs[] = {{&kUserKind, &host.users}, {&kCallerKind, &host.callers}, {&kHistoryKind, &host.history}};
  for (const Out& o : outs) {
    std::string bytes;
    for (const auto& r : *o.records) bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    if (!writeWhole(data + "/" + o.kind->fileName, bytes, error)) return false;
  }
  if (host.hasConfig) {
    // Through the programs' own writer of its lines.
    auto out = std::make_unique<files::OutputFile>();
    std::string path = configPath(dir);
    const std::string_view values[4] = {host.config[0], host.config[1], host.config[2], host.config[3]};
    if (failed(files::createOutputPath(*out, path.c_str(), platform::Spelling::kExact))) {
      error = notedReason();
      return false;
    }
    writeConfigLines(*out, values);
    if (failed(files::closeOutput(*out))) {
      error = notedReason();
      return false;
    }
  }
  return true;
}

}  // namespace hosttext
