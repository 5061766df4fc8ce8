// Writing a described host's files, as the programs write theirs: by the
// link rule, through a new file that takes the target's place.
#include <string>

#include "bulletin/records.h"
#include "common/config.h"
#include "common/diagnostic.h"
#include "common/platform.h"
#include "tools/host_text.h"

namespace hosttext {

namespace {

// The reason the platform layer noted, without the program's name in front.
std::string notedReason() {
  static char line[diagnostic::kLineRoom];
  return std::string(line, diagnostic::formatReason(line, sizeof line));
}

// One file, through a new file that takes its place when complete, by the
// programs' link rule; every write, the sync and the rename checked.
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
  static platform::Replacement r;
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

}  // namespace

bool writeHost(const HostDescription& host, const std::string& dir, std::string& error) {
  std::string data = dir + "/" + bulletin::kDataFolderName;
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
    std::string bytes;
    for (const auto& v : host.config) bytes += v + "\r\n";
    if (!writeWhole(dir + "/" + kConfigFileName, bytes, error)) return false;
  }
  return true;
}

}  // namespace hosttext
