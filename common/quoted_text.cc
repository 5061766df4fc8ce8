#include "common/quoted_text.h"

#include <cstdio>

#include "common/diagnostic.h"

namespace diagnostic {

std::string quotedText(const std::string& text) {
  static char out[kReasonRoom];
  return std::string(out, quote(text.c_str(), out, sizeof out));
}

std::string quotedName(const std::string& text) {
  static char out[kReasonRoom];
  return std::string(out, quoteName(text.c_str(), out, sizeof out));
}

}  // namespace diagnostic
