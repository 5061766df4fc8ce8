/*
 * Loads a console font into a fixed table indexed by CP437 byte. Loading first gathers the whole
 * file in memory, unpacked if need be, then parsing picks PSF 1 or PSF 2 by the leading bytes,
 * checks the sizes against the data and copies glyphs out. Either the font's own table decides
 * which character gets which glyph, or their order does. Characters left without one stay marked
 * absent, and the report on them reads those marks, so it belongs after a successful load.
 */
#include "render/psf_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/diagnostic.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/input.h"
#include "console/cp437.h"

namespace render {

namespace {

// No console font comes near this; a larger file is not one.
constexpr size_t kFontRoom = 4 * 1024 * 1024;

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint32_t kPsf2HasTable = 0x01;

// Built from single bytes, so neither the host's byte order nor the alignment of p matters: 20 00
// 00 00 gives 32.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Hands back EINVAL so that a caller can note the reason and fail in one return statement.
int invalid(const char* name, const char* why) {
  diagnostic::note("read the font", name, 0, why);
  return EINVAL;
}

// Glyph g of the font stands for code point u: every CP437 character
// shown as u takes it, unless an earlier entry gave it one.
void assign(PsfFont& font, const uint8_t* glyphs, uint32_t g, uint32_t u) {
  // The loop runs on after a match, since the first match need not be the only one. The caller
  // must have checked that glyph g lies within the data.
  for (int c = 0; c < 256; ++c) {
    if (font.present[c] || console::kCp437ToUnicode[c] != u) continue;
    std::memcpy(font.glyph[c], glyphs + static_cast<size_t>(g) * kGlyphHeight, kGlyphHeight);
    font.present[c] = true;
  }
}

// Without a table the glyphs are in CP437 order.
void assignInOrder(PsfFont& font, const uint8_t* glyphs, uint32_t count) {
  // Of a 512-glyph font only the first 256 are used; with fewer than 256, the characters from
  // count on stay absent.
  for (uint32_t c = 0; c < 256 && c < count; ++c) {
    std::memcpy(font.glyph[c], glyphs + c * kGlyphHeight, kGlyphHeight);
    font.present[c] = true;
  }
}

// PSF 1: after each glyph's entries, 0xFFFF; 0xFFFE starts the
// sequences of combined characters, which no CP437 glyph is.
void readPsf1Table(PsfFont& font, const uint8_t* glyphs, uint32_t count, const uint8_t* table, const uint8_t* end) {
  for (uint32_t g = 0; g < count && table + 1 < end; ++g) {
    // Starts afresh for each glyph: a sequence mark holds only up to that glyph's terminator.
    bool inSequences = false;
    for (; table + 1 < end; table += 2) {
      uint32_t u = static_cast<uint32_t>(table[0]) | static_cast<uint32_t>(table[1]) << 8;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) inSequences = true;
      else if (!inSequences) assign(font, glyphs, g, u);
    }
    // The inner loop stops on the terminator without passing it; this steps over it to the next
    // glyph's entries.
    table += 2;
  }
}

// PSF 2: UTF-8 entries, 0xFF after each glyph's, 0xFE before sequences.
void readPsf2Table(PsfFont& font, const uint8_t* glyphs, uint32_t count, const uint8_t* table, const uint8_t* end) {
  for (uint32_t g = 0; g < count && table < end; ++g) {
    bool inSequences = false;
    // The bytes 0xFF and 0xFE never occur in UTF-8, so both can be tested before anything is
    // decoded.
    while (table < end && *table != 0xFF) {
      if (*table == 0xFE) {
        inSequences = true;
        ++table;
        continue;
      }
      uint32_t u = 0;
      size_t used = 0;
      if (console::decodeUtf8(table, static_cast<size_t>(end - table), &u, &used) != console::Utf8::kCharacter)
        return;  // the table is damaged: the glyphs found so far stand
      table += used;
      if (!inSequences) assign(font, glyphs, g, u);
    }
    ++table;
  }
}

// The file's bytes, inflated when they are gzip's.
int readFontFile(const char* path, std::vector<uint8_t>& bytes) {
  int fd = -1;
  bool regular = false;
  if (int err = platform::openInput(path, platform::Spelling::kExact, &fd, &regular)) return err;
  std::vector<uint8_t> raw;
  uint8_t block[65536];
  for (;;) {
    size_t got = 0;
    if (int err = platform::readOnce(fd, block, sizeof block, &got)) {
      platform::closeFile(fd);
      return err;
    }
    if (got == 0) break;
    raw.insert(raw.end(), block, block + got);
    // Checked after each block, so raw passes the limit by at most one block before the file is
    // refused.
    if (raw.size() > kFontRoom) {
      platform::closeFile(fd);
      return invalid(path, "too large for a console font");
    }
  }
  if (int err = platform::closeFile(fd)) return err;
  if (raw.size() < 2 || raw[0] != 0x1F || raw[1] != 0x8B) {
    bytes.swap(raw);
    return 0;
  }
  z_stream z{};
  // 15 is the largest window; the added 16 makes zlib expect a gzip header and check the trailer.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return invalid(path, "cannot start gzip");
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw.size());
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = block;
    z.avail_out = sizeof block;
    result = inflate(&z, Z_NO_FLUSH);
    // Only the filled part of block counts: with 65,000 bytes of room left over, 536 are appended.
    bytes.insert(bytes.end(), block, block + (sizeof block - z.avail_out));
    // Any error code would do here: it ends the loop, and the check below then refuses the file. A
    // cut-off file ends there too, as inflate stops returning Z_OK once it can make no progress.
    if (bytes.size() > kFontRoom) result = Z_MEM_ERROR;
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END) return invalid(path, "not a whole gzip file");
  return 0;
}

}  // namespace

