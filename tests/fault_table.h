// A fault at every call of the platform layer's table, from inside the
// process: a run in a child of its own with call k failing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ChildRun {
  int status;
  std::string out, err;
  long long calls;
  std::map<std::string, long long> byName;
};

// Runs body in a child in dir with call k of the table failing (k 0: none);
// body may end the process or return.
ChildRun inChild(const std::string& dir, long long k, const std::function<void()>& body);

struct Scenario {
  const char* what;
  std::vector<std::string> args;
  std::string target;  // the file written, relative to the host
};

// The standard host with the templates and menu of the scenarios; run is
// made once cleanly and then once for every call, each failing in turn.
// program: the name its reason lines start with.
void failEveryCall(const Scenario& s, const std::function<void(const std::vector<std::string>&)>& run,
                   const char* program);
