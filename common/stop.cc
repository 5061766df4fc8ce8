#include "common/stop.h"

namespace {

// Process-wide: the failure stop and the signal handlers have nothing
// else to reach the program's stop by.
Stop* theStop = nullptr;

}  // namespace

void setStop(Stop* stop) { theStop = stop; }

Stop* currentStop() { return theStop; }

void runStop(bool inSignal) {
  Stop* s = theStop;
  if (!s) return;
  // The outputs' part stays: it abandons each output once, and an output
  // begun after a stop (a test's next case) is a later stop's.
  if (auto abandon = s->outputs.abandon) abandon(s->outputs.user, inSignal);
  if (auto show = s->console.show) {
    s->console.show = nullptr;
    if (!inSignal) show(s->console.user);
  }
  if (auto restore = s->terminal.restore) {
    s->terminal.restore = nullptr;
    restore(s->terminal.user, inSignal);
  }
  if (auto last = s->last) {
    s->last = nullptr;
    last(inSignal);
  }
}
