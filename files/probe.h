// A run that writes nothing, for bulletin --check: its inputs are opened
// and read as a run reads them, and their bytes shown to the check; an
// input that is no regular file is not read but taken as empty; its
// outputs are prepared up to the point of creating anything, and what is
// written to them goes nowhere. Set in a reader's and an output's
// probe by the run that probes; null in every other run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/probe.h"
#include "common/pstring.h"

namespace files {

struct Probe {
  void (*opened)(void* user, const PString& path);  // an input read from its first byte on
  void (*notRead)(void* user, const PString& path, platform::InputSeen seen);
  void (*bytes)(void* user, const uint8_t* bytes, size_t count);  // as the reads give them
  void (*closed)(void* user);
  platform::OutputWatch outputs;
  void* user;
};

}  // namespace files
