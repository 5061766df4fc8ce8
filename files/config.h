// "top10.cfg": four CR LF lines in the current directory, shared by both
// programs. Values are stored as they are: no trimming, no case change.
// The one reader and the one writer of its lines, for the programs, the
// host tools and bulletin --check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/failure.h"
#include "common/pstring.h"

namespace platform {
struct AccountChange;
}

namespace files {

constexpr int kConfigValueMax = 80;
constexpr char kConfigFileName[] = "top10.cfg";

struct Config {
  PString systemDir;
  PString extraValue;
  PString outputDir;
  PString templateDir;
  bool lineFeeds = false;  // loadConfig met an LF among the values' bytes
};

// The four values in the file's order: lines 1 to 4, and setup's keys 1 to 4.
inline constexpr PString Config::*kConfigFields[4] = {&Config::systemDir, &Config::extraValue, &Config::outputDir,
                                                       &Config::templateDir};

struct TextReader;
struct OutputFile;

// What one line of the file held.
struct ConfigLine {
  size_t length;   // the bytes kept in to
  bool lineFeed;   // an LF among its bytes: lines that end in LF alone
};

// One line: its bytes up to the CR that ends it, the CR and an LF right
// after it taken. The first room bytes go to to, the rest are dropped. A
// 1Ah ends the text, so that every later line reads as empty, unless
// pastTextEnd (the host tools' dump keeps what follows, to rebuild it).
ConfigLine readConfigLine(TextReader& in, bool pastTextEnd, uint8_t* to, size_t room);

// The four lines: each value followed by CR LF.
void writeConfigLines(OutputFile& out, const std::string_view (&values)[4]);

// Reads the four values through in (2 for a missing file). With change, a
// run as root first takes on the account that owns the file
// (platform::takeOnOwner) and says in change what it became. With
// lineFeed, whether a value held an LF.
Failure loadConfig(Config& config, TextReader& in, platform::AccountChange* change = nullptr,
                   bool* lineFeed = nullptr);

// Replaces the file with the four values through out.
Failure saveConfig(const Config& config, OutputFile& out);

}  // namespace files
