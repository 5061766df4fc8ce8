// make_test_art DIR: writes the tests' art set into DIR, the same bytes on
// every machine. Each screen holds what callers' art holds and what the
// renderer tests draw: full, half and shade blocks, line art, blink with and
// without a SAUCE record's iCE flag, SAUCE records with and without the end
// of text (1Ah) and with a comment block, bytes after the end of text,
// cursor moves, saved and restored positions, clears, rows that wrap at
// column 80, music, control glyphs, and heights of 25 rows and far more.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A generator of our own, so that no library's choice of algorithm can
// change the set.
struct Rng {
  uint64_t state;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state >> 33) % bound);
  }
};

using Bytes = std::string;

const char kBlocks[] = "\xDB\xDC\xDD\xDE\xDF\xB0\xB1\xB2 ";
const char kLineArt[] = "\xC4\xCD\xB3\xBA\xC9\xBB\xC8\xBC\xDA\xBF\xC0\xD9\xC3\xB4\xC2\xC1\xC5\xCE";
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?";

Bytes sgr(Rng& rng, bool blink) {
  Bytes s = "\x1b[0";
  if (rng.next(2)) s += ";1";
  if (blink && rng.next(3) == 0) s += ";5";
  s += ";3" + std::to_string(rng.next(8)) + ";4" + std::to_string(rng.next(8)) + "m";
  return s;
}

Bytes pick(Rng& rng, const char* set, size_t n) {
  Bytes out;
  size_t size = std::strlen(set);
  for (size_t i = 0; i < n; ++i) out += set[rng.next(static_cast<unsigned>(size))];
  return out;
}

// Rows of 80 cells in colour runs of a few cells; with wrap, a full row
// runs on to the next by itself, as art made for 80 columns does.
Bytes denseRows(Rng& rng, int rows, const char* glyphs, bool wrap, bool blink) {
  Bytes out;
  for (int r = 0; r < rows; ++r) {
    int x = 0;
    while (x < 80) {
      int run = 1 + static_cast<int>(rng.next(7));
      if (run > 80 - x) run = 80 - x;
      out += sgr(rng, blink) + pick(rng, glyphs, static_cast<size_t>(run));
      x += run;
    }
    if (!wrap) out += "\r\n";
  }
  return out + "\x1b[0m";
}

// Boxes of line art on rows ended by CR LF.
Bytes boxes(Rng& rng, int rows) {
  Bytes out;
  for (int r = 0; r < rows; ++r) {
    out += "\x1b[" + std::to_string(30 + rng.next(8)) + "m";
    int width = 10 + static_cast<int>(rng.next(60));
    if (r % 6 == 0)
      out += "\xC9" + Bytes(static_cast<size_t>(width), '\xCD') + "\xBB";
    else if (r % 6 == 5)
      out += "\xC8" + Bytes(static_cast<size_t>(width), '\xCD') + "\xBC";
    else
      out += "\xBA" + pick(rng, kLetters, static_cast<size_t>(width / 2)) +
             pick(rng, kLineArt, static_cast<size_t>(width - width / 2)) + "\xBA";
    out += "\r\n";
  }
  return out + "\x1b[0m";
}

