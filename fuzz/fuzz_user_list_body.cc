// The body of a user list expanded for one user: the first 1567 bytes are
// the user's record, the rest the body template.
#include <cstring>

#include "files/records.h"
#include "files/output_file.h"
#include "files/text_reader.h"
#include "bulletin/user_list.h"

// The host's files are read and written through these.
using namespace files;

// The bulletin generator's pieces by their own names.
using namespace bulletin;

namespace {
OutputFile sink;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (failed(createOutput(sink, makeString("/dev/null")))) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static files::UserRecord user;
  size_t head = size < files::kUserRecordSize ? size : files::kUserRecordSize;
  std::memset(user.bytes, 0, sizeof user.bytes);
  std::memcpy(user.bytes, data, head);
  bool ended = false;
  size_t used = expandBodyBytes(sink, user.bytes, data + head, size - head, &ended);
  if (used > size - head || (ended && data[head + used] != kTextEnd)) __builtin_trap();
  return 0;
}
