// Composing the names of files from a directory value and a name.
#pragma once

#include "pstring.h"

// Only the first 79 characters of a composed name are used.
constexpr int kPathMax = 79;

// Plain concatenation: the directory carries its own trailing backslash.
inline PString composePath(const PString& dir, TextView name) {
  PString path = dir;
  appendBytes(path, name.chars, name.length);
  if (path.length > kPathMax) path.length = kPathMax;
  return path;
}
