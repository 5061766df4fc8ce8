/*
 * Loads the terminfo entry of the terminal on a given descriptor and adds that terminal's
 * sequences for the arrow, editing and function keys to the key decoder's table.
 */
#include "setup/terminfo_keys.h"

// term.h defines macros such as columns and lines: it stays in this file.
#include <curses.h>
#include <term.h>

namespace setup {

using namespace console;

void addTerminfoSequences(KeyTable& table, int fd) {
  int error = 0;
  // With a null error pointer setupterm would print a message and exit the program instead of
  // returning.
  if (setupterm(nullptr, fd, &error) != OK) return;
  struct Capability {
    const char* name;
    uint8_t scan;
  };
  static const Capability kCapabilities[] = {
      {"kcuu1", scan::kUp},      {"kcud1", scan::kDown},     {"kcub1", scan::kLeft},  {"kcuf1", scan::kRight},
      {"khome", scan::kHome},    {"kend", scan::kEnd},       {"kpp", scan::kPageUp},  {"knp", scan::kPageDown},
      {"kich1", scan::kInsert},  {"kdch1", scan::kDelete},   {"kf1", 59},             {"kf2", 60},
      {"kf3", 61},               {"kf4", 62},                {"kf5", 63},             {"kf6", 64},
      {"kf7", 65},               {"kf8", 66},                {"kf9", 67},             {"kf10", 68},
      {"kf11", scan::kF11},      {"kf12", scan::kF12},
  };
  for (const Capability& c : kCapabilities) {
    char* s = tigetstr(const_cast<char*>(c.name));
    // tigetstr gives null for a key the terminal lacks, and -1 for a name that is no string
    // capability.
    if (s && s != reinterpret_cast<char*>(-1)) addKeySequence(table, s, c.scan);
  }
}

}  // namespace setup
