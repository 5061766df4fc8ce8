// Signals. Every signal whose default action ends the process is caught,
// so that no temporary file and no raw terminal outlives the program; the
// handler does only async-signal-safe work (the program's stop in its
// signal form) and then ends the program by the same signal.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/stop.h"
#include "platform/signals.h"
#include "platform/system_calls.h"
#include "platform/posix_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif

namespace platform {

namespace {

// The signals whose default action ends the process. Faults are caught
// too, except where a sanitizer reports them itself.
struct EndingSignal {
  int number;
  bool fault;
};

constexpr EndingSignal kEndingSignals[] = {
    {SIGHUP, false},  {SIGINT, false},  {SIGQUIT, false},   {SIGILL, true},    {SIGTRAP, true},
    {SIGABRT, true},  {SIGBUS, true},   {SIGFPE, true},     {SIGUSR1, false},  {SIGSEGV, true},
    {SIGUSR2, false}, {SIGPIPE, false}, {SIGALRM, false},   {SIGTERM, false},  {SIGSTKFLT, false},
    {SIGXCPU, false}, {SIGVTALRM, false}, {SIGPROF, false}, {SIGIO, false},    {SIGPWR, false},
    {SIGSYS, true},
};

// What the handlers read: process-wide, as the handlers are.
BreakAction breakAction = BreakAction::kEndAtOnce;
volatile sig_atomic_t breakRequested = 0;

void onSignal(int sig) {
  if (sig == SIGINT) {
    if (breakAction == BreakAction::kNote) {
      breakRequested = 1;
      return;
    }
    runStop(true);
    _exit(255);
  }
  runStop(true);
  // End by the signal itself, so the parent sees what ended the program.
  raiseWithDefaultAction(sig);
  _exit(128 + sig);
}

bool caught(const EndingSignal& s) {
#ifdef SANITIZED_BUILD
  if (s.fault) return false;
#endif
  (void)s;
  return true;
}

// A signal that whoever started the program ignores (nohup's SIGHUP, the
// SIGINT of a shell's background job) stays ignored, as a Unix program
// leaves it.
bool ignoredByCaller(int sig) {
  struct sigaction old;
  return sys::sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

}  // namespace

void raiseWithDefaultAction(int sig) {
  sys::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sys::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sys::raise(sig);
}

void installSignalHandlers(BreakAction action) {
  breakAction = action;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSignal;
  // While one handler runs, no other may start; SA_RESTART is left out so
  // that a break interrupts a wait (a FIFO's open) and comes back as EINTR.
  sigfillset(&sa.sa_mask);
  for (const EndingSignal& s : kEndingSignals)
    if (caught(s) && !ignoredByCaller(s.number)) sys::sigaction(s.number, &sa, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    if (!ignoredByCaller(sig)) sys::sigaction(sig, &sa, nullptr);
  // Beyond the file size limit a write fails with EFBIG (disk full, 101)
  // instead of ending the program unannounced.
  sys::signal(SIGXFSZ, SIG_IGN);
}

bool breakPending() { return breakRequested != 0; }

bool retryAfterInterrupt() { return !breakRequested; }

}  // namespace platform
