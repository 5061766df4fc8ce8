// The command tail of bulletin, split into words as the host splits it.
#pragma once

#include "common/pstring.h"

namespace bulletin {

constexpr int kMaxParameters = 5;

struct CommandLine {
  PString parameter[kMaxParameters + 1];  // parameter[1] .. parameter[5]
};

// Splits the command tail into words: runs of characters above 32.
CommandLine splitCommandLine(int argc, const char* const* argv);

// Parameter 1 is exactly "/us".
bool isUserListMode(const CommandLine& line);

}  // namespace bulletin
