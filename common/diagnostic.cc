/*
 * Keeps the reason of the latest failure and turns it into one printable line. All state lives in
 * the Notes value that useNotes installs; until then noting does nothing and format returns 0. A
 * failing step calls note, or noteOnFile when it holds just a descriptor, whose path nameFile
 * stored earlier. A later note replaces the one before, while setPath and addToReason amend it.
 * Text that may hold control bytes goes through the quoting helpers, so that it cannot break the
 * line.
 */
#include "common/diagnostic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace diagnostic {

namespace {

// The run's notes, named by its main; none before.
Notes* theNotes = nullptr;

Notes* notes() { return theNotes; }

void copyText(char* to, size_t room, const char* from) { std::snprintf(to, room, "%s", from ? from : ""); }

// The length of the valid UTF-8 sequence at p that is printable (no C1
// control), or 0 when the byte there must be escaped.
size_t printableSequence(const uint8_t* p) {
  uint8_t b = p[0];
  if (b >= 0x20 && b < 0x7F) return 1;
  // C0 and C1 could only start overlong forms and F5 upward lies beyond Unicode, so these get
  // length 0, as stray continuation bytes do.
  size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (length == 0) return 0;
  // The terminating NUL fails this test too, so a sequence cut off by the end of the string is
  // never read past it.
  for (size_t i = 1; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (b == 0xC2 && p[1] < 0xA0) return 0;                   // U+0080 to U+009F
  if (b == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
  if (b == 0xED && p[1] >= 0xA0) return 0;                  // surrogates
  if (b == 0xF0 && p[1] < 0x90) return 0;                   // overlong
  if (b == 0xF4 && p[1] >= 0x90) return 0;                  // beyond U+10FFFF
  return length;
}

bool needsQuoting(const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    size_t n = printableSequence(p);
    if (n == 0) return true;
    p += n;
  }
  return false;
}

// Appends to out (room bytes, NUL kept) as far as it goes.
struct Appender {
  char* out;
  size_t room;
  size_t used;
  void put(const char* s, size_t n) {
    // One byte stays free for the NUL: with room 8, at most 7 bytes are stored. The rest is
    // dropped, and used counts what was stored, not what was asked for.
    for (size_t i = 0; i < n && used + 1 < room; ++i) out[used++] = s[i];
    if (room) out[used] = '\0';
  }
  void put(const char* s) { put(s, std::strlen(s)); }
};

void appendQuoted(Appender& a, const char* text) {
  if (!needsQuoting(text)) {
    a.put(text);
    return;
  }
  // The shell's $'...' form, which can spell control bytes as escapes.
  a.put("$'");
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    size_t n = printableSequence(p);
    if (n > 0) {
      if (*p == '\'' || *p == '\\') a.put("\\", 1);
      a.put(reinterpret_cast<const char*>(p), n);
      p += n;
      continue;
    }
    static const char kNamed[] = "\a\b\t\n\v\f\r";
    static const char kLetters[] = "abtnvfr";
    // The two tables run in parallel: a tab is at index 2 of the first, and index 2 of the second
    // gives the letter t. A byte in neither becomes three octal digits, 1Bh as \033, so that a
    // digit after it is not taken into the escape.
    const char* at = *p ? std::strchr(kNamed, *p) : nullptr;
    char escape[8];
    if (at) std::snprintf(escape, sizeof escape, "\\%c", kLetters[at - kNamed]);
    else std::snprintf(escape, sizeof escape, "\\%03o", *p);
    a.put(escape);
    ++p;
  }
  a.put("'");
}

}  // namespace

Notes* useNotes(Notes* notes) {
  // Returned so that a caller can put the earlier notes back.
  Notes* before = theNotes;
  theNotes = notes;
  return before;
}

size_t quote(const char* text, char* out, size_t room) {
  Appender a{out, room, 0};
  appendQuoted(a, text ? text : "");
  return a.used;
}

size_t quoteName(const char* text, char* out, size_t room) {
  Appender a{out, room, 0};
  // Escaped text brings its own quotes, so only plain text gets a pair here.
  bool plain = !needsQuoting(text ? text : "");
  if (plain) a.put("'");
  appendQuoted(a, text ? text : "");
  if (plain) a.put("'");
  return a.used;
}

void setProgramName(const char* argv0) {
  Notes* n = notes();
  if (!n || !argv0 || !*argv0) return;
  const char* slash = std::strrchr(argv0, '/');
  copyText(n->name, sizeof n->name, slash ? slash + 1 : argv0);
}

const char* programName() {
  Notes* n = notes();
  return n && n->name[0] ? n->name : "bulletin";
}

void note(const char* operation, const char* path, int err, const char* reason) {
  Notes* n = notes();
  if (!n) return;
  auto& noted = n->noted;
  noted.any = true;
  // A null path means that no file is involved; an empty one stands for a standard stream when the
  // line is formatted.
  noted.onNoFile = path == nullptr;
  // Only the pointer is kept, so the operation must outlive the note, as a literal does; path and
  // reason are copied.
  noted.operation = operation;
  copyText(noted.path, sizeof noted.path, path);
  noted.err = err;
  copyText(noted.reason, sizeof noted.reason, reason);
}

