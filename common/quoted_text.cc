#include "common/quoted_text.h"

#include "common/diagnostic.h"

namespace diagnostic {

namespace {

// The string's own room, filled by one of the formatters and cut to what
// it wrote.
template <typename Format>
std::string formatted(size_t room, Format format) {
  std::string out(room, '\0');
  out.resize(format(out.data(), out.size()));
  return out;
}

}  // namespace

std::string quotedText(const std::string& text) {
  return formatted(kReasonRoom, [&](char* out, size_t room) { return quote(text.c_str(), out, room); });
}

std::string quotedName(const std::string& text) {
  return formatted(kReasonRoom, [&](char* out, size_t room) { return quoteName(text.c_str(), out, room); });
}

std::string notedLine() { return formatted(kLineRoom, format); }

std::string notedReason() { return formatted(kLineRoom, formatReason); }

}  // namespace diagnostic
