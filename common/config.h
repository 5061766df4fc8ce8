// "top10.cfg": four CR LF lines in the current directory, shared by both
// programs. Values are stored as they are: no trimming, no case change.
#pragma once

#include "common/failure.h"
#include "common/pstring.h"

constexpr int kConfigValueMax = 80;
constexpr char kConfigFileName[] = "top10.cfg";

struct Config {
  PString systemDir;
  PString extraValue;
  PString outputDir;
  PString templateDir;
};

// The four values in the file's order: lines 1 to 4, and setup's keys 1 to 4.
inline constexpr PString Config::*kConfigFields[4] = {&Config::systemDir, &Config::extraValue, &Config::outputDir,
                                                       &Config::templateDir};

namespace platform {
struct AccountChange;
}

// Reads the four values (2 for a missing file). With change, a run as root
// first takes on the account that owns the file (platform::takeOnOwner)
// and says in change what it became.
Failure loadConfig(Config& config, platform::AccountChange* change = nullptr);

// The same from the regular file open at fd, which is then closed.
Failure loadConfigFrom(Config& config, int fd);

// Replaces the file with the four values, each followed by CR LF.
Failure saveConfig(const Config& config);
