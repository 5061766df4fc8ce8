/*
 * Turns the bytes a terminal sends into key events. A KeyTable is filled first, by addKeySequence
 * and addFallbackSequences; decodeKey then decodes one key from the front of the buffer, matching
 * escape sequences against the table. No state is kept between calls: after kNeedMore the caller
 * passes the same bytes again with more behind them, and otherwise it drops *used bytes and calls
 * again.
 */
#include "console/key_decoder.h"

#include <cstring>

#include "console/cp437.h"

namespace console {

void addKeySequence(KeyTable& table, const char* sequence, uint8_t scan) {
  if (!sequence) return;
  size_t length = std::strlen(sequence);
  // The length limit keeps the copy inside bytes, and a full table ignores further entries.
  // Duplicates are stored too, but lookUp stops at the first match, so the entry added earliest
  // decides the key.
  if (length < 2 || length > kMaxSequenceLength || table.count == kMaxKeySequences) return;
  KeySequence& e = table.entry[table.count++];
  e.length = static_cast<uint8_t>(length);
  std::memcpy(e.bytes, sequence, length);
  e.scan = scan;
}

void addFallbackSequences(KeyTable& table) {
  struct Fallback {
    const char* sequence;
    uint8_t scan;
  };
  static const Fallback kFallbacks[] = {
      {"\x1b[A", scan::kUp},       {"\x1bOA", scan::kUp},       {"\x1b[B", scan::kDown},
      {"\x1bOB", scan::kDown},     {"\x1b[C", scan::kRight},    {"\x1bOC", scan::kRight},
      {"\x1b[D", scan::kLeft},     {"\x1bOD", scan::kLeft},     {"\x1b[H", scan::kHome},
      {"\x1bOH", scan::kHome},     {"\x1b[1~", scan::kHome},    {"\x1b[7~", scan::kHome},
      {"\x1b[F", scan::kEnd},      {"\x1bOF", scan::kEnd},      {"\x1b[4~", scan::kEnd},
      {"\x1b[8~", scan::kEnd},     {"\x1b[5~", scan::kPageUp},  {"\x1b[6~", scan::kPageDown},
      {"\x1b[2~", scan::kInsert},  {"\x1b[3~", scan::kDelete},  {"\x1bOP", 59},
      {"\x1bOQ", 60},              {"\x1bOR", 61},              {"\x1bOS", 62},
      {"\x1b[11~", 59},            {"\x1b[12~", 60},            {"\x1b[13~", 61},
      {"\x1b[14~", 62},            {"\x1b[[A", 59},             {"\x1b[[B", 60},
      {"\x1b[[C", 61},             {"\x1b[[D", 62},             {"\x1b[[E", 63},
      {"\x1b[15~", 63},            {"\x1b[17~", 64},            {"\x1b[18~", 65},
      {"\x1b[19~", 66},            {"\x1b[20~", 67},            {"\x1b[21~", 68},
      {"\x1b[23~", scan::kF11},    {"\x1b[24~", scan::kF12},
  };
  for (const Fallback& f : kFallbacks) addKeySequence(table, f.sequence, f.scan);
}

uint8_t altScanCode(uint8_t letter) {
  // Scan codes of the letter keys, a to z.
  static const uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // Setting bit 20h folds upper case to lower: 'Q' (51h) becomes 'q' (71h), index 16, scan code
  // 16. No byte other than a letter lands in a to z this way.
  letter = static_cast<uint8_t>(letter | 0x20);
  if (letter < 'a' || letter > 'z') return 0;
  return kLetters[letter - 'a'];
}

namespace {

// Length of a control sequence: ESC [ (or ESC O), parameter and
// intermediate bytes, one final byte; 0 when it is not complete.
size_t sequenceLength(const uint8_t* b, size_t length) {
  // Needs at least two bytes, since b[1] is read unchecked. ESC O takes exactly one more byte.
  if (b[1] == 'O') return length >= 3 ? 3 : 0;
  size_t i = 2;
  // Without this case the second "[" would count as the final byte, and the letter after it would
  // be read as a typed character.
  if (i < length && b[i] == '[') {
    // The Linux console's function keys: ESC [ [ letter.
    return length >= 4 ? 4 : 0;
  }
  while (i < length && b[i] >= 0x20 && b[i] <= 0x3F) ++i;
  // For ESC [ 1 5 ~ the scan stops at index 4, the "~", giving length 5; with the "~" still to
  // come it gives 0.
  if (i >= length) return 0;
  return i + 1;
}

bool lookUp(const KeyTable& table, const uint8_t* b, size_t length, uint8_t* scanOut) {
  for (int i = 0; i < table.count; ++i) {
    const KeySequence& e = table.entry[i];
    if (e.length == length && std::memcmp(e.bytes, b, length) == 0) {
      *scanOut = e.scan;
      return true;
    }
  }
  return false;
}

// A key with modifiers, ESC [ 1 ; m X or ESC [ n ; m ~, is taken as the key
// without them.
bool lookUpWithoutModifier(const KeyTable& table, const uint8_t* b, size_t length, uint8_t* scanOut) {
  const uint8_t* semicolon = static_cast<const uint8_t*>(std::memchr(b, ';', length));
  if (!semicolon) return false;
  uint8_t plain[kMaxSequenceLength + 1];
  size_t head = static_cast<size_t>(semicolon - b);
  // Leaves room in plain for the final byte after the head.
  if (head + 1 > kMaxSequenceLength) return false;
  std::memcpy(plain, b, head);
  size_t n = head;
  // With "~" the number names the key and must stay: ESC [ 3 ; 5 ~ becomes ESC [ 3 ~, Delete.
  if (head == 3 && b[2] == '1' && b[length - 1] != '~') n = 2;  // ESC [ 1 ; 5 A is ESC [ A
  plain[n++] = b[length - 1];
  return lookUp(table, plain, n, scanOut);
}

Decoded utf8Character(const uint8_t* b, size_t length, bool final, KeyEvent* key, size_t* used) {
  uint32_t cp = 0;
  switch (decodeUtf8(b, length, &cp, used)) {
    case Utf8::kShort:
      if (!final) return Decoded::kNeedMore;
      return Decoded::kIgnored;
    case Utf8::kInvalid: return Decoded::kIgnored;
    case Utf8::kCharacter: break;
  }
  int code = unicodeToCp437(cp);
  // Code 0 is refused along with -1, because a 0 character marks a scan-code key.
  if (code <= 0) return Decoded::kIgnored;
  *key = KeyEvent{static_cast<uint8_t>(code), 0};
  return Decoded::kKey;
}

}  // namespace

Decoded decodeKey(const KeyTable& table, const uint8_t* b, size_t length, bool final, bool utf8, KeyEvent* key,
                  size_t* used) {
  uint8_t c = b[0];
  if (c == 0x1B) {
    if (length == 1) {
      if (!final) return Decoded::kNeedMore;
      *used = 1;
      *key = KeyEvent{27, 0};
      return Decoded::kKey;
    }
    if (b[1] == '[' || b[1] == 'O') {
      size_t n = sequenceLength(b, length);
      if (n == 0) {
        if (!final) return Decoded::kNeedMore;
        *used = length;  // an unfinished sequence at the end is dropped
        return Decoded::kIgnored;
      }
      *used = n;
      uint8_t sc;
      // The exact sequence is tried first, so a table entry that includes a modifier wins over the
      // plain key.
      if (lookUp(table, b, n, &sc) || lookUpWithoutModifier(table, b, n, &sc)) {
        *key = KeyEvent{0, sc};
        return Decoded::kKey;
      }
      // An unknown sequence is still used up whole, so its bytes are not typed as characters.
      return Decoded::kIgnored;
    }
    // ESC [ and ESC O were taken above, so Alt with a capital O never arrives here, while a small
    // o does.
    if (uint8_t sc = altScanCode(b[1])) {
      *used = 2;
      *key = KeyEvent{0, sc};
      return Decoded::kKey;
    }
    *used = 1;  // Esc, then the next byte on its own
    *key = KeyEvent{27, 0};
    return Decoded::kKey;
  }
  *used = 1;
  if (c == '\r' && length > 1 && b[1] == '\n') *used = 2;  // a script's CR LF is one Enter
  // Without utf8, a byte from 80h up falls through to the last branch and is its own code.
  if (c == '\r' || c == '\n') *key = KeyEvent{13, 0};
  else if (c == 0x7F || c == 0x08) *key = KeyEvent{8, 0};
  else if (c >= 0x80 && utf8) return utf8Character(b, length, final, key, used);
  else *key = KeyEvent{c, 0};
  return Decoded::kKey;
}

}  // namespace console
