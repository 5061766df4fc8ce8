/*
 * Each text goes out through one writeAll call, on descriptor 1 or 2; say joins name, text and
 * line end first, then uses toError.
 */
#include "platform/message.h"

#include "common/diagnostic.h"
#include "platform/streams.h"

namespace platform::message {

bool toOutput(const std::string& text) {
  int err = platform::writeAll(1, text.data(), text.size(), false);
  if (err) diagnostic::note("write", "", err);
  return err == 0;
}

bool toError(const std::string& text) { return platform::writeAll(2, text.data(), text.size(), false) == 0; }

bool say(const std::string& text) { return toError(std::string(diagnostic::programName()) + ": " + text + "\n"); }

}  // namespace platform::message
