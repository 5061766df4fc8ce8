// The command tail of bulletin, split into words as the host splits it.
#pragma once

#include "files/config.h"
#include "common/failure.h"
#include "common/pstring.h"

namespace bulletin {

constexpr int kMaxParameters = 5;

struct CommandLine {
  PString parameter[kMaxParameters + 1];  // parameter[1] .. parameter[5]
  bool preview;  // --preview: the output is standard output, whatever is named
};

// Splits the command tail into words: runs of characters above 32.
CommandLine splitCommandLine(int argc, const char* const* argv);

// The output's path: outputDir and the parameter's name, or an empty path
// (standard output) for a preview.
PString outputPath(const files::Config& config, const CommandLine& line, int parameter);

// f, told that the output's name was cut if it was (cut_names.h).
Failure sayIfOutputCut(Failure f, const files::Config& config, const CommandLine& line, int parameter);

// Parameter 1 is exactly "/us".
bool isUserListMode(const CommandLine& line);

}  // namespace bulletin
