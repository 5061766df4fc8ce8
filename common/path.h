// Composing the names of files from a directory value and a name.
#pragma once

#include "common/pstring.h"

// Only the first 79 characters of a composed host name are used (the
// name on this system may be longer: platform::kLinuxPathMax).
constexpr int kHostPathMax = 79;

// Plain concatenation: the directory carries its own trailing backslash.
inline PString composePath(const PString& dir, TextView name) {
  PString path = dir;
  appendBytes(path, name.chars, name.length);
  if (path.length > kHostPathMax) path.length = kHostPathMax;
  return path;
}
