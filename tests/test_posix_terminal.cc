// setup's terminal on this system, driven through the system-call table:
// a tone is the console's speaker where there is one, or the bell, and it
// lasts its whole time though a signal comes in between.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/system_calls.h"
#include "setup/terminal_posix.h"

namespace {

std::vector<long> sleptMs;
int interruptions;
int nanosleepInterrupted(const struct timespec* wait, struct timespec* left) {
  sleptMs.push_back(wait->tv_sec * 1000 + wait->tv_nsec / 1000000);
  if (interruptions-- <= 0) return 0;
  left->tv_sec = 0;
  left->tv_nsec = 20 * 1000000L;  // a signal came with 20 ms still to wait
  errno = EINTR;
  return -1;
}

unsigned long toneAsked;
int ioctlTakingTones(int fd, unsigned long request, void* argument) {
  if (fd != 1 || request != KDMKTONE) {
    errno = ENOTTY;
    return -1;
  }
  toneAsked = reinterpret_cast<unsigned long>(argument);
  return 0;
}

// The tone's bytes on standard output (the bell, or none), while fd 1 is
// a file of the test's.
std::string toneOn(setup::PosixTerminal& t, int frequency, int milliseconds) {
  char name[] = "/tmp/bulletin-tone-XXXXXX";
  int file = mkstemp(name);
  unlink(name);
  int saved = dup(1);
  dup2(file, 1);
  console::TerminalCallbacks callbacks = setup::posixTerminal(t);
  callbacks.tone(callbacks.user, frequency, milliseconds);
  dup2(saved, 1);
  close(saved);
  char bytes[16];
  ssize_t n = pread(file, bytes, sizeof bytes, 0);
  close(file);
  return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : "";
}

TEST(PosixTerminal, AToneLastsItsWholeTimeThroughASignal) {
  static setup::PosixTerminal t{};
  sleptMs.clear();
  interruptions = 1;
  platform::sys::setCall("nanosleep", reinterpret_cast<void*>(&nanosleepInterrupted));
  std::string out = toneOn(t, 440, 50);
  platform::sys::setCall("nanosleep", nullptr);
  EXPECT_EQ(out, "\a") << "without a terminal, the bell";
  EXPECT_EQ(sleptMs, (std::vector<long>{50, 20})) << "the rest of the time after the signal";
}

TEST(PosixTerminal, AToneOnTheConsoleIsTheSpeakersAndNoBell) {
  static setup::PosixTerminal t{};
  t.isTerminal = true;
  toneAsked = 0;
  interruptions = 0;
  platform::sys::setCall("ioctl", reinterpret_cast<void*>(&ioctlTakingTones));
  platform::sys::setCall("nanosleep", reinterpret_cast<void*>(&nanosleepInterrupted));
  std::string out = toneOn(t, 440, 50);
  platform::sys::setCall("nanosleep", nullptr);
  platform::sys::setCall("ioctl", nullptr);
  EXPECT_EQ(out, "") << "the speaker sounded: no bell";
  EXPECT_EQ(toneAsked, (50UL << 16) | (1193180UL / 440)) << "the duration, then the timer's count";
}

}  // namespace
