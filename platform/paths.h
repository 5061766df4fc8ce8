// Paths between the host's spelling (backslashes, any letter case) and
// this system's, and the room a path takes here. Every call of this layer
// that can fail returns one of the programs' error numbers, 0 on success,
// and notes the reason for the failure stop's second line (diagnostic.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pstring.h"

namespace platform {

// Room for a path on this system, its NUL included.
constexpr size_t kLinuxPathMax = 4096;

// How a path is spelled: the host's names ("top10.cfg" and its values,
// bulletin's words) take a missing component in another letter case; a
// Linux tool's command line names files exactly, with slashes.
enum class Spelling { kHost, kExact };

// The current folder's path; false when the system cannot tell it.
bool currentFolder(char* out, size_t room);

// The host path with every backslash as a slash, as messages name it; a
// NUL ends the name. out has room for kLinuxPathMax bytes.
void slashPath(const PString& path, char* out);

// Resolves a host path to the name to use on this system: backslashes
// become slashes, and a component that does not exist as written is taken
// in another letter case when exactly such an entry exists. Exposed for tests.
void resolvePath(const PString& path, char* out);

}  // namespace platform
