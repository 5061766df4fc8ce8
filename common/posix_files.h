// Small helpers shared by the POSIX files of the platform layer.
#pragma once

#include <sys/stat.h>

#include <cstring>

namespace platform {

inline bool endsInSlash(const char* path) {
  size_t n = std::strlen(path);
  return n > 0 && path[n - 1] == '/';
}

// No write bit at all: what the host calls the read-only attribute.
inline bool noWriteBit(const struct stat& st) { return (st.st_mode & 0222) == 0; }

}  // namespace platform
