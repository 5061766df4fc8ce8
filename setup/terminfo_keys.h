// The key sequences that terminfo gives for the user's terminal.
#pragma once

#include "console/key_decoder.h"

namespace console {

// Adds the terminal's own sequences; nothing when terminfo has no entry.
void addTerminfoSequences(KeyTable& table, int fd);

}  // namespace console
