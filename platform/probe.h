// What bulletin --check asks of this layer: the opens and the
// replacements of a run, made up to the point where a run would wait,
// read a non-regular file or create anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pstring.h"
#include "platform/paths.h"

namespace platform {

struct OpenJudge;
struct Replacement;

// What a probe open found (bulletin --check).
enum class InputSeen { kRegular, kFifo, kOther };

// Opens as openForReading does, by the same rule and with the same
// refusals and judge, but never waits and reads nothing but a regular
// file: for anything else *fd is -1 and *seen says what it is, for the
// check to say what a run would do with it.
int probeForReading(const PString& path, int* fd, InputSeen* seen, const OpenJudge* judge = nullptr);

// What a probe of an output (bulletin --check) is told besides a failure:
// each directory on the way that another account may write, when the run
// is root's (that account could replace what root writes), and a regular
// target that would be written in place, for want of a new file in its
// directory (stopped midway, the run would leave it half written).
struct OutputWatch {
  void (*openToOthers)(void* user, const char* walked, uint32_t owner, uint32_t mode);
  void (*inPlace)(void* user, const char* shown);
  void* user;
};

// Everything beginReplace does before it creates or opens anything (the
// walk, the refusals, whether a new file can be made beside the target or
// it would be written in place), and no more: r then holds no descriptor.
int prepareReplace(const PString& path, Replacement* r, const OutputWatch& watch);

// A directory value of "top10.cfg" as every run needs it: there (3 when it
// is not), and for the outputs (forOutputs) watched as a target's way is.
int probeFolder(const PString& path, bool forOutputs, const OutputWatch& watch);

}  // namespace platform
