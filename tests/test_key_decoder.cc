/*
 * Checks how raw terminal bytes become keys with a character code or, lacking one, a scan code.
 * decodeAll feeds a byte string to decodeKey piece by piece, moving on by the number of bytes
 * used, and writes the keys as text to compare. The other tests cover input that stops in the
 * middle of a sequence and the scan codes of Alt with a letter.
 */
#include <gtest/gtest.h>

#include "console/key_decoder.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {

// Keys as text: a character as itself, a key without a code as "<scan>".
std::string decodeAll(const std::string& bytes, bool utf8 = true) {
  // The table is shared by the calls and filled on the first one, while its count is still 0.
  static KeyTable table;
  if (table.count == 0) {
    addKeySequence(table, "\x1bOA", scan::kUp);  // as terminfo gives it
    addFallbackSequences(table);
  }
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    KeyEvent key{};
    size_t used = 0;
    // The true after the length says that no more bytes will come, so an unfinished sequence has
    // to be settled now: a lone ESC is the Escape key.
    Decoded d = decodeKey(table, reinterpret_cast<const uint8_t*>(bytes.data()) + pos, bytes.size() - pos, true, utf8,
                          &key, &used);
    EXPECT_NE(d, Decoded::kNeedMore);
    // The position moves only by used, so a zero here would keep the loop from ending.
    EXPECT_GT(used, 0u);
    pos += used;
    // Bytes can be used up without giving a key: "\x1b[99~z" yields only the z.
    if (d != Decoded::kKey) continue;
    if (key.code == 0) {
      out += '<';
      out += std::to_string(key.scan);
      out += '>';
    }
    else out += static_cast<char>(key.code);
  }
  return out;
}

TEST(KeyDecoder, FromStrings) {
  struct Case {
    std::string bytes;
    bool utf8;
    std::string keys;
  } cases[] = {
      {"abc 1", true, "abc 1"},
      {"\r", true, "\r"},
      {"\n", true, "\r"},
      {"\r\n", true, "\r"},
      {"\x7f\x08\t", true, "\b\b\t"},
      {"\x1b", true, "\x1b"},
      {"\x1b[A\x1bOA\x1b[B\x1b[C\x1b[D", true, "<72><72><80><77><75>"},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~", true, "<71><79><71><79><73><81><82><83>"},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", true,
       "<59><60><61><62><63><64><65><66><67><68>"},
      {"\x1b[23~\x1b[24~", true, "<133><134>"},
      {"\x1b[[A\x1b[[E", true, "<59><63>"},
      {"\x1b[1;5A\x1b[3;2~", true, "<72><83>"},
      {"\x1bx\x1bQ", true, "<45><16>"},
      {"\x1b\x1b", true, "\x1b\x1b"},
      {"\x1b" "1", true, "\x1b" "1"},
      {"\x1b[99~z", true, "z"},
      {"\x1b[200~", true, ""},
      {"\xc3\xa9\xe2\x96\x91", true, "\x82\xb0"},
      {"\xe2\x82\xac!", true, "!"},
      {"\xc3", true, ""},
      {"\x80" "a", true, "a"},
      {"\x82\xb0", false, "\x82\xb0"},
      {"\x03", true, "\x03"},
      {"\x1b[", true, ""},
  };
  // The bytes hold control characters, so PrintToString makes them readable in a failure.
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes, c.utf8), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyTable table{};
  addFallbackSequences(table);
  KeyEvent key{};
  size_t used = 0;
  // With the flag false, the same ESC that decodeAll settles at once has to wait, since it may
  // open a longer sequence.
  const uint8_t partial[] = {0x1b, '['};
  EXPECT_EQ(decodeKey(table, partial, 1, false, true, &key, &used), Decoded::kNeedMore);
  EXPECT_EQ(decodeKey(table, partial, 2, false, true, &key, &used), Decoded::kNeedMore);
  // E2 opens a three-byte UTF-8 character, so two bytes are one short.
  const uint8_t utf8[] = {0xe2, 0x96};
  EXPECT_EQ(decodeKey(table, utf8, 2, false, true, &key, &used), Decoded::kNeedMore);
}

// Both letter cases share a key. The 0 for '1' means no Alt code, which is why ESC and 1 stay two
// keys above.
TEST(KeyDecoder, AltScanCodes) {
  EXPECT_EQ(altScanCode('a'), 30);
  EXPECT_EQ(altScanCode('N'), 49);
  EXPECT_EQ(altScanCode('z'), 44);
  EXPECT_EQ(altScanCode('1'), 0);
}

}  // namespace
