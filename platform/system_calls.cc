#include "platform/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace platform::sys {

namespace {

// The system's own calls, each with the entry's type.
#define PLATFORM_REAL_CALL(name, result, parameters, arguments) \
  result real_##name parameters { return ::name arguments; }
PLATFORM_SYSTEM_CALLS(PLATFORM_REAL_CALL)
PLATFORM_SURE_CALLS(PLATFORM_REAL_CALL)
#undef PLATFORM_REAL_CALL

enum CallIndex {
#define PLATFORM_CALL_INDEX(name, result, parameters, arguments) k_##name,
  PLATFORM_SYSTEM_CALLS(PLATFORM_CALL_INDEX)
  PLATFORM_SURE_CALLS(PLATFORM_CALL_INDEX)
#undef PLATFORM_CALL_INDEX
  kCallCount
};

#ifdef BULLETIN_TESTING

struct Entry {
  const char* name;
  void* system;   // the system's call
  void* current;  // what is called: the system's, or a test's
  long long calls;
};

// Process-wide, as the calls are: every call of the programs goes through
// it, and a test replaces or fails its entries from inside the process.
Entry table[kCallCount] = {
#define PLATFORM_CALL_ENTRY(name, result, parameters, arguments) \
  {#name, reinterpret_cast<void*>(&real_##name), reinterpret_cast<void*>(&real_##name), 0},
    PLATFORM_SYSTEM_CALLS(PLATFORM_CALL_ENTRY)
    PLATFORM_SURE_CALLS(PLATFORM_CALL_ENTRY)
#undef PLATFORM_CALL_ENTRY
};

// The count of calls, and the one call k that a test makes fail.
long long calls;
long long failingCall;
int failingErrno;
const char* failedName;

// Counts one call; the errno it is to fail with, or 0.
int step(int index) {
  ++calls;
  ++table[index].calls;
  if (calls != failingCall) return 0;
  failedName = table[index].name;
  return failingErrno;
}

template <typename Result>
Result failedResult() {
  if constexpr (std::is_pointer_v<Result>) return nullptr;
  else return static_cast<Result>(-1);
}

}  // namespace

#define PLATFORM_CALL_WRAPPER(name, result, parameters, arguments)          \
  result name parameters {                                                  \
    if (int err = step(k_##name)) {                                         \
      errno = err;                                                          \
      return failedResult<result>();                                        \
    }                                                                       \
    return reinterpret_cast<result(*) parameters>(table[k_##name].current) arguments; \
  }
PLATFORM_SYSTEM_CALLS(PLATFORM_CALL_WRAPPER)
#undef PLATFORM_CALL_WRAPPER

// Counted by entry, not among the calls that a test makes fail in turn.
#define PLATFORM_SURE_WRAPPER(name, result, parameters, arguments)          \
  result name parameters {                                                  \
    ++table[k_##name].calls;                                                \
    return reinterpret_cast<result(*) parameters>(table[k_##name].current) arguments; \
  }
PLATFORM_SURE_CALLS(PLATFORM_SURE_WRAPPER)
#undef PLATFORM_SURE_WRAPPER

const char* callName(int index) { return index >= 0 && index < kCallCount ? table[index].name : nullptr; }

bool setCall(const char* name, void* function) {
  for (Entry& e : table) {
    if (std::strcmp(e.name, name) != 0) continue;
    e.current = function ? function : e.system;
    return true;
  }
  return false;
}

long long callsMade() { return calls; }

long long callsMadeOf(int index) { return index >= 0 && index < kCallCount ? table[index].calls : 0; }

void resetCalls() {
  calls = 0;
  for (Entry& e : table) e.calls = 0;
  failingCall = 0;
  failedName = nullptr;
}

void failCall(long long k, int err) {
  failingCall = k == 0 ? 0 : calls + k;
  failingErrno = err;
  failedName = nullptr;
}

const char* failedCallName() { return failedName; }

#else  // the installed programs: the table's calls, and nothing more

// Read only: the system's own calls, by name.
struct Entry {
  const char* name;
  void* system;
};

const Entry table[kCallCount] = {
#define PLATFORM_CALL_ENTRY(name, result, parameters, arguments) {#name, reinterpret_cast<void*>(&real_##name)},
    PLATFORM_SYSTEM_CALLS(PLATFORM_CALL_ENTRY)
    PLATFORM_SURE_CALLS(PLATFORM_CALL_ENTRY)
#undef PLATFORM_CALL_ENTRY
};

}  // namespace

#define PLATFORM_CALL_WRAPPER(name, result, parameters, arguments) \
  result name parameters { return reinterpret_cast<result(*) parameters>(table[k_##name].system) arguments; }
PLATFORM_SYSTEM_CALLS(PLATFORM_CALL_WRAPPER)
PLATFORM_SURE_CALLS(PLATFORM_CALL_WRAPPER)
#undef PLATFORM_CALL_WRAPPER

const char* callName(int index) { return index >= 0 && index < kCallCount ? table[index].name : nullptr; }

#endif

}  // namespace platform::sys
