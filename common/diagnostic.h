// The line on standard error that follows the failure stop's line: what
// was tried, on which file, and why it failed, in the form Unix tools use:
//   bulletin: cannot open data/Users.dat (/srv/bbs/data/Users.dat): No such file or directory
#pragma once

#include <cstddef>

namespace diagnostic {

// Room for a reason: it may name two paths, each quoted (quote()).
constexpr size_t kReasonRoom = 40 * 1024;

// Room for the whole line: two quoted paths and the reason.
constexpr size_t kLineRoom = 3 * kReasonRoom;

constexpr size_t kPathRoom = 4096;

// What only the system can tell a line: the current folder (for a
// relative path) and the file behind a descriptor. Given by the main
// (platform/notes.h); without them a line names what it was told.
struct SystemNames {
  bool (*currentFolder)(char* out, size_t room);
  bool (*descriptorPath)(int fd, char* out, size_t room);
};

// What the notes keep, in the program's storage: the failure noted where
// it happened, deep in the platform layer, for the failure stop's second
// line; the names of the files open at one time (few: the host files, a
// template, an output); and the program's name, which every line starts
// with. Before a main names its notes (useNotes) nothing is noted.
struct Notes {
  struct {
    bool any;
    bool onNoFile;  // what failed was no file's: "cannot OPERATION: why"
    const char* operation;
    char path[kPathRoom];
    int err;
    char reason[kReasonRoom];
  } noted;
  struct {
    int fd;
    char path[kPathRoom];
  } named[8];
  char name[64];
  SystemNames system;
};

// Names the notes that every note goes to, the run's own, from its main;
// returns the notes named before (null at first).
Notes* useNotes(Notes* notes);

// Writes text into out as it may appear on one line of a terminal or of a
// mail: as it is when it is printable UTF-8, otherwise in the shell's
// $'...' form with control characters and stray bytes escaped (so that
// no name can move the cursor, retitle a terminal or start a new line).
// Returns the length written.
size_t quote(const char* text, char* out, size_t room);

// The same as a name inside a message: 'text' when it needs no quoting,
// the $'...' form otherwise.
size_t quoteName(const char* text, char* out, size_t room);

// The name the line starts with (the program's base name).
void setProgramName(const char* argv0);
const char* programName();

// Notes the failure the next failure stop reports. path is the name as
// tried on this system ("" for a standard stream of the direction given by
// operation, null for an operation on no file); err is an errno value, or
// 0 when reason says why.
void note(const char* operation, const char* path, int err, const char* reason = nullptr);

// Names an open file for later notes on it (a temporary file is named by
// its target); forgetFile when it is closed. With all eight names taken,
// the file stays unnamed.
void nameFile(int fd, const char* path);
void forgetFile(int fd);

// Like note, for an operation on an open file or a standard stream.
void noteOnFile(const char* operation, int fd, int err, const char* reason = nullptr);

// Puts the name of the file behind the noted failure in place of what
// the system could tell (a temporary file, a descriptor).
void setPath(const char* path);

// Adds to the noted failure's reason ("REASON; more"), for a caller that
// knows more than the call that failed: what to do next, say.
void addToReason(const char* more);

// The errno of the noted failure (0 when its reason says why, or when
// nothing was noted).
int notedErrno();

// Forgets the noted failure (it was handled, not a stop).
void clear();

// Formats the noted failure as one line with its line end into out;
// returns 0 when nothing was noted.
size_t format(char* out, size_t room);

// The same line without the program's name in front and without its line
// end, for a tool that puts it in a message of its own.
size_t formatReason(char* out, size_t room);

}  // namespace diagnostic
