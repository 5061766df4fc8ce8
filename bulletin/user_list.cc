#include "bulletin/user_list.h"

#include <cstring>

#include "bulletin/column_correction.h"
#include "bulletin/command_line.h"
#include "bulletin/next_steps.h"
#include "common/path.h"
#include "files/records.h"
#include "files/text_reader.h"

// The host's files are read and written through these.
using namespace files;

namespace bulletin {

namespace {

// Cursor to the start of the line, then one line down: ten bytes, in
// sixteen for writeShort.
constexpr size_t kEndOfUserLength = 10;
constexpr uint8_t kEndOfUser[16] = {0x1B, '[', '2', '5', '5', 'D', 0x1B, '[', '1', 'B'};

// The string field that a placeholder stands for; false for the mark
// character, which is one byte without a correction.
bool stringFieldFor(const uint8_t* user, uint8_t placeholder, TextView* value, bool* pipeCoded) {
  *pipeCoded = placeholder == kPlacePipeText;
  switch (placeholder) {
    case kPlaceName: *value = files::userName(user); return true;
    case kPlaceTextB: *value = files::userTextB(user); return true;
    case kPlaceTextA: *value = files::userTextA(user); return true;
    case kPlacePipeText: *value = files::userPipeText(user); return true;
    default: return false;
  }
}

void writeField(OutputFile& out, const uint8_t* user, uint8_t placeholder) {
  TextView value;
  bool pipeCoded;
  if (!stringFieldFor(user, placeholder, &value, &pipeCoded)) {
    writeByte(out, files::userMarkChar(user));
    return;
  }
  writeShort(out, value.chars, value.length);  // a field inside its record
  writeUserListCorrection(out, visibleLength(value, pipeCoded));
}

// The body as the first user read it. A regular file that one read gave
// whole (less than a block, 64 KiB), or a body that cannot be read again
// (a FIFO, a pipe), read whole at its open, gives the same bytes to every
// further user, so they are kept, split once into runs of text each
// followed by a placeholder; a larger regular file is read again for every
// user.
constexpr int kMaxPieces = 1024;  // more placeholders than that: expanded byte by byte

struct BodyPiece {
  uint16_t start, length;  // text in the reader's buffer
  uint8_t placeholder;     // 0 after the last run of text
};

struct BodyCache {
  bool valid;
  size_t length;      // up to the 1Ah or the end
  int pieces;         // 0: too many placeholders to split
  size_t mostPerUser;  // the most one user's copy can take, slack included
  BodyPiece piece[kMaxPieces];
};

// What the listing goes through: the run's reader and output, and the
// body's pieces.
struct ListRun {
  TextReader& in;  // the header, each body, the footer in turn
  OutputFile& out;
  BodyCache body;
};

// What stopped a loop over a template early: the output first, as its
// failure came first; then the template's own read.
Failure loopFailure(const ListRun& l) {
  if (hasFailed(l.out)) return l.out.failure;
  return l.in.failure;
}

// Header and footer: copied up to their end, placeholders included.
Failure copyTemplate(ListRun& l, const files::Config& config, const PString& name) {
  RETURN_IF_FAILED(openTemplate(l.in, config, view(name)));
  while (!hasFailed(l.out) && !atPhysicalEnd(l.in)) {
    ByteSpan ahead = bufferedBytes(l.in);
    const void* stop = std::memchr(ahead.bytes, kTextEnd, ahead.length);
    size_t used = stop ? static_cast<size_t>(static_cast<const uint8_t*>(stop) - ahead.bytes) : ahead.length;
    writeBytes(l.out, ahead.bytes, used);
    consume(l.in, used);
    if (stop) break;
  }
  RETURN_IF_FAILED(loopFailure(l));
  return closeText(l.in);
}

void expandBody(ListRun& l, const uint8_t* user) {
  bool ended = false;
  while (!ended && !hasFailed(l.out) && !atPhysicalEnd(l.in)) {
    ByteSpan ahead = bufferedBytes(l.in);
    consume(l.in, expandBodyBytes(l.out, user, ahead.bytes, ahead.length, &ended));
  }
}

bool isPlaceholder(uint8_t b) {
  return b == kPlaceName || b == kPlaceMark || b == kPlaceTextB || b == kPlaceTextA || b == kPlacePipeText;
}

void splitBody(BodyCache& body, const uint8_t* bytes, size_t length) {
  int n = 0;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && !isPlaceholder(bytes[i])) continue;
    if (n == kMaxPieces) {
      body.pieces = 0;
      return;
    }
    body.piece[n++] = BodyPiece{static_cast<uint16_t>(start), static_cast<uint16_t>(i - start),
                                static_cast<uint8_t>(i < length ? bytes[i] : 0)};
    start = i + 1;
  }
  body.pieces = n;
  // Text, and per placeholder a value of at most 255 bytes and its move.
  body.mostPerUser = length + static_cast<size_t>(n) * (255 + 16) + 16;
}

