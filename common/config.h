// "top10.cfg": four CR LF lines in the current directory, shared by both
// programs. Values are stored as they are: no trimming, no case change.
#pragma once

#include "common/pstring.h"

constexpr int kConfigValueMax = 80;

struct Config {
  PString systemDir;
  PString extraValue;
  PString outputDir;
  PString templateDir;
};

// Reads the four values; a missing file ends the program with 2.
Config loadConfig();

// Replaces the file with the four values, each followed by CR LF.
void saveConfig(const Config& config);
