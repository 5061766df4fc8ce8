/*
 * Answers a lone version or help request and tells where the examples are. The answer is gathered
 * in a fixed buffer and handed to message::toOutput as one text; if that fails, the line noted
 * there goes to standard error and the status is 1.
 */
#include "platform/program_info.h"

#include <cstring>

#include <string>

#include "common/diagnostic.h"
#include "platform/message.h"
#include "common/quoted_text.h"

#ifndef BULLETIN_VERSION
#define BULLETIN_VERSION "unknown"
#endif
#ifndef BULLETIN_EXAMPLES
#define BULLETIN_EXAMPLES "/usr/share/bulletin-screens"
#endif

#ifndef BULLETIN_BUILD_TYPE
#define BULLETIN_BUILD_TYPE "unknown"
#endif
#ifndef BULLETIN_RECORD_BLOCK_KIB
#define BULLETIN_RECORD_BLOCK_KIB 256
#endif
// # does not expand its argument, so the extra step through BULLETIN_TEXT is needed: it yields
// "256", not the macro's name.
#define BULLETIN_TEXT_OF(x) #x
#define BULLETIN_TEXT(x) BULLETIN_TEXT_OF(x)
#define BULLETIN_BLOCK_TEXT BULLETIN_TEXT(BULLETIN_RECORD_BLOCK_KIB)

namespace platform {

const char* examplesDirectory() { return BULLETIN_EXAMPLES; }

int answerInfoRequest(int argc, const char* const* argv, const char* usage) {
  if (argc != 2) return -1;
  char text[8192];
  size_t n = 0;
  auto put = [&](const char* s) {
    size_t length = std::strlen(s);
    // What does not fit is cut: after 8000 bytes, at most 192 more are taken.
    if (length > sizeof text - n) length = sizeof text - n;
    std::memcpy(text + n, s, length);
    n += length;
  };
  if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) {
    // The first line is the name and the version alone, for scripts; then
    // how this copy was built, and where its example board is.
    put(diagnostic::programName());
    put(" " BULLETIN_VERSION "\n");
    put("build: " BULLETIN_BUILD_TYPE "\n");
    put("record block: " BULLETIN_BLOCK_TEXT " KiB\n");
    put("examples: " BULLETIN_EXAMPLES "\n");
  } else if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    put(usage);
  } else {
    return -1;
  }
  if (message::toOutput(std::string(text, n))) return 0;
  message::toError(diagnostic::notedLine());
  return 1;
}

}  // namespace platform