// The cursor moved about: absolute and relative moves, saved and restored
// positions, and the clears of a line and of the screen.
Bytes moves(Rng& rng, int steps, bool clears) {
  Bytes out = "\x1b[2J";
  for (int i = 0; i < steps; ++i) {
    switch (rng.next(clears ? 12 : 9)) {
      case 0: out += "\x1b[" + std::to_string(1 + rng.next(25)) + ";" + std::to_string(1 + rng.next(80)) + "H"; break;
      case 1: out += "\x1b[" + std::to_string(1 + rng.next(5)) + "A"; break;
      case 2: out += "\x1b[" + std::to_string(1 + rng.next(5)) + "B"; break;
      case 3: out += "\x1b[" + std::to_string(1 + rng.next(20)) + "C"; break;
      case 4: out += "\x1b[" + std::to_string(1 + rng.next(20)) + "D"; break;
      case 5: out += "\x1b[s" + sgr(rng, false) + pick(rng, kLetters, 5) + "\x1b[u"; break;
      case 6: out += "\x1b[" + std::to_string(1 + rng.next(25)) + "f"; break;
      case 9: out += "\x1b[K"; break;
      case 10: out += "\x1b[" + std::to_string(rng.next(3)) + "K"; break;
      case 11: out += "\x1b[" + std::to_string(rng.next(2)) + "J"; break;
      default: out += sgr(rng, false) + pick(rng, rng.next(2) ? kBlocks : kLetters, 1 + rng.next(12)); break;
    }
  }
  return out + "\x1b[0m\x1b[25;1H";
}

// Rows of exactly 80 cells each ended by CR LF (the line end after a full
// row), and rows of 79 and 81.
Bytes edgeRows(Rng& rng) {
  Bytes out;
  for (int r = 0; r < 24; ++r) {
    size_t width = r % 3 == 0 ? 80 : r % 3 == 1 ? 79 : 81;
    out += sgr(rng, false) + pick(rng, r % 2 ? kBlocks : kLetters, width) + "\r\n";
  }
  return out + "\x1b[0m";
}

// Music between the art: ESC[M and ESC[N strings up to 0Eh, which a
// caller's terminal plays and does not draw.
Bytes music(Rng& rng) {
  Bytes out;
  for (int r = 0; r < 12; ++r) {
    out += sgr(rng, false) + pick(rng, kLetters, 20) + "\r\n";
    out += r % 2 ? "\x1b[MFT120O3L8CDEFGAB\x0E" : "\x1b[NMBL16O4EDC\x0E";
    out += pick(rng, kBlocks, 30) + "\r\n";
  }
  return out + "\x1b[0m";
}

// Every control byte that a caller's terminal draws as a glyph, between
// letters, with the tab, the backspace and the bell that it acts on.
Bytes controls() {
  Bytes out = "\x1b[0;37mcontrols:\r\n";
  for (int c = 1; c < 32; ++c) {
    if (c == '\r' || c == '\n' || c == 0x1A || c == 0x1B) continue;
    out += "[";
    out += static_cast<char>(c);
    out += "]";
    if (c % 8 == 7) out += "\r\n";
  }
  out += "\r\nnul:";
  out += Bytes(2, '\0');
  out += "tab\tend\r\nback\b\bXX\r\n";
  return out + "\x1b[0m";
}

// A SAUCE record (128 bytes) of ANSI text of 80 columns and the rows
// given; flags: bit 0 iCE, bits 1-2 letter spacing.
Bytes sauce(size_t fileSize, int rows, uint8_t flags, uint8_t comments) {
  Bytes s = "SAUCE00";
  auto field = [&](const char* text, size_t room) {
    Bytes f(text);
    f.resize(room, ' ');
    s += f;
  };
  field("Generated test screen", 35);
  field("make_test_art", 20);
  field("bulletin-screens", 20);
  s += "20270104";
  for (int i = 0; i < 4; ++i) s += static_cast<char>((fileSize >> (8 * i)) & 0xFF);
  s += '\x01';  // character data
  s += '\x01';  // ANSI
  s += static_cast<char>(80);
  s += '\0';
  s += static_cast<char>(rows & 0xFF);
  s += static_cast<char>((rows >> 8) & 0xFF);
  s += Bytes(4, '\0');
  s += static_cast<char>(comments);
  s += static_cast<char>(flags);
  field("IBM VGA", 22);
  for (size_t i = s.size() - 22 + 7; i < s.size(); ++i) s[i] = '\0';
  return s;
}

enum class Ending { kNone, kEof, kSauce, kSauceNoEof, kSauceComment, kAfterEof };

