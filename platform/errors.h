// How this system's errors map to the programs' error numbers.
#pragma once


namespace platform {

// Maps an errno value to an error number; writing selects 160 for EIO.
int errorForErrno(int err, bool writing);

}  // namespace platform