void nameFile(int fd, const char* path) {
  Notes* all = notes();
  if (!all) return;
  decltype(&all->named[0]) slot = nullptr;
  for (auto& n : all->named) {
    // An entry already held by fd wins even over a free one found earlier, so a descriptor named
    // again replaces its old path. An empty path marks a free entry.
    if (n.fd == fd && n.path[0]) slot = &n;
    if (!slot && !n.path[0]) slot = &n;
  }
  // Every name taken: this one goes unnamed, and a note on it names what
  // the system tells (noteOnFile), never another file's name.
  if (!slot) return;
  slot->fd = fd;
  copyText(slot->path, sizeof slot->path, path);
}

void forgetFile(int fd) {
  Notes* all = notes();
  if (!all) return;
  for (auto& n : all->named)
    if (n.fd == fd) n.path[0] = '\0';
}

void noteOnFile(const char* operation, int fd, int err, const char* reason) {
  Notes* all = notes();
  if (!all) return;
  for (const auto& n : all->named) {
    if (n.fd == fd && n.path[0]) {
      note(operation, n.path, err, reason);
      return;
    }
  }
  // A file not named (or a name that found no room): what the system says.
  char path[kPathRoom] = "";
  // Descriptors 0 to 2 keep the empty path, which format words as standard input or output. After
  // a failed query the buffer is emptied, so nothing left in it is shown.
  if (fd > 2 && all->system.descriptorPath && !all->system.descriptorPath(fd, path, sizeof path)) path[0] = '\0';
  note(operation, path, err, reason);
}

void setPath(const char* path) {
  Notes* n = notes();
  if (n && n->noted.any) copyText(n->noted.path, sizeof n->noted.path, path);
}

void addToReason(const char* more) {
  Notes* n = notes();
  if (!n || !n->noted.any) return;
  auto& noted = n->noted;
  // format shows either the reason or the system's text, so the system's text is copied in first;
  // otherwise the addition would hide it. ENOENT then reads "No such file or directory; " and the
  // addition.
  if (!noted.reason[0]) copyText(noted.reason, sizeof noted.reason, std::strerror(noted.err));
  size_t used = std::strlen(noted.reason);
  std::snprintf(noted.reason + used, sizeof noted.reason - used, "; %s", more);
}

int notedErrno() {
  Notes* n = notes();
  // 0 also comes back for a note made without an error number.
  return n && n->noted.any ? n->noted.err : 0;
}

void clear() {
  // Just the flag falls; the program name and the named files stay.
  if (Notes* n = notes()) n->noted.any = false;
}

size_t format(char* out, size_t room) {
  Notes* n = notes();
  if (!n || !n->noted.any || room == 0) return 0;
  const auto& noted = n->noted;
  Appender a{out, room, 0};
  a.put(programName());
  a.put(": cannot ");
  a.put(noted.operation);
  if (noted.onNoFile) {
    // No path to show.
  } else if (a.put(" "), noted.path[0] == '\0') {
    // With no path to show, the operation tells the direction: read and open mean input, anything
    // else output.
    bool input = std::strcmp(noted.operation, "read") == 0 || std::strcmp(noted.operation, "open") == 0;
    a.put(input ? "standard input" : "standard output");
  } else if (noted.path[0] == '/') {
    appendQuoted(a, noted.path);
  } else {
    // A relative path is shown as given, then in full in parentheses if the current folder can be
    // found.
    appendQuoted(a, noted.path);
    char cwd[kPathRoom];
    if (n->system.currentFolder && n->system.currentFolder(cwd, sizeof cwd)) {
      char full[2 * kPathRoom + 2];
      std::snprintf(full, sizeof full, "%s/%s", cwd, noted.path);
      a.put(" (");
      appendQuoted(a, full);
      a.put(")");
    }
  }
  a.put(": ");
  // A reason names paths only through quote(), so it is shown as it is.
  a.put(noted.reason[0] ? noted.reason : std::strerror(noted.err));
  // The line end always fits: the line is cut short rather than left open.
  if (a.used + 1 >= room) a.used = room - 2;
  out[a.used++] = '\n';
  out[a.used] = '\0';
  return a.used;
}

size_t formatReason(char* out, size_t room) {
  size_t n = format(out, room);
  const char* name = programName();
  // The name and the colon and blank after it: "bulletin" gives 8 + 2 = 10, so the text left
  // starts at "cannot".
  size_t head = std::strlen(name) + 2;
  if (n >= head && std::strncmp(out, name, head - 2) == 0) {
    std::memmove(out, out + head, n - head);
    n -= head;
  }
  while (n > 0 && out[n - 1] == '\n') --n;
  if (n < room) out[n] = '\0';
  return n;
}

}  // namespace diagnostic
