#include "bulletin/command_line.h"

#include "bulletin/next_steps.h"
#include "common/path.h"

namespace bulletin {

CommandLine splitCommandLine(int argc, const char* const* argv) {
  CommandLine line{};
  int word = 0;
  bool inWord = false;
  // The arguments are one command tail again, joined by blanks, so that
  // any character of code 32 or less separates words, as on the host.
  for (int a = 1; a < argc; ++a) {
    for (const char* c = argv[a];; ++c) {
      uint8_t ch = static_cast<uint8_t>(*c);
      if (ch > 32) {
        if (!inWord) {
          inWord = true;
          ++word;
        }
        if (word <= kMaxParameters) appendChar(line.parameter[word], ch);
      } else {
        inWord = false;
      }
      if (ch == 0) break;
    }
  }
  return line;
}

PString outputPath(const files::Config& config, const CommandLine& line, int parameter) {
  if (line.preview) return PString{};
  return composePath(config.outputDir, view(line.parameter[parameter]));
}

Failure sayIfOutputCut(Failure f, const files::Config& config, const CommandLine& line, int parameter) {
  return line.preview ? f : sayNextStep(f, config, Composed::kOutput, config.outputDir, view(line.parameter[parameter]));
}

bool isUserListMode(const CommandLine& line) {
  const PString& p1 = line.parameter[1];
  return p1.length == 3 && p1.chars[0] == '/' && p1.chars[1] == 'u' && p1.chars[2] == 's';
}

}  // namespace bulletin