void keepBodyIfWhole(ListRun& l, const PString& path) {
  // Standard input as a regular file is read on from where it stands, as
  // it always was; read whole, it is kept like any other.
  l.body.valid = (path.length > 0 || l.in.readWhole) && heldWhole(l.in);
  if (!l.body.valid) return;
  ByteSpan whole = wholeText(l.in);
  const void* stop = std::memchr(whole.bytes, kTextEnd, whole.length);
  l.body.length = stop ? static_cast<size_t>(static_cast<const uint8_t*>(stop) - whole.bytes) : whole.length;
  splitBody(l.body, whole.bytes, l.body.length);
}

void expandKeptBody(ListRun& l, const uint8_t* user) {
  if (l.body.pieces == 0) {
    bool ended = false;
    expandBodyBytes(l.out, user, wholeText(l.in).bytes, l.body.length, &ended);
    return;
  }
  // One check of the room for the whole copy, then plain stores.
  const uint8_t* text = wholeText(l.in).bytes;
  uint8_t* to = reserveBytes(l.out, l.body.mostPerUser);
  for (int i = 0; i < l.body.pieces; ++i) {
    const BodyPiece& p = l.body.piece[i];
    to = copyInSteps(to, text + p.start, p.length);
    if (p.placeholder == 0) continue;  // the text after the last placeholder
    TextView value;
    bool pipeCoded;
    if (!stringFieldFor(user, p.placeholder, &value, &pipeCoded)) {
      *to++ = files::userMarkChar(user);
      continue;
    }
    to = copyInSteps(to, value.chars, value.length);
    int back = visibleLength(value, pipeCoded) - 1;
    if (back > 0) to = copyInSteps(to, kLeftMoves.bytes[back], kLeftMoves.length[back]);
  }
  finishReserved(l.out, to);
}

// The bytes the body expands: the placeholders and the text end.
struct SpecialBytes {
  bool is[256];
  constexpr SpecialBytes() : is{} {
    for (uint8_t b : {kTextEnd, kPlaceName, kPlaceMark, kPlaceTextB, kPlaceTextA, kPlacePipeText}) is[b] = true;
  }
};
constexpr SpecialBytes kSpecial;

}  // namespace

size_t expandBodyBytes(OutputFile& out, const uint8_t* user, const uint8_t* bytes, size_t length, bool* ended) {
  size_t i = 0;
  while (i < length) {
    // Plain text up to the next special byte goes out in one copy.
    size_t run = i;
    while (run < length && !kSpecial.is[bytes[run]]) ++run;
    if (run > i) writeBytes(out, bytes + i, run - i);
    if (run == length) break;
    if (bytes[run] == kTextEnd) {
      *ended = true;
      return run;
    }
    writeField(out, user, bytes[run]);
    i = run + 1;
  }
  return length;
}

Failure writeUserList(const files::Config& config, const CommandLine& commandLine, RecordFile& users, TextReader& in,
                      OutputFile& out) {
  const CommandLine& p = commandLine;
  ListRun l{in, out, {}};
  RETURN_IF_FAILED(sayIfOutputCut(createOutput(l.out, outputPath(config, commandLine, 5)), config, commandLine, 5));
  RETURN_IF_FAILED(copyTemplate(l, config, p.parameter[2]));
  PString bodyPath = composePath(config.templateDir, view(p.parameter[3]));
  RETURN_IF_FAILED(rewindRecordFile(users));
  if (!readNextRecord(users)) return users.failure;  // record 0 is never listed
  bool bodyOpen = false;
  while (!atEndOfRecords(users)) {
    if (hasFailed(l.out)) return l.out.failure;
    const uint8_t* user = readNextRecord(users);
    if (!user) return users.failure;
    if (l.body.valid) {
      expandKeptBody(l, user);
    } else {
      if (bodyOpen) {
        RETURN_IF_FAILED(closeText(l.in));
        RETURN_IF_FAILED(sayNextStep(reopenText(l.in, bodyPath), config, Composed::kTemplate, config.templateDir,
                                     view(p.parameter[3])));
      } else {
        RETURN_IF_FAILED(openTemplate(l.in, config, view(p.parameter[3])));
        bodyOpen = true;
        // A body that cannot be read again is read once, whole, and kept.
        RETURN_IF_FAILED(holdWholeText(l.in));
      }
      expandBody(l, user);
      RETURN_IF_FAILED(loopFailure(l));
      keepBodyIfWhole(l, bodyPath);
    }
    writeShort(l.out, kEndOfUser, kEndOfUserLength);
  }
  // Closed once after the last user, as when it was read for every one.
  if (hasFailed(l.out)) return l.out.failure;
  if (bodyOpen) RETURN_IF_FAILED(closeText(l.in));
  RETURN_IF_FAILED(copyTemplate(l, config, p.parameter[4]));
  return closeOutput(l.out);
}

}  // namespace bulletin
