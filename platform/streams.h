// Writing to a descriptor and to the standard streams, and the end of the
// process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Writes all count bytes or fails: 101 when fewer bytes could be stored.
int writeBytes(int fd, const void* buffer, size_t count);

// The one write loop: all count bytes, again after a signal. Returns 0 or
// the errno of the failure (ENOSPC when a write stored nothing; EINTR when
// stopAtBreak and a break is pending). It notes nothing and, unless
// stopAtBreak, writes through a pending break, so the failure stop and the
// terminal's reset can use it.
int writeAll(int fd, const void* buffer, size_t count, bool stopAtBreak);

// Whether fd is a terminal.
bool isTerminal(int fd);

void writeStandardOutput(const void* bytes, size_t count);
void writeStandardError(const void* bytes, size_t count);

[[noreturn]] void exitNow(int status);

}  // namespace platform
