// The key sequences that terminfo gives for the user's terminal.
#pragma once

#include "console/key_decoder.h"

namespace setup {

// Adds the terminal's own sequences; nothing when terminfo has no entry.
void addTerminfoSequences(console::KeyTable& table, int fd);

}  // namespace setup
