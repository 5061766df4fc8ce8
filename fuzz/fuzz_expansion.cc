// Template bytes expanded on a small host; the host's users come from the
// input too. Input: one byte n, then n * 64 bytes for the users (spread
// over the record), the rest is the template.
#include <cstring>
#include <vector>

#include "bulletin/expansion.h"
#include "fuzz/fuzz_host.h"
#include "bulletin/command_line.h"
#include "files/records.h"


// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterFuzzHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t n = size ? data[0] % 8 : 0;
  size_t userBytes = n * 64;
  if (size < 1 + userBytes) return 0;
  std::vector<uint8_t> users((n + 1) * files::kUserRecordSize, 0);
  for (size_t i = 0; i < userBytes; ++i) {
    size_t record = i / 64, k = i % 64;
    // Bytes land on the fields: name, pipeText, keys and their lengths.
    static const unsigned kOffsets[8] = {files::user_field::kName.offset,         files::user_field::kName.offset + 1,
                                         files::user_field::kPipeText.offset,     files::user_field::kPipeText.offset + 1,
                                         files::user_field::kKeyU.offset,         files::user_field::kKeyD.offset,
                                         files::user_field::kKeyP.offset,         files::user_field::kPipeText.offset + 2};
    users[(record + 1) * files::kUserRecordSize + kOffsets[k % 8] + k / 8] = data[1 + i];
  }
  std::memcpy(users.data(), "\x05SYSOP", 6);
  static const uint8_t callers[] = "\0\0\0\0\x04JANE\0\0\0\0\0";
  writeHostFiles(users.data(), users.size(), callers, sizeof callers, data, size < 45 ? size : 45);
  writeWholeFile("tpl/t.ans", data + 1 + userBytes, size - 1 - userBytes);
  static const char* const argv[] = {"bulletin", "t.ans", "out.ans"};
  RunStorage& s = fuzzStorage();
  files::Config config = prepareBulletinRun(s);
  if (failed(expandBulletin(config, splitCommandLine(3, argv), s.statistics, s.text, s.output))) __builtin_trap();
  finishBulletinRun(s);
  return 0;
}
