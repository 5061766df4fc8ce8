// Composing the names of files from a directory value and a name.
#pragma once

#include "common/pstring.h"

// Only the first 79 characters of a composed host name are used (the
// name on this system may be longer: platform::kLinuxPathMax).
constexpr int kHostPathMax = 79;

// The folder that holds the names composed from a directory value: the
// value up to its last backslash (or slash), which a name is joined to;
// empty (the current directory) for a value without one, which is a prefix
// of every name and no folder at all ("odir" gives "odirNAME").
inline PString holdingFolder(const PString& value) {
  PString folder = value;
  while (folder.length > 0 && folder.chars[folder.length - 1] != '\\' && folder.chars[folder.length - 1] != '/')
    --folder.length;
  return folder;
}

// Plain concatenation: the directory carries its own trailing backslash.
inline PString composePath(const PString& dir, TextView name) {
  PString path = dir;
  appendBytes(path, name.chars, name.length);
  if (path.length > kHostPathMax) path.length = kHostPathMax;
  return path;
}
