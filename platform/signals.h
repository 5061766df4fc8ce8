// The signals (signals_posix.cc).
#pragma once


namespace platform {

// What Ctrl-C does: bulletin ends at once with 255; setup notes the break,
// which its console reports where a key is read; a wait inside this layer
// that a noted break interrupts (the open of a FIFO, say) fails with EINTR,
// and its caller asks breakPending().
enum class BreakAction { kEndAtOnce, kNote };

// Every signal whose default action ends the program runs the program's
// stop (stop.h) in its signal-safe form and then ends it by that signal;
// SIGXFSZ is ignored, so that a write beyond the file size limit fails
// with EFBIG. The table is in signals_posix.cc.
void installSignalHandlers(BreakAction action);

bool breakPending();

// Raises sig with its default action, from inside its own handler too.
void raiseWithDefaultAction(int sig);

}  // namespace platform