int parsePsfFont(PsfFont& font, const uint8_t* bytes, size_t size, const char* name) {
  // Every refusal below comes before the first glyph is copied, so a refused font is left with no
  // glyphs at all.
  std::memset(&font, 0, sizeof font);
  const uint8_t* end = bytes + size;
  if (size >= 4 && std::memcmp(bytes, kPsf1Magic, 2) == 0) {
    uint8_t mode = bytes[2];
    if (bytes[3] != kGlyphHeight) return invalid(name, "not an 8x16 font");
    uint32_t count = (mode & kPsf1Has512) ? 512 : 256;
    // With 256 glyphs the file needs at least 4 + 256 * 16 = 4100 bytes, with 512 it needs 8196.
    if (size < 4 + count * kGlyphHeight) return invalid(name, "shorter than its glyphs");
    const uint8_t* glyphs = bytes + 4;
    if (mode & kPsf1HasTable) readPsf1Table(font, glyphs, count, glyphs + count * kGlyphHeight, end);
    else assignInOrder(font, glyphs, count);
    return 0;
  }
  if (size >= 32 && std::memcmp(bytes, kPsf2Magic, 4) == 0) {
    uint32_t headerSize = le32(bytes + 8), flags = le32(bytes + 12), count = le32(bytes + 16);
    uint32_t glyphSize = le32(bytes + 20), height = le32(bytes + 24), width = le32(bytes + 28);
    if (width != kGlyphWidth || height != kGlyphHeight || glyphSize != kGlyphHeight) return invalid(name, "not an 8x16 font");
    // The order matters: headerSize is known to be within size before it is subtracted, and
    // dividing the remainder keeps a huge count from overflowing a product. A 4128-byte file with
    // a 32-byte header has room for 256 glyphs, so a count of 257 is refused.
    if (headerSize < 32 || headerSize > size || count > (size - headerSize) / kGlyphHeight)
      return invalid(name, "shorter than its glyphs");
    const uint8_t* glyphs = bytes + headerSize;
    if (flags & kPsf2HasTable) readPsf2Table(font, glyphs, count, glyphs + static_cast<size_t>(count) * kGlyphHeight, end);
    else assignInOrder(font, glyphs, count);
    return 0;
  }
  return invalid(name, "not a PSF font");
}

// When the file cannot be read or unpacked, font is left as it was; parsing is what clears it.
int loadPsfFont(PsfFont& font, const char* path) {
  std::vector<uint8_t> bytes;
  if (int err = readFontFile(path, bytes)) return err;
  return parsePsfFont(font, bytes.data(), bytes.size(), path);
}

void reportMissingGlyphs(const PsfFont& font, const char* path) {
  std::string missing;
  int count = 0;
  for (int c = 1; c < 256; ++c) {  // 00h is drawn as a blank anyway
    if (font.present[c]) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%02Xh", count ? " " : "", c);
    missing += hex;
    ++count;
  }
  if (count == 0) return;
  char quoted[diagnostic::kReasonRoom];
  diagnostic::quote(path, quoted, sizeof quoted);
  platform::message::say(std::string(quoted) + " has no glyph for " + std::to_string(count) +
               (count == 1 ? " CP437 character" : " CP437 characters") + ", drawn blank: " + missing);
}

}  // namespace render
