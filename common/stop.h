// What a program's stop reaches, from a failure anywhere or from a signal:
// one record in each program's storage, whose parts the main that made
// them joins to it (each a function and its user pointer), and which it
// names once (setStop): the one process-wide pointer, read by the failure
// stop and the signal handlers alone. Its parts are run in the order
// written below, so nothing depends on who came first and nothing is
// dropped.
#pragma once

struct Stop {
  // 1. The outputs begun and not yet complete: their new files go, and
  // what a direct output was given is still delivered (not in a signal).
  struct {
    void (*abandon)(void* user, bool inSignal);
    void* user;
  } outputs;
  // 2. The console, shown once more as the program left it (not in a
  // signal, which may have interrupted a flush).
  struct {
    void (*show)(void* user);
    void* user;
  } console;
  // 3. The terminal, given back its modes and colours (async-signal-safe
  // when inSignal).
  struct {
    void (*restore)(void* user, bool inSignal);
    void* user;
  } terminal;
  // 4. Last, for a test harness: its own record of the run.
  void (*last)(bool inSignal);
  // Where the failure line goes: standard error for a run whose standard
  // output is its product (a preview).
  bool failureLineToError;
};

// Names the program's stop; each main, before anything that can fail.
void setStop(Stop* stop);

// The stop named, or null before a main named one: for the failure stop
// and the signal handlers.
Stop* currentStop();

// Runs the parts in their order, each once: taken off the record first, so
// a part that fails again cannot run twice (the outputs' part abandons
// each output once, and stays for outputs begun later).
void runStop(bool inSignal);
