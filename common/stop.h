// What a program's stop reaches, from a failure anywhere or from a signal:
// one record in each program's storage, which its main names once
// (setStop), the one process-wide pointer that the failure stop and the
// signal handlers read. Its parts are run in the order written below, so
// nothing depends on who came first and nothing is dropped.
#pragma once

#include "common/diagnostic.h"

namespace files {
struct OutputFile;
}

constexpr int kMaxOpenOutputs = 4;

struct Stop {
  // 1. The outputs begun and not yet complete: their new files go, and
  // what a direct output was given is still delivered (not in a signal).
  files::OutputFile* outputs[kMaxOpenOutputs];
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
  // The reason noted where a failure happened, the names of the open
  // files, the program's name.
  diagnostic::Notes notes;
};

// Names the program's stop; each main, before anything that can fail.
void setStop(Stop* stop);

// The stop named, or null before a main named one.
Stop* currentStop();

// Runs the parts in their order, each once: taken off the record first, so
// a part that fails again cannot run twice.
void runStop(bool inSignal);