Bytes finish(Rng& rng, Bytes art, Ending ending, int rows, uint8_t flags) {
  size_t size = art.size();
  switch (ending) {
    case Ending::kNone: return art;
    case Ending::kEof: return art + "\x1A";
    case Ending::kSauce: return art + "\x1A" + sauce(size, rows, flags, 0);
    case Ending::kSauceNoEof: return art + sauce(size, rows, flags, 0);
    case Ending::kSauceComment: {
      Bytes comment = "COMNT";
      Bytes line1 = "A comment block of two lines.";
      Bytes line2 = "Its second line.";
      line1.resize(64, ' ');
      line2.resize(64, ' ');
      return art + "\x1A" + comment + line1 + line2 + sauce(size, rows, flags, 2);
    }
    case Ending::kAfterEof: return art + "\x1A" + denseRows(rng, 3, kBlocks, false, false);
  }
  return art;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "make_test_art: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "make_test_art: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_art DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  Rng rng{2027};
  struct Screen {
    std::string name;
    Bytes bytes;
  };
  Screen set[64];
  int n = 0;
  auto add = [&](const std::string& name, const Bytes& bytes) { set[n++] = {name, bytes}; };
  const Ending endings[] = {Ending::kNone, Ending::kEof, Ending::kSauce, Ending::kSauceNoEof, Ending::kSauceComment,
                            Ending::kAfterEof};
  for (int i = 0; i < 6; ++i)
    add("blocks-wrap-" + std::to_string(i + 1) + ".ans",
        finish(rng, denseRows(rng, 25, kBlocks, true, false), endings[i], 25, static_cast<uint8_t>(i % 2 ? 2 : 4)));
  for (int i = 0; i < 4; ++i)
    add("blocks-lines-" + std::to_string(i + 1) + ".ans",
        finish(rng, denseRows(rng, 24, kBlocks, false, false), endings[(i + 2) % 6], 24, 0));
  for (int i = 0; i < 4; ++i)
    add("lineart-" + std::to_string(i + 1) + ".ans", finish(rng, boxes(rng, 24), endings[i % 3], 24, 0));
  // Blink: as blinking text without the flag, as bright backgrounds with it.
  for (int i = 0; i < 3; ++i)
    add("blink-" + std::to_string(i + 1) + ".ans", finish(rng, denseRows(rng, 25, kBlocks, true, true), Ending::kEof, 25, 0));
  for (int i = 0; i < 3; ++i)
    add("ice-" + std::to_string(i + 1) + ".ans",
        finish(rng, denseRows(rng, 25, kBlocks, true, true), i == 1 ? Ending::kSauceComment : Ending::kSauce, 25, 1));
  for (int i = 0; i < 4; ++i)
    add("moves-" + std::to_string(i + 1) + ".ans", finish(rng, moves(rng, 200, false), endings[i], 25, 0));
  for (int i = 0; i < 3; ++i)
    add("clears-" + std::to_string(i + 1) + ".ans", finish(rng, moves(rng, 300, true), Ending::kEof, 25, 0));
  add("edge-rows.ans", finish(rng, edgeRows(rng), Ending::kSauce, 24, 0));
  add("music.ans", finish(rng, music(rng), Ending::kEof, 36, 0));
  add("controls.ans", finish(rng, controls(), Ending::kNone, 8, 0));
  add("after-eof.ans", finish(rng, boxes(rng, 10), Ending::kAfterEof, 10, 0));
  const int tall[] = {60, 250, 1200};
  for (int i = 0; i < 3; ++i)
    add("tall-" + std::to_string(tall[i]) + ".ans",
        finish(rng, denseRows(rng, tall[i], i == 1 ? kLineArt : kBlocks, i != 2, false), endings[i * 2], tall[i], 0));
  add("tall-lineart.ans", finish(rng, boxes(rng, 400), Ending::kSauceComment, 400, 0));
  for (int i = 0; i < n; ++i)
    if (!writeFile(dir + "/" + set[i].name, set[i].bytes)) return 1;
  return 0;
}
