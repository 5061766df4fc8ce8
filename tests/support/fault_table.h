// A fault at every call of the platform layer's table, from inside the
// process: a run in a child of its own with call k failing.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct ChildRun {
  int status;
  std::string out, err;
  long long calls;
  std::map<std::string, long long> byName;
  std::string failed;  // the name of the call that failed, if one did
};

// How call k fails: with EIO, or interrupted by a signal (EINTR); and
// whether the process sees /proc (without it, a new file is a named one
// from the start, which the stop must remove).
struct FaultPlan {
  int err;
  bool withoutProc;
};
inline constexpr FaultPlan kFailing{EIO, false};

// The three ways every call is made to fail in turn, with their names.
struct NamedPlan {
  const char* how;
  FaultPlan plan;
};
inline constexpr NamedPlan kFaultPlans[] = {
    {"failing", kFailing}, {"failing without /proc", {EIO, true}}, {"interrupted", {EINTR, false}}};


// Runs body in a child in dir with call k of the table failing as plan
// says (k 0: none); body may end the process or return.
ChildRun inChild(const std::string& dir, long long k, const std::function<void()>& body,
                 const FaultPlan& plan = kFailing);

// The calls that the platform layer makes again when a signal interrupted
// them; interrupted, they change nothing.
bool retriedWhenInterrupted(const std::string& call);

// Where a run of the loop stands: "call k of N how (the call's name)".
std::string callAt(long long k, long long calls, const char* how, const ChildRun& r);

// The loop of every fault test, in dir: before, then body once cleanly
// (it must end with 0), then cleaned on that run; then for each plan of
// kFaultPlans and each call k of the clean run: before, body with call k
// failing, and check on what that run did. A call taken again after an
// interruption must leave the run clean (status 0, the clean output),
// which the loop checks itself.
struct FaultLoop {
  std::function<void()> body;
  std::function<void(const ChildRun& r, const std::string& at)> check;
  std::function<void()> before = [] {};
  std::function<void(const ChildRun& clean)> cleaned = [](const ChildRun&) {};
};
// Returns the clean run.
ChildRun failEachCallInTurn(const std::string& dir, const FaultLoop& loop);

struct Scenario {
  const char* what;
  std::vector<std::string> args;
  std::string target;  // the file written, relative to the host
};

// The standard host with the templates and menu of the scenarios; run is
// made once cleanly and then once for every call, each failing in turn:
// with EIO, with EIO without /proc, and interrupted. program: the name
// its reason lines start with.
void failEveryCall(const Scenario& s, const std::function<void(const std::vector<std::string>&)>& run,
                   const char* program);

// A call of the table that fails with err and does nothing else, to put in
// a call's place: setCall("access", reinterpret_cast<void*>(&failingCall<ENOENT, const char*, int>)).
template <int err, typename... Args>
int failingCall(Args...) {
  errno = err;
  return -1;
}
