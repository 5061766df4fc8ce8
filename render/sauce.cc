#include "render/sauce.h"

#include <cstring>

#include "console/cp437.h"

namespace render {

namespace {

constexpr size_t kRecord = 128;
constexpr size_t kRing = sizeof(SauceSource::ring);

// A SAUCE text field: CP437 bytes, blank- or NUL-padded, as UTF-8.
std::string sauceText(const uint8_t* bytes, size_t length) {
  while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == 0)) --length;
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    uint8_t glyph[4];
    out.append(reinterpret_cast<const char*>(glyph), console::encodeGlyph(bytes[i], glyph));
  }
  return out;
}

// Where the record (and its comment block) starts in bytes[0, length), or
// length when the bytes end in no record.
size_t blockStart(const uint8_t* bytes, size_t length) {
  if (length < kRecord || std::memcmp(bytes + length - kRecord, "SAUCE00", 7) != 0) return length;
  size_t start = length - kRecord;
  size_t comments = bytes[start + 104];
  size_t block = 5 + 64 * comments;
  if (comments > 0 && start >= block && std::memcmp(bytes + start - block, "COMNT", 5) == 0) start -= block;
  return start;
}

// Fills the ring from the inner source until it holds more than
// kSauceMost bytes or the input ends.
int fill(SauceSource& s) {
  while (!s.ended && s.count <= kSauceMost) {
    size_t tail = (s.head + s.count) % kRing;
    size_t room = tail >= s.head ? kRing - tail : s.head - tail;
    if (room > kRing - s.count) room = kRing - s.count;
    size_t got = 0;
    if (int err = s.inner.read(s.inner.user, s.ring + tail, room, &got)) return err;
    if (got == 0) {
      s.ended = true;
      // The held bytes in a row, to look for the record at their end.
      size_t n = s.count;
      for (size_t i = 0; i < n; ++i) s.last[i] = s.ring[(s.head + i) % kRing];
      s.sauce = parseSauce(s.last, n);
      s.deliverable = s.keepRecord ? n : blockStart(s.last, n);
      return 0;
    }
    s.count += got;
  }
  return 0;
}

}  // namespace

Sauce parseSauce(const uint8_t* bytes, size_t length) {
  Sauce s{false, "", "", false, false};
  if (length < kRecord) return s;
  const uint8_t* record = bytes + length - kRecord;
  if (std::memcmp(record, "SAUCE00", 7) != 0) return s;
  s.found = true;
  s.title = sauceText(record + 7, 35);
  s.author = sauceText(record + 42, 20);
  uint8_t flags = record[105];
  s.ice = (flags & 1) != 0;
  s.letterSpacing9 = ((flags >> 1) & 3) == 2;
  return s;
}

void startSauceSource(SauceSource& s, console::ByteSource inner, bool keepRecord) {
  s.inner = inner;
  s.keepRecord = keepRecord;
  s.head = s.count = 0;
  s.ended = false;
  s.deliverable = 0;
  s.sauce = Sauce{false, "", "", false, false};
}

int readThroughSauce(void* user, uint8_t* to, size_t room, size_t* got) {
  SauceSource& s = *static_cast<SauceSource*>(user);
  *got = 0;
  if (int err = fill(s)) return err;
  size_t ready = s.ended ? s.deliverable : s.count - kSauceMost;
  if (ready > room) ready = room;
  for (size_t i = 0; i < ready; ++i) to[i] = s.ring[(s.head + i) % kRing];
  s.head = (s.head + ready) % kRing;
  s.count -= ready;
  if (s.ended) s.deliverable -= ready;
  *got = ready;
  return 0;
}

int finishSauceSource(SauceSource& s) {
  while (!s.ended) {
    // What is held is no longer wanted: only the record at the end is.
    size_t drop = s.count > kSauceMost ? s.count - kSauceMost : 0;
    s.head = (s.head + drop) % kRing;
    s.count -= drop;
    if (int err = fill(s)) return err;
  }
  return 0;
}

}  // namespace render
