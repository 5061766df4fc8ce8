// bulletin-render --png: the picture's size, the colours of chosen pixels
// of chosen cells, and the fonts it takes.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <algorithm>
#include <vector>

#include "tests/support/support.h"

namespace {

struct Picture {
  bool read;
  unsigned width, height;
  std::vector<uint8_t> rgb;
  uint32_t at(unsigned x, unsigned y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

Picture decode(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p{false, 0, 0, {}};
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = image.width;
  p.height = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  p.read = png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
  return p;
}

RunResult renderPng(const TempDir& dir, const std::string& bytes, std::vector<std::string> options = {}) {
  writeFileBytes(dir / "f.ans", bytes);
  std::vector<std::string> args{"--png"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("f.ans");
  return runProgram(renderProgram(), args, dir.path);
}

bool consoleFontThere(std::string* why) {
  *why = "no console font at /usr/share/consolefonts/default8x16.psf.gz (Debian's console-data)";
  return fileExists("/usr/share/consolefonts/default8x16.psf.gz");
}

TEST(RenderPng, IsSixteenPixelsARowAnd640Wide) {
  std::string why;
  if (!consoleFontThere(&why)) SKIP_OR_FAIL(why);
  TempDir dir;
  std::string tall;
  for (int i = 0; i < 400; ++i) tall += "x\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    unsigned height;
  } cases[] = {
      {"three rows", "a\r\nb\r\nc", {}, 48},
      {"400 rows, whole", tall, {}, 6400},
      {"a terminal's history and screen", tall, {"--rows", "25"}, 6400},
      {"the final screen only, every row of it", tall, {"--rows", "25", "--screen"}, 25 * 16},
      {"one row drawn on a caller's 80 x 25 screen", "x", {"--rows", "25", "--screen"}, 400},
      {"nothing drawn is still one blank row", "", {}, 16},
  };
  for (const Case& c : cases) {
    RunResult r = renderPng(dir, c.bytes, c.options);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(r.err, "") << c.what << ": the console font has every CP437 glyph";
    Picture p = decode(r.out);
    ASSERT_TRUE(p.read) << c.what;
    EXPECT_EQ(p.width, 640u) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
  }
}

TEST(RenderPng, CellsInTheirPcColours) {
  std::string why;
  if (!consoleFontThere(&why)) SKIP_OR_FAIL(why);
  TempDir dir;
  // Row 1: a full block bright red on blue, a blank on blue, a lower half
  // block yellow on cyan, a blinking blank on green. Row 3, column 80:
  // a full block in pipe colour 14 (yellow) after a move.
  std::string art = "\x1b[1;31;44m\xDB \x1b[0;1;33;46m\xDC\x1b[0;5;42m \x1b[0m\x1b[3;80H|14\xDB";
  RunResult r = renderPng(dir, art);
  ASSERT_EQ(r.status, 0) << r.err;
  Picture p = decode(r.out);
  ASSERT_TRUE(p.read);
  ASSERT_EQ(p.height, 48u);
  struct Pixel {
    const char* what;
    unsigned x, y;
    uint32_t rgb;
  } pixels[] = {
      {"full block: the foreground", 0, 0, 0xFF5555},
      {"full block, its last pixel", 7, 15, 0xFF5555},
      {"a blank: the background", 8 + 3, 7, 0x0000AA},
      {"lower half block, its top half: the background", 16 + 4, 2, 0x00AAAA},
      {"lower half block, its bottom half: the foreground", 16 + 4, 13, 0xFFFF55},
      {"blink without iCE: the plain background", 24 + 4, 8, 0x00AA00},
      {"a cell never written: black", 40 * 8, 8, 0x000000},
      {"the last cell of row 3 in a pipe colour", 79 * 8 + 7, 2 * 16 + 15, 0xFFFF55},
  };
  for (const Pixel& px : pixels) EXPECT_EQ(p.at(px.x, px.y), px.rgb) << px.what;
  Picture ice = decode(renderPng(dir, art, {"--ice"}).out);
  ASSERT_TRUE(ice.read);
  EXPECT_EQ(ice.at(24 + 4, 8), 0x55FF55u) << "iCE: blink is the bright background";
  Picture raw = decode(renderPng(dir, art, {"--raw"}).out);
  ASSERT_TRUE(raw.read);
  EXPECT_NE(raw.at(79 * 8 + 3, 2 * 16 + 8), 0xFFFF55u) << "--raw: the pipe code is text, in the last colour set";
}

// A caller's ESC[?33h shows blink as a bright background for the whole
// screen, and ESC[?33l as blinking again: the last one seen decides, over
// --ice too.
TEST(RenderPng, BlinkAsABrightBackgroundByTheScreensOwnSequence) {
  std::string why;
  if (!consoleFontThere(&why)) SKIP_OR_FAIL(why);
  TempDir dir;
  const std::string blinkOnBlue = "\x1b[0;5;44m \x1b[0m";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    uint32_t background;
  } cases[] = {
      {"blink on blue, plain", blinkOnBlue, {}, 0x0000AA},
      {"?33h before it", "\x1b[?33h" + blinkOnBlue, {}, 0x5555FF},
      {"?33h after it: the whole screen", blinkOnBlue + "\x1b[?33h", {}, 0x5555FF},
      {"?33l last", "\x1b[?33h" + blinkOnBlue + "\x1b[?33l", {}, 0x0000AA},
      {"?33l over --ice", blinkOnBlue + "\x1b[?33l", {"--ice"}, 0x0000AA},
      {"--ice alone", blinkOnBlue, {"--ice"}, 0x5555FF},
  };
  for (const Case& c : cases) {
    RunResult r = renderPng(dir, c.bytes, c.options);
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    Picture p = decode(r.out);
    ASSERT_TRUE(p.read) << c.what;
    EXPECT_EQ(p.at(4, 8), c.background) << c.what;
  }
}

// A PSF 2 font of 8x16 glyphs with a Unicode table: glyph 0 is "A" (rows
// of four lit pixels then four dark), glyph 1 the space.
std::string psf2Font() {
  auto le32 = [](uint32_t v) {
    std::string s(4, '\0');
    for (size_t i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  std::string f = "\x72\xB5\x4A\x86";
  f += le32(0) + le32(32) + le32(1) + le32(2) + le32(16) + le32(16) + le32(8);
  f += std::string(16, '\xF0') + std::string(16, '\0');
  f += "A\xFF \xFF";
  return f;
}

TEST(RenderPng, AnyPsfFontAndWhatItLacks) {
  TempDir dir;
  writeFileBytes(dir / "font.psf", psf2Font());
  RunResult r = renderPng(dir, "\x1b[1;37mAB", {"--font", "font.psf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("render: font.psf has no glyph for 253 CP437 characters, drawn blank: 01h 02h", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" 40h 42h "), std::string::npos) << "A (41h) and the space are there";
  Picture p = decode(r.out);
  ASSERT_TRUE(p.read);
  EXPECT_EQ(p.at(0, 5), 0xFFFFFFu) << "A's lit pixel";
  EXPECT_EQ(p.at(4, 5), 0x000000u) << "A's dark pixel";
  EXPECT_EQ(p.at(8, 5), 0x000000u) << "B is not in the font: blank";

  // A PSF 2 header and no glyphs at all: every character blank.
  std::string header = psf2Font().substr(0, 32);
  header.replace(16, 4, std::string(4, '\0'));  // a count of 0
  writeFileBytes(dir / "empty.psf", header);
  RunResult empty = renderPng(dir, "x", {"--font", "empty.psf"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.err.rfind("render: empty.psf has no glyph for 255 CP437 characters", 0), 0u) << empty.err;
  // A PSF 1 font of 512 glyphs and no table: the first 256 are the CP437
  // characters, every one of them there; the rest stay unused.
  std::string psf1 = std::string("\x36\x04\x01\x10") + std::string(256 * 16, '\xFF') + std::string(256 * 16, '\0');
  writeFileBytes(dir / "psf1.psf", psf1);
  RunResult full = renderPng(dir, "\x1b[1;37m\x01", {"--font", "psf1.psf"});
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.err, "");
  Picture lit = decode(full.out);
  ASSERT_TRUE(lit.read);
  EXPECT_EQ(lit.at(4, 5), 0xFFFFFFu) << "01h is glyph 1, every pixel lit";
  writeFileBytes(dir / "bad.psf", "not a font at all");
  RunResult bad = renderPng(dir, "x", {"--font", "bad.psf"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "render: cannot read the font bad.psf (" + dir.path + "/bad.psf): not a PSF font\n");
  EXPECT_EQ(bad.out, "");
  RunResult missing = renderPng(dir, "x", {"--font", "none.psf", "-o", "x.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(fileExists(dir / "x.png")) << "no picture without its font";
}

TEST(RenderPng, IsNotWrittenToATerminal) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "x");
  if (std::system("command -v script >/dev/null 2>&1") != 0) SKIP_OR_FAIL("no script(1) for a terminal (bsdutils)");
  // script(1) gives the program a terminal for its standard output.
  RunResult r = runProgram("/bin/sh", {"-c", "script -qec '" + renderProgram() + " --png f.ans' /dev/null"}, dir.path);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("--png writes a picture"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\x89PNG"), std::string::npos) << "no picture on the terminal";
}

// The pictures of the README and of the templates guide, made again as
// scripts/run-example makes them, show the same pixels as the committed ones.
TEST(RenderPng, TheDocumentsPicturesAreWhatTheProgramsMake) {
  std::string why;
  if (!consoleFontThere(&why)) SKIP_OR_FAIL(why);
  std::string source = SOURCE_DIR;
  std::string programs = renderProgram().substr(0, renderProgram().rfind('/'));
  TempDir made;
  RunResult r = runProgram(source + "/scripts/make-pictures", {programs, made.path}, source, "",
                           {"PICTURES_WITHOUT_BROWSER=1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int compared = 0;
  for (const std::string& dir : {std::string(""), std::string("templates/")}) {
    for (const std::string& name : listDirectory(made / dir)) {
      if (name.size() < 4 || name.substr(name.size() - 4) != ".png") continue;
      std::string committed = "docs/" + dir + name;
      struct ::stat st;
      ASSERT_EQ(stat((source + "/" + committed).c_str(), &st), 0) << committed << " is not in the repository";
      auto now = decode(readFileBytes(made / (dir + name))), then = decode(readFileBytes(source + "/" + committed));
      ASSERT_TRUE(now.read && then.read) << committed;
      EXPECT_EQ(now.width, then.width) << committed;
      EXPECT_EQ(now.height, then.height) << committed;
      EXPECT_TRUE(now.rgb == then.rgb) << committed << ": make it again with scripts/make-pictures";
      ++compared;
    }
  }
  EXPECT_GE(compared, 19) << "make-pictures made too few pictures";
}

}  // namespace

namespace {

// --scale N makes each pixel an N x N block; --letter-spacing 9 (or a SAUCE
// record's flag) draws 9-pixel columns, the ninth blank but for C0h to DFh,
// which continue their eighth.
TEST(RenderPng, ScaleAndNinePixelColumns) {
  std::string why;
  if (!consoleFontThere(&why)) SKIP_OR_FAIL(why);
  TempDir dir;
  // A full block (DBh, which the font fills) in white, then a light shade
  // (B0h, outside C0h-DFh) in white, on black.
  std::string art = "\x1b[1;37m\xDB\xB0";
  Picture eight = decode(renderPng(dir, art).out);
  Picture twice = decode(renderPng(dir, art, {"--scale", "2"}).out);
  ASSERT_TRUE(eight.read && twice.read);
  EXPECT_EQ(twice.width, 1280u);
  EXPECT_EQ(twice.height, 32u);
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x)
      EXPECT_EQ(twice.at(2 * x + 1, 2 * y + 1), eight.at(x, y)) << x << "," << y;
  Picture nine = decode(renderPng(dir, art, {"--letter-spacing", "9"}).out);
  ASSERT_TRUE(nine.read);
  EXPECT_EQ(nine.width, 720u);
  EXPECT_EQ(nine.at(8, 8), 0xFFFFFFu) << "the full block goes on into its ninth column";
  EXPECT_EQ(nine.at(17, 8), 0x000000u) << "the shade's ninth column is blank";
  EXPECT_EQ(nine.at(9, 8), eight.at(8, 8)) << "the next cell starts after the ninth column";
  // The SAUCE record's letter-spacing flag (10b in bits 1-2) chooses 9 columns.
  std::string record = "SAUCE00" + std::string(35 + 20 + 20, ' ') + "20261224" + std::string(4, '\0') + "\x01\x01" +
                       std::string(8, '\0') + '\0' + '\x04' + std::string(22, '\0');
  EXPECT_EQ(decode(renderPng(dir, art + "\x1A" + record).out).width, 720u);
  EXPECT_EQ(decode(renderPng(dir, art + "\x1A" + record, {"--letter-spacing", "8"}).out).width, 640u);
  // The flag's other values: 00 (no preference) and 01 (8 pixels) both draw
  // 8-pixel columns, and 11 (not defined) too; the iCE bit beside it changes
  // nothing of the width.
  for (char flags : {'\x00', '\x02', '\x06', '\x01', '\x05'}) {
    std::string other = record;
    other[105] = flags;
    unsigned width = flags == '\x05' ? 720u : 640u;
    EXPECT_EQ(decode(renderPng(dir, art + "\x1A" + other).out).width, width) << "flags " << static_cast<int>(flags);
  }
  // At both ends of C0h-DFh and just outside them, at scale 1 and 2, the
  // ninth column is the eighth once more inside the range and blank outside.
  for (int scale : {1, 2}) {
    for (int ch : {0xBF, 0xC0, 0xDB, 0xDF, 0xE0, 0xB2}) {
      std::string one = "\x1b[1;37m" + std::string(1, static_cast<char>(ch));
      Picture p = decode(renderPng(dir, one, {"--letter-spacing", "9", "--scale", std::to_string(scale)}).out);
      ASSERT_TRUE(p.read);
      bool continues = ch >= 0xC0 && ch <= 0xDF;
      unsigned s = static_cast<unsigned>(scale);
      for (unsigned y = 0; y < 16 * s; ++y)
        for (unsigned x = 0; x < s; ++x)
          EXPECT_EQ(p.at(8 * s + x, y), continues ? p.at(7 * s + x, y) : 0x000000u)
              << std::hex << ch << std::dec << " at scale " << scale << ", " << x << "," << y;
    }
  }
  EXPECT_EQ(renderPng(dir, art, {"--scale", "5"}).status, 2);
  EXPECT_EQ(renderPng(dir, art, {"--letter-spacing", "10"}).status, 2);
}

// Full and half blocks in the page join their neighbours without a seam in
// Chromium at 100%: inside a run of 40 red full blocks every pixel is red,
// and inside a run of 40 red upper-half blocks on blue the upper half is red
// and the lower half blue (the pixel rows where they meet may blend).
TEST(RenderPage, BlocksJoinWithoutSeams) {
  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  const uint32_t red = 0xAA0000, blue = 0x0000AA;
  struct Case {
    const char* what;
    std::string bytes;
    bool halves;  // red above blue; else red all through
  } cases[] = {
      {"40 red full blocks", "\x1b[31m" + std::string(40, '\xDB'), false},
      {"40 red upper-half blocks on blue", "\x1b[31;44m" + std::string(40, '\xDF'), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFileBytes(dir / "f.ans", c.bytes);
    RunResult page = runProgram(renderProgram(), {"--html", "-o", "page.html", "f.ans"}, dir.path);
    ASSERT_EQ(page.status, 0) << page.err;
    std::string command = chromiumCommand(chromium, dir.path) + " --window-size=800,300 --hide-scrollbars " +
                          "--screenshot='" + dir.path + "/shot.png' 'file://" + dir.path + "/page.html' >/dev/null 2>&1";
    ASSERT_EQ(std::system(("timeout 120 " + command).c_str()), 0) << c.what;
    Picture shot = decode(readFileBytes(dir / "shot.png"));
    ASSERT_TRUE(shot.read) << c.what;
    // The run's box: where its colours stand.
    unsigned x0 = shot.width, x1 = 0, y0 = shot.height, y1 = 0;
    for (unsigned y = 0; y < shot.height; ++y)
      for (unsigned x = 0; x < shot.width; ++x)
        if (shot.at(x, y) == red || shot.at(x, y) == blue) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_GT(x1, x0 + 300) << c.what << ": 40 cells";
    ASSERT_GT(y1, y0 + 8) << c.what;
    // Inside the box (its edge pixels may blend) each pixel row is one
    // colour from end to end: red, then (for the halves) blue, and where
    // the two meet one row may blend.
    bool blueSeen = false;
    int blended = 0;
    for (unsigned y = y0 + 1; y < y1; ++y) {
      uint32_t first = shot.at(x0 + 2, y);
      if (first != red && first != blue) {
        ++blended;
        continue;
      }
      if (first == blue) blueSeen = true;
      EXPECT_FALSE(first == red && blueSeen) << c.what << ": red below blue at row " << y;
      for (unsigned x = x0 + 2; x + 2 <= x1; ++x) ASSERT_EQ(shot.at(x, y), first) << c.what << ": a seam at " << x << "," << y;
    }
    EXPECT_EQ(blueSeen, c.halves) << c.what;
    EXPECT_LE(blended, c.halves ? 1 : 0) << c.what;
  }
}

// A page in headless Chromium at a window width, as a picture.
Picture screenshot(const std::string& chromium, const TempDir& dir, const std::string& bytes, int width) {
  writeFileBytes(dir / "f.ans", bytes);
  RunResult page = runProgram(renderProgram(), {"--html", "-o", "page.html", "f.ans"}, dir.path);
  EXPECT_EQ(page.status, 0) << page.err;
  unlink((dir / "shot.png").c_str());
  std::string command = chromiumCommand(chromium, dir.path) + " --force-device-scale-factor=1 --window-size=" +
                        std::to_string(width) + ",400 --hide-scrollbars --screenshot='" + dir.path +
                        "/shot.png' 'file://" + dir.path + "/page.html' >/dev/null 2>&1";
  EXPECT_EQ(std::system(("timeout 120 " + command).c_str()), 0) << width;
  return decode(readFileBytes(dir / "shot.png"));
}

// The pixel row through the middle of the first text row where colour
// stands, and the columns of each run of it along that row.
struct Runs {
  unsigned y = 0;
  unsigned end = 0;  // the text row's last pixel row
  std::vector<std::pair<unsigned, unsigned>> of;  // first and last column of each run
};
Runs runsOf(const Picture& p, uint32_t colour, unsigned fromRow = 0) {
  Runs r;
  unsigned top = p.height, bottom = 0;
  for (unsigned y = fromRow; y < p.height; ++y)
    for (unsigned x = 0; x < p.width; ++x)
      if (p.at(x, y) == colour) {
        if (y < top) top = y;
        bottom = y;
      }
  if (top > bottom) return r;
  // The first row of text only: its cells are taller than 8 pixels here.
  unsigned end = top;
  while (end + 1 < p.height) {
    bool any = false;
    for (unsigned x = 0; x < p.width && !any; ++x) any = p.at(x, end + 1) == colour;
    if (!any) break;
    ++end;
  }
  r.y = (top + end) / 2;
  r.end = end;
  for (unsigned x = 0; x < p.width; ++x) {
    if (p.at(x, r.y) != colour) continue;
    if (!r.of.empty() && r.of.back().second + 1 == x) r.of.back().second = x;
    else r.of.push_back({x, x});
  }
  return r;
}

// The rows of colour in a picture: the first and the last that hold it.
std::pair<unsigned, unsigned> rowsOf(const Picture& p, uint32_t colour) {
  unsigned top = p.height, bottom = 0;
  for (unsigned y = 0; y < p.height; ++y)
    for (unsigned x = 0; x < p.width; ++x)
      if (p.at(x, y) == colour) {
        if (y < top) top = y;
        bottom = y;
      }
  return {top, bottom};
}

// Each block glyph of the page, by its class and by the pixels of a
// screenshot of a row of 80 in red on blue: the full block all red, the
// lower and upper halves red below and above the blue, the left and right
// halves 80 runs each; a blinking block has the blink's class and no
// block's; a run of text and blocks of one colour puts the blocks in a
// span of their own.
TEST(RenderPage, EachBlockClassByItsClassAndItsPixels) {
  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  const uint32_t red = 0xAA0000, blue = 0x0000AA;
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    const char* span;  // the class of the blocks' span
    enum { kFull, kLower, kUpper, kHalves, kNone } pixels;
    size_t halves = 80;  // kHalves: the red runs, a half block each
  } cases[] = {
      {"DBh, the full block", std::string(80, '\xDB'), "f4 b1 q\">", Case::kFull},
      {"DCh, the lower half", std::string(80, '\xDC'), "f4 b1 ql\">", Case::kLower},
      {"DFh, the upper half", std::string(80, '\xDF'), "f4 b1 qu\">", Case::kUpper},
      {"DDh, the left half", std::string(80, '\xDD'), "f4 b1 qa n80\">", Case::kHalves},
      {"DEh, the right half", std::string(80, '\xDE'), "f4 b1 qz n80\">", Case::kHalves},
      {"a run of two left halves", std::string(2, '\xDD'), "f4 b1 qa n2\">", Case::kHalves, 2},
      {"a blinking block", "\x1b[5m" + std::string(80, '\xDB'), "f4 b1 k\">", Case::kNone},
      {"text and blocks of one colour", "ab\xDB\xDB" "cd", "f4 b1 q\">\xe2\x96\x88\xe2\x96\x88</span>", Case::kNone},
  };
  for (const Case& c : cases) {
    std::string bytes = "\x1b[31;44m" + c.bytes;
    Picture shot = screenshot(chromium, dir, bytes, 1280);
    ASSERT_TRUE(shot.read) << c.what;
    std::string page = readFileBytes(dir / "page.html");
    EXPECT_NE(page.find(std::string("<span class=\"") + c.span), std::string::npos) << c.what << "\n" << page;
    auto [redTop, redBottom] = rowsOf(shot, red);
    auto [blueTop, blueBottom] = rowsOf(shot, blue);
    switch (c.pixels) {
      case Case::kFull:
        EXPECT_LE(redTop, redBottom) << c.what;
        EXPECT_GT(blueTop, redBottom) << c.what << ": blue in the row of full blocks";
        break;
      case Case::kLower:
        EXPECT_LT(blueTop, redTop) << c.what << ": the red is not below the blue";
        EXPECT_LT(blueBottom, redTop) << c.what << ": blue below the red";
        break;
      case Case::kUpper:
        EXPECT_LT(redTop, blueTop) << c.what << ": the red is not above the blue";
        EXPECT_LT(redBottom, blueTop) << c.what << ": red below the blue";
        break;
      case Case::kHalves:
        EXPECT_EQ(runsOf(shot, red).of.size(), c.halves) << c.what;
        break;
      case Case::kNone:
        break;
    }
  }
}

// Left and right half blocks (DDh, DEh) are painted from their own cell's
// box, at any width: in a row of red-on-blue "right half, left half" pairs
// each joined bar is one run of red, with no column of another colour in
// it; and a run of 80 left halves ends on the pixel column where a row of
// 80 full blocks above it ends, with no sliver past it.
TEST(RenderPage, LeftAndRightHalfBlocksJoinOnAnyScreen) {
  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  const uint32_t red = 0xAA0000, blue = 0x0000AA;
  TempDir dir;
  std::string pairs = "\x1b[31;44m";
  for (int i = 0; i < 40; ++i) pairs += "\xDE\xDD";
  for (int width : {390, 700, 1280}) {
    Picture bars = screenshot(chromium, dir, pairs, width);
    ASSERT_TRUE(bars.read) << width;
    Runs r = runsOf(bars, red);
    EXPECT_EQ(r.of.size(), 40u) << width << ": a joined bar split by a column of another colour";
    for (size_t i = 1; i < r.of.size(); ++i) {
      unsigned gap = r.of[i].first - r.of[i - 1].second - 1;
      EXPECT_GE(gap, 1u) << width << ": bars " << i << " and " << i + 1 << " meet";
    }
    Picture rows = screenshot(chromium, dir, "\x1b[31;44m" + std::string(80, '\xDB') + "\r\n" + std::string(80, '\xDD'), width);
    ASSERT_TRUE(rows.read) << width;
    Runs full = runsOf(rows, red);
    ASSERT_EQ(full.of.size(), 1u) << width << ": the full blocks are one run";
    // The row below: its last blue pixel is the left halves' right end.
    Runs halves = runsOf(rows, blue, full.end + 1);
    ASSERT_FALSE(halves.of.empty()) << width;
    EXPECT_EQ(halves.of.back().second, full.of.back().second) << width << ": the left halves end elsewhere";
    Runs halfReds = runsOf(rows, red, full.end + 1);
    ASSERT_FALSE(halfReds.of.empty()) << width;
    EXPECT_EQ(halfReds.of.size(), 80u) << width << ": 80 left halves, and no sliver past the last";
  }
}

}  // namespace

namespace {

// A scaled picture is the picture at scale 1 with each pixel an N x N
// block, for every glyph, every colour and either column width.
TEST(RenderPng, AScaledPictureIsTheFirstWithEachPixelABlock) {
  std::string why;
  if (!consoleFontThere(&why)) SKIP_OR_FAIL(why);
  TempDir dir;
  std::string art;
  for (int c = 1; c < 256; ++c) {
    if (c == 0x1A || c == 0x1B || c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == 7) continue;
    art += "\x1b[" + std::to_string(30 + c % 8) + ";" + std::to_string(40 + (c / 8) % 8) + (c % 3 ? ";1m" : "m");
    art += static_cast<char>(c);
  }
  for (const char* spacing : {"8", "9"}) {
    Picture one = decode(renderPng(dir, art, {"--letter-spacing", spacing}).out);
    ASSERT_TRUE(one.read) << spacing;
    for (int scale : {2, 3, 4}) {
      Picture big = decode(renderPng(dir, art, {"--letter-spacing", spacing, "--scale", std::to_string(scale)}).out);
      ASSERT_TRUE(big.read) << spacing << " " << scale;
      ASSERT_EQ(big.width, one.width * static_cast<unsigned>(scale));
      ASSERT_EQ(big.height, one.height * static_cast<unsigned>(scale));
      int wrong = 0;
      for (unsigned y = 0; y < big.height && wrong < 5; ++y)
        for (unsigned x = 0; x < big.width && wrong < 5; ++x)
          if (big.at(x, y) != one.at(x / static_cast<unsigned>(scale), y / static_cast<unsigned>(scale))) {
            ADD_FAILURE() << "letter spacing " << spacing << ", scale " << scale << ": pixel " << x << "," << y;
            ++wrong;
          }
    }
  }
}

}  // namespace
