// bulletin-render end to end: the example host's screens as text, its
// pipe colour codes as colours in the page, every file of the art corpus
// against the screen model, and the page in a real browser.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>

#include "console/ansi_renderer.h"
#include "console/cp437.h"
#include "tests/support/support.h"
#include "tests/support/terminal_script.h"
#include "console/text_screen.h"

// The tests read the console's pieces by their own names.
using namespace console;

namespace {


// The example host with both screens written, as scripts/run-example makes it.
struct ExampleHost {
  TempDir dir;
  ExampleHost() {
    std::string source = SOURCE_DIR;
    makeBoard(dir.path, readFileBytes(source + "/examples/host.txt"), {source + "/examples/templates"});
    EXPECT_EQ(runProgram(bulletinProgram(), {"bulletin.ans", "bulletin.ans"}, dir.path).status, 0);
    EXPECT_EQ(runProgram(bulletinProgram(), {"/us", "userhdr.ans", "userbody.ans", "userftr.ans", "users.ans"},
                         dir.path).status, 0);
  }
  RunResult render(std::vector<std::string> args) const { return runProgram(renderProgram(), args, dir.path); }
};

std::vector<std::string> lines(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the text ends with a line end";
  return splitLines(text);
}

const std::vector<std::string> kBulletinRows = {
    " Example BBS │ top ten and recent callers",
    "  #  Uploader          Bytes  Downloader        Bytes  Poster            Posts",
    "  1. CAROL KING        1024   CAROL KING        2048   CAROL KING        65535",
    "  2. GRACE             640    JOHN SMITH        1200   ALICE             999",
    "  3. JANE DOE          512    GRACE             512    JANE DOE          310",
    "  4. JOHN SMITH        301    ALICE             88     GRACE             100",
    "  5. ALICE             301    HEIDI             42     JOHN SMITH        45",
    "  6. BOB               77     JANE DOE          40     HEIDI             42",
    "  7. HEIDI             42     BOB               15     BOB               12",
    "  8. FRANK ZED         5      FRANK ZED         7      IVAN              7",
    "  9. IVAN              1      DAVE              3      FRANK ZED         2",
    " 10.                   0                        0      DAVE              1",
    "  #  Last caller       From          Time  Speed      Says",
    "  1. Jane Doe          Springfield   21:14 28800 baud Pixel artist",
    "  2. Ivan              Shelbyville   20:52 14400 baud New here",
    "  3. Carol King        Capital City  19:30 33600 baud Music lover",
    "  4. sysop             Anytown       18:02 Local      The Sysop",
    "  5. Mallory           Unknown       17:45 2400 baud",
    "  6. Grace             Little Pwag   16:20 57600 baud Coder",
    "  7. Bob               N. Haverbrook 15:11 9600 baud  Gamer",
    "  8. Heidi             Springfield   12:40 28800 baud Writer",
    "  9. John Smith        Shelbyville   09:05 19200 baud Modem fan",
    " 10. Alice             Ogdenville    08:30 14400 baud Ham radio",
    " Today Po 57    Ma 27    Nw 2     Ca 17    Fi 7     Ac 45    Up 12    Dn 39",
    " Total Po 307   Ma 154   Nw 17    Ca 97    Fi 28    Ac 251   Up 65    Dn 233",
};

const std::vector<std::string> kUserListRows = {
    "  Example BBS user list",
    "",
    "   Name                    Alias      Location             About",
    "──────────────────────────────────────────────────────────────────────────────",
    " + JANE DOE                Jane       Springfield          Pixel artist",
    " - JOHN SMITH              John       Shelbyville          Modem fan",
    " + ALICE                   Ali        Ogdenville           Ham radio",
    " - BOB                     Bobby      North Haverbrook     Gamer",
    " + CAROL KING              Carol      Capital City         Music lover",
    " - DAVE                    Dave       Brockway             Door games",
    " - EVE                     Eve        Cypress Creek        Night owl",
    " - FRANK ZED               Frank      Waverly Hills        Lurker",
    " + GRACE                   Grace      Little PwagmattasquarCoderport",
    " - HEIDI                   Heidi      Springfield          Writer",
    " - IVAN                    Ivan       Shelbyville          New here",
    "──────────────────────────────────────────────────────────────────────────────",
    "  + active member   - caller   * operator",
};

TEST(Render, ExampleScreensAsText) {
  ExampleHost host;
  RunResult bulletin = host.render({"--text", "output/bulletin.ans"});
  EXPECT_EQ(bulletin.status, 0) << bulletin.err;
  EXPECT_EQ(lines(bulletin.out), kBulletinRows);
  RunResult list = host.render({"--text", "output/users.ans"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(lines(list.out), kUserListRows);
  // Standard input is the same file.
  RunResult piped = runProgram(renderProgram(), {"--text", "-"}, host.dir.path,
                               readFileBytes(host.dir / "output/users.ans"));
  EXPECT_EQ(piped.out, list.out);
}

TEST(Render, PipeCodesShowAsColours) {
  ExampleHost host;
  RunResult page = host.render({"--html", "output/bulletin.ans"});
  ASSERT_EQ(page.status, 0) << page.err;
  // "|11Pixel |03artist": bright cyan, then cyan, and no code left as text.
  EXPECT_NE(page.out.find("<span class=\"f11 b0\">Pixel </span><span class=\"f3 b0\">artist"), std::string::npos);
  EXPECT_FALSE(std::regex_search(page.out, std::regex("\\|[0-2][0-9]"))) << "a pipe code shown as text";
  EXPECT_EQ(page.out.find("<script"), std::string::npos);
  EXPECT_EQ(page.out.find("http"), std::string::npos) << "no external file";
  RunResult plain = host.render({"--html", "--no-pipe", "output/bulletin.ans"});
  EXPECT_NE(plain.out.find("|11Pixel"), std::string::npos);
  // A background code, and a "|" that is no code.
  writeFileBytes(host.dir / "p.ans", "|17|14X|99|x|");
  RunResult codes = host.render({"--html", "p.ans"});
  EXPECT_NE(codes.out.find("<span class=\"f14 b1\">X|99|x|</span>"), std::string::npos) << codes.out;
}

TEST(Render, TerminalFormUsesThePcColours) {
  ExampleHost host;
  writeFileBytes(host.dir / "c.ans", "\x1b[1;31mR\x1b[0;44m B\x1b[5mK");
  RunResult r = host.render({"--terminal", "c.ans"});
  EXPECT_EQ(r.out, "\x1b[0;1;31;40mR\x1b[0;37;44m B\x1b[0;5;37;44mK\x1b[0m\n");
}

TEST(Render, FailuresAndOddInput) {
  ExampleHost host;
  RunResult missing = host.render({"missing.ans"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "render: cannot open missing.ans (" + host.dir.path + "/missing.ans): No such file or directory\n");
  RunResult directory = host.render({"output"});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, "render: cannot open output (" + host.dir.path + "/output): Is a directory\n");
  EXPECT_EQ(host.render({}).status, 2);
  EXPECT_EQ(host.render({"--rows", "0", "x"}).status, 2);
  EXPECT_EQ(host.render({"--bogus", "x"}).status, 2);
  // Noise of every byte, unfinished sequences and quotes: it ends, and the
  // text has at most the screen's rows.
  std::string noise;
  for (unsigned i = 0; i < 300000; ++i) noise += static_cast<char>((i * 7919u + i / 13) & 0xFF);
  noise += "\x1b[\"never closed";
  writeFileBytes(host.dir / "noise.ans", noise);
  RunResult r = host.render({"--text", "noise.ans"});
  EXPECT_EQ(r.status, 0);
  EXPECT_LE(lines(r.out).size(), 100000u);
  RunResult rows = host.render({"--text", "--rows", "25", "--screen", "noise.ans"});
  EXPECT_LE(lines(rows.out).size(), 25u);
  // A name longer than a file system takes is its refusal, at any place.
  RunResult longName = host.render({std::string(256, 'n')});
  EXPECT_EQ(longName.status, 1);
  EXPECT_NE(longName.err.find("): File name too long\n"), std::string::npos) << longName.err;
  EXPECT_EQ(host.render({"output/" + std::string(256, 'n') + "/x"}).status, 1);
  // Standard output that takes nothing: the form's write fails, and says so.
  writeFileBytes(host.dir / "d.ans", "x");
  RunResult full = runProgram("/bin/sh", {"-c", "exec \"$0\" --text d.ans >/dev/full", renderProgram()}, host.dir.path);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "render: cannot write standard output: No space left on device\n");
  // A font of three bytes is no font of either kind.
  writeFileBytes(host.dir / "three.psf", std::string("\x36\x04\x00", 3));
  RunResult three = host.render({"--png", "--font", "three.psf", "-o", "p.png", "d.ans"});
  EXPECT_EQ(three.status, 1);
  EXPECT_NE(three.err.find(": not a PSF font"), std::string::npos) << three.err;
}


// The drawing is as tall as its lowest row that anything reached: a row
// that only a clear coloured is part of it, an empty line end is not.
TEST(Render, TheDrawingEndsAtTheLowestRowReached) {
  ExampleHost host;
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"two line ends", "x\r\n\r\n", "x\n"},
      {"a row cleared to its end", "x\r\n\r\n\x1b[41m\x1b[K", "x\n\n\n"},
      {"a row cleared to its end from the middle", "x\r\n\x1b[5G\x1b[K", "x\n\n"},
      {"a row written", "x\r\n\r\ny", "x\n\ny\n"},
  };
  for (const Case& c : cases) {
    writeFileBytes(host.dir / "d.ans", c.bytes);
    for (const char* dialect : {"caller", "setup"}) {
      RunResult r = host.render({"--text", "--as", dialect, "d.ans"});
      EXPECT_EQ(r.status, 0) << c.what << ", as " << dialect;
      EXPECT_EQ(r.out, c.text) << c.what << ", as " << dialect;
    }
  }
}

TEST(Render, WritesThroughANewFileWithDashO) {
  ExampleHost host;
  writeFileBytes(host.dir / "page.html", "former");
  RunResult r = host.render({"--html", "-o", "page.html", "output/bulletin.ans"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFileBytes(host.dir / "page.html"), host.render({"--html", "output/bulletin.ans"}).out);
  EXPECT_EQ(r.out, "");
  RunResult missing = host.render({"--html", "-o", "nodir/page.html", "output/bulletin.ans"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "render: cannot create nodir/page.html (" + host.dir.path +
                             "/nodir/page.html): No such file or directory\n");
}

// The DOM of page (in dir) as headless Chromium has it after loading it;
// false when the browser failed.
bool domOf(const std::string& chromium, const std::string& dir, const std::string& page, std::string* dom,
           const std::string& options = "") {
  std::string command = chromiumCommand(chromium, dir) + " " + options + " --dump-dom 'file://" + dir + "/" + page +
                        "' > '" + dir + "/dom.html' 2>/dev/null";
  if (std::system(("timeout 120 sh -c \"" + std::regex_replace(command, std::regex("\""), "\\\"") + "\"").c_str()) != 0)
    return false;
  *dom = readFileBytes(dir + "/dom.html");
  return true;
}

// The page in a headless browser: a script of the test's own, added to a
// copy of the page, reads the rows as the browser lays them out and the
// computed colours of three cells, and leaves them in the DOM.
TEST(Render, PageInABrowserShowsTheModelsRowsAndColours) {
  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  ExampleHost host;
  RunResult page = host.render({"--html", "output/bulletin.ans"});
  ASSERT_EQ(page.status, 0);
  std::string probe = R"(<pre id="probe"></pre><script>
const pre = document.querySelector("pre");
function cell(row, column) {
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let r = 1, c = 1, node;
  while ((node = walker.nextNode())) {
    for (const ch of node.data) {
      if (ch === "\n") { r++; c = 1; continue; }
      if (r === row && c === column) {
        const s = getComputedStyle(node.parentElement);
        return ch + " " + s.color + " " + s.backgroundColor;
      }
      c++;
    }
  }
  return "none";
}
const lines = pre.innerText.replace(/\n$/, "").split("\n").map(l => l.replace(/ +$/, ""));
document.getElementById("probe").textContent =
  lines.join("\n") + "\n@@" + [cell(1, 2), cell(3, 6), cell(14, 55)].join("|") + "@@";
</script>)";
  std::string copy = page.out;
  copy.replace(copy.find("</body>"), 0, probe);
  writeFileBytes(host.dir / "probe.html", copy);
  std::string dom;
  ASSERT_TRUE(domOf(chromium, host.dir.path, "probe.html", &dom));
  size_t at = dom.find("<pre id=\"probe\">");
  ASSERT_NE(at, std::string::npos) << dom.substr(0, 300);
  std::string probed = dom.substr(at + 16, dom.find("</pre>", at) - at - 16);
  std::string text = probed.substr(0, probed.find("\n@@"));
  text = std::regex_replace(text, std::regex("&amp;"), "&");
  std::vector<std::string> shown = lines(text + "\n");
  ASSERT_EQ(shown.size(), kBulletinRows.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], kBulletinRows[i]) << "row " << i + 1;
  std::string cells = probed.substr(probed.find("@@") + 2);
  // Row 1 column 2 "E": bright white on blue; row 3 column 6 "C": bright
  // white on black; row 14 column 55 "P": bright cyan (a pipe code).
  EXPECT_EQ(cells, "E rgb(255, 255, 255) rgb(0, 0, 170)|C rgb(255, 255, 255) rgb(0, 0, 0)|"
                   "P rgb(85, 255, 255) rgb(0, 0, 0)@@");
}

// The page fits any screen: at a phone's 390 pixels all 80 columns show,
// each row on one line; at 1280 the text is 16 px as it always was.
TEST(Render, ThePageFitsAPhoneAndADesktop) {
  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  TempDir dir;
  std::string art;
  for (int row = 0; row < 5; ++row) art += "\x1b[1;3" + std::to_string(row + 1) + "m" + std::string(80, 'W');
  writeFileBytes(dir / "art.ans", art);
  RunResult page = runProgram(renderProgram(), {"--html", "art.ans"}, dir.path);
  ASSERT_EQ(page.status, 0) << page.err;
  std::string probe = R"(<pre id="probe"></pre><script>
const pre = document.querySelector("pre");
const box = pre.getBoundingClientRect();
const line = parseFloat(getComputedStyle(pre).lineHeight);
document.getElementById("probe").textContent = "@@" + [box.right <= window.innerWidth,
  document.documentElement.scrollWidth <= window.innerWidth, Math.round(box.height / line),
  getComputedStyle(pre).fontSize, window.innerWidth].join(" ") + "@@";
</script>)";
  std::string copy = page.out;
  copy.replace(copy.find("</body>"), 0, probe);
  writeFileBytes(dir / "probe.html", copy);
  struct Case {
    const char* size;
    bool desktop;
  } cases[] = {{"390,844", false}, {"1280,800", true}};
  for (const Case& c : cases) {
    std::string dom;
    ASSERT_TRUE(domOf(chromium, dir.path, "probe.html", &dom, std::string("--window-size=") + c.size));
    size_t at = dom.find("@@");
    ASSERT_NE(at, std::string::npos) << dom.substr(0, 300);
    std::string shown = dom.substr(at + 2, dom.find("@@", at + 2) - at - 2);
    // The right edge within the viewport, nothing to scroll sideways, five rows.
    EXPECT_EQ(shown.rfind("true true 5 ", 0), 0u) << c.size << ": " << shown;
    if (c.desktop) {
      EXPECT_NE(shown.find(" 16px "), std::string::npos) << shown;
    } else {
      EXPECT_EQ(shown.find(" 16px "), std::string::npos) << shown;
    }
  }
}

}  // namespace

namespace {

// What callers and users typed reaches the page that operators publish:
// it must stay text, whatever it holds.
const std::string kScript = "<script>document.body.id='hacked'</script>";
const std::string kImage = "<img src=x onerror=\"document.body.id='hacked'\">";

struct HostileHost {
  TempDir dir;
  HostileHost() {
    makeHost(dir.path, "config systemDir=\"\" outputDir=\"out\\\\\" templateDir=\"\"\n" + userLine("SYSOP") +
                           userLine(kScript, 9) + userLine("Tom &amp; \"Jerry\" \xB0\x81", 5) +
                           callerLine(kImage.substr(0, 38), "callerTextC=\"a&b<c>d\\\"e\"") + tenCallers() +
                           historyLine(""));
    mkdir((dir / "out").c_str(), 0755);
    writeFileBytes(dir / "t.ans", "%N1\r\n%N2\r\n%L1\r\n%C1\r\n");
    writeFileBytes(dir / "h.ans", "");
    writeFileBytes(dir / "b.ans", "\xF1\r\n");
    writeFileBytes(dir / "f.ans", "");
    EXPECT_EQ(runProgram(bulletinProgram(), {"t.ans", "b.ans"}, dir.path).status, 0);
    EXPECT_EQ(runProgram(bulletinProgram(), {"/us", "h.ans", "b.ans", "f.ans", "u.ans"}, dir.path).status, 0);
  }
};

TEST(Render, HostTextOnTheWebPageIsOnlyText) {
  HostileHost host;
  for (const char* file : {"out/b.ans", "out/u.ans"}) {
    RunResult page = runProgram(renderProgram(), {"--html", file}, host.dir.path);
    ASSERT_EQ(page.status, 0) << file << page.err;
    std::string body = page.out.substr(page.out.find("<pre"));
    EXPECT_EQ(body.find("<script"), std::string::npos) << file;
    EXPECT_EQ(body.find("<img"), std::string::npos) << file;
    EXPECT_NE(body.find("&lt;script&gt;document.body.id='hacked'&lt;/script&gt;"), std::string::npos) << body;
    EXPECT_NE(body.find("Tom &amp;amp; \"Jerry\" \u2591\u00fc"), std::string::npos) << body;
  }
  RunResult bulletin = runProgram(renderProgram(), {"--html", "out/b.ans"}, host.dir.path);
  EXPECT_NE(bulletin.out.find("&lt;img src=x onerror=\"document.body.id"), std::string::npos) << bulletin.out;
  EXPECT_NE(bulletin.out.find("a&amp;b&lt;c&gt;d\"e"), std::string::npos) << bulletin.out;
  // The input's name in the title, too.
  writeFileBytes(host.dir / "a<b>&c.ans", "x");
  RunResult titled = runProgram(renderProgram(), {"--html", "a<b>&c.ans"}, host.dir.path);
  EXPECT_NE(titled.out.find("<title>a&lt;b&gt;&amp;c.ans</title>"), std::string::npos) << titled.out;
}

TEST(Render, HostTextInABrowserIsShownAndNothingRuns) {
  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  HostileHost host;
  RunResult page = runProgram(renderProgram(), {"--html", "-o", "page.html", "out/u.ans"}, host.dir.path);
  ASSERT_EQ(page.status, 0) << page.err;
  std::string dom;
  ASSERT_TRUE(domOf(chromium, host.dir.path, "page.html", &dom));
  ASSERT_NE(dom.find("<pre"), std::string::npos) << dom.substr(0, 300);
  // The DOM as the browser has it: the script is text, no element of it
  // exists, and the body was never changed by it.
  EXPECT_EQ(dom.find("hacked\""), std::string::npos) << dom;
  EXPECT_EQ(dom.find("id=\"hacked"), std::string::npos) << dom;
  EXPECT_NE(dom.find("&lt;script&gt;document.body.id='hacked'&lt;/script&gt;"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Tom &amp;amp; \"Jerry\" \u2591\u00fc"), std::string::npos) << dom;
}

}  // namespace

namespace {

RunResult renderIn(const TempDir& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment = {}) {
  return runProgram(renderProgram(), args, dir.path, "", environment);
}

// Concealed text (SGR 8, or any cell in its own background's colour) is a
// blank in the text and terminal forms, as on a caller's screen; the page
// hides it by its colour.
TEST(Render, ConcealedTextIsHiddenInEveryForm) {
  TempDir dir;
  writeFileBytes(dir / "c.ans", "A\x1b[8mHID\x1b[28mB\x1b[34;44mSAME\x1b[0mC");
  EXPECT_EQ(renderIn(dir, {"--text", "c.ans"}).out, "A   B    C\n");
  EXPECT_EQ(renderIn(dir, {"--terminal", "c.ans"}, {"LANG=C.UTF-8", "LC_ALL="}).out,
            "\x1b[0;37;40mA\x1b[0;30;40m   \x1b[0;37;40mB\x1b[0;34;44m    \x1b[0;37;40mC\x1b[0m\n");
  RunResult page = renderIn(dir, {"--html", "c.ans"});
  EXPECT_NE(page.out.find("<span class=\"f0 b0\">HID</span>"), std::string::npos) << page.out;
  // Under iCE colours the blink bit is the background's brightness.
  writeFileBytes(dir / "ice.ans", "\x1b[1;34;5;44mX\x1b[0;34;5;44mY");
  EXPECT_EQ(renderIn(dir, {"--text", "--ice", "ice.ans"}).out, " Y\n");
  EXPECT_EQ(renderIn(dir, {"--text", "ice.ans"}).out, "X\n");
}

// Every place that shows a CP437 byte's glyph beside its number (the
// templates' manual page and guide) shows the one the programs draw.
TEST(Papers, TheGlyphsOfTheCp437BytesAreThePrograms) {
  struct Place {
    const char* what;
    std::string text;
    std::regex entry;
  } places[] = {
      {"bulletin-templates(7)",
       runProgram("/bin/sh", {"-c", "MANWIDTH=200 man --encoding=UTF-8 -l \"$0\" 2>/dev/null",
                              std::string(SOURCE_DIR) + "/man/bulletin-templates.7"},
                  ".", "", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"})
           .out,
       std::regex(R"(\n\s+([0-9A-F]{2})h\s+\((?:CP437 )?([^ )]+)\))")},
      {"docs/templates.md", readFileBytes(std::string(SOURCE_DIR) + "/docs/templates.md"),
       std::regex(R"(\| ([0-9A-F]{2})h \| `([^`]+)` \|)")},
  };
  for (const Place& p : places) {
    int checked = 0;
    for (std::sregex_iterator m(p.text.begin(), p.text.end(), p.entry), end; m != end; ++m) {
      uint8_t byte = static_cast<uint8_t>(std::stoi((*m)[1].str(), nullptr, 16));
      uint8_t glyph[4];
      std::string drawn(reinterpret_cast<char*>(glyph), encodeGlyph(byte, glyph));
      EXPECT_EQ((*m)[2].str(), drawn) << p.what << ", " << (*m)[1].str() << "h";
      ++checked;
    }
    EXPECT_GE(checked, 5) << p.what << ": the placeholder bytes are listed";
  }
}

// Started with standard input closed (as some daemons start their
// children), the programs' own files may get descriptor 0: the new file of
// an output among them.
TEST(Render, AClosedStandardInputTakesNothingAway) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "page");
  mkdir((dir / "sub").c_str(), 0777);
  RunResult r = runProgram("/bin/sh", {"-c", "exec 0<&-; exec \"$0\" --text -o sub/o.txt f.ans", renderProgram()},
                           dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFileBytes(dir / "sub/o.txt"), "page\n");
}

// A standard stream's name with a slash after it names a directory, which
// it is not: nothing is written to the stream.
TEST(Render, AStreamsNameWithASlashIsNoDirectory) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "page");
  RunResult r = runProgram(renderProgram(), {"--text", "-o", "/dev/stdout/", "f.ans"}, dir.path);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
}

TEST(Render, TheHostsCodesAndTheEndOfTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    std::string text;
  } cases[] = {
      {"%PA ends a bulletin and takes no cell", "ab%PA", {}, "ab\n"},
      {"--raw shows it", "ab%PA", {"--raw"}, "ab%PA\n"},
      {"--no-pipe is --raw", "ab%PA|14x", {"--no-pipe"}, "ab%PA|14x\n"},
      {"a % that starts no code is drawn", "a%Pb %x %P", {}, "a%Pb %x %P\n"},
      {"%PA in the middle", "a%PAb", {}, "ab\n"},
      // Read ahead for a code that was none, a NUL is drawn like any byte.
      {"a NUL after a lone % takes its cell, as setup", std::string("a%\0b", 4), {"--as", "setup"}, "a% b\n"},
      {"pipe colours take no cell", "|14x|99y", {}, "x|99y\n"},
      {"the drawing ends at the first 1Ah", "ab\x1A" "cd", {}, "ab\n"},
      {"--past-eof draws on", "ab\x1A" "cd", {"--past-eof"}, "ab\u2192cd\n"},
      {"a 1Ah inside a sequence ends it too", "ab\x1b[1\x1A" "cd", {}, "ab\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    writeFileBytes(dir / "f.ans", c.bytes);
    std::vector<std::string> args{"--text"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("f.ans");
    RunResult r = renderIn(dir, args);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(r.out, c.text) << c.what;
  }
}

TEST(Render, TheCommandLineOfAFilter) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "l1\r\nl2\r\nl3");
  writeFileBytes(dir / "-x.ans", "dash");
  std::string whole = renderIn(dir, {"--text", "f.ans"}).out;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // "*": the usage
  } cases[] = {
      {{"--text", "-o", "-", "f.ans"}, 0, whole},
      {{"--text", "--rows=2", "f.ans"}, 0, renderIn(dir, {"--text", "--rows", "2", "f.ans"}).out},
      {{"--text", "--", "-x.ans"}, 0, "dash\n"},
      {{"-h"}, 0, "*"},
      {{"--text", "f.ans", "--help"}, 0, "*"},
      {{"--text", "--", "--help"}, 1, ""},  // a file named --help, which is not there
      {{"--rows=0", "f.ans"}, 2, ""},
      {{"--rows=100001", "f.ans"}, 2, ""},
      {{"--text", "--rows=100000", "f.ans"}, 0, whole},
      {{"--text", "--screen", "f.ans"}, 2, ""},  // --screen needs --rows
      {{"--png", "--font", "f.ans"}, 2, ""},     // --font needs a value, and then no FILE is left
      {{"--text=1", "f.ans"}, 2, ""},
      {{"--bogus", "f.ans"}, 2, ""},
      {{"--text", "f.ans", "f.ans"}, 2, ""},
      {{"--text", "-o"}, 2, ""},
  };
  for (const Case& c : cases) {
    RunResult r = renderIn(dir, c.args);
    std::string what = c.args.empty() ? "" : c.args[0] + " " + c.args.back();
    EXPECT_EQ(r.status, c.status) << what << r.err;
    if (c.out == "*") EXPECT_EQ(r.out.rfind("Usage: bulletin-render", 0), 0u) << what << r.out;
    else EXPECT_EQ(r.out, c.out) << what;
  }
}

TEST(Render, TheExampleMenusFrameIsStraight) {
  TempDir dir;
  writeFileBytes(dir / "install.ans", readFileBytes(std::string(SOURCE_DIR) + "/examples/install.ans"));
  RunResult r = renderIn(dir, {"--text", "--raw", "--past-eof", "install.ans"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows = lines(r.out);
  ASSERT_GE(rows.size(), 11u);
  // Each row of the frame, from its top (row 3) to its bottom (row 11),
  // ends in the same column with a piece of the double frame.
  std::u32string top;
  for (size_t y = 2; y <= 10; ++y) {
    std::u32string row;
    const auto* bytes = reinterpret_cast<const uint8_t*>(rows[y].data());
    for (size_t i = 0, used = 0; i < rows[y].size(); i += used) {
      uint32_t u = 0;
      ASSERT_EQ(decodeUtf8(bytes + i, rows[y].size() - i, &u, &used), Utf8::kCharacter) << "row " << y + 1;
      row += static_cast<char32_t>(u);
    }
    if (y == 2) top = row;
    EXPECT_EQ(row.size(), top.size()) << "row " << y + 1;
    char32_t end = y == 2 ? U'\u2557' : y == 10 ? U'\u255D' : U'\u2551';
    EXPECT_EQ(row.back(), end) << "row " << y + 1;
  }
}

TEST(Render, TheTerminalFormFollowsNoColourAndTheLocale) {
  TempDir dir;
  writeFileBytes(dir / "f.ans", "\x1b[1;31m\xB0");
  EXPECT_EQ(renderIn(dir, {"--terminal", "f.ans"}, {"LANG=C.UTF-8", "LC_ALL="}).out,
            "\x1b[0;1;31;40m\u2591\x1b[0m\n");
  // UTF-8 in any locale but a CP437 one: an empty or POSIX LANG says nothing of the terminal.
  for (const char* lang : {"LANG=C", "LANG=", "LANG=POSIX", "LANG=en_US.ISO-8859-1"})
    EXPECT_EQ(renderIn(dir, {"--terminal", "f.ans"}, {lang, "LC_ALL=", "LC_CTYPE="}).out,
              "\x1b[0;1;31;40m\u2591\x1b[0m\n")
        << lang;
  EXPECT_EQ(renderIn(dir, {"--terminal", "f.ans"}, {"LANG=en_US.CP437", "LC_ALL="}).out, "\x1b[0;1;31;40m\xB0\x1b[0m\n")
      << "CP437 bytes in a CP437 locale";
  // --charset decides when the operator knows better.
  EXPECT_EQ(renderIn(dir, {"--terminal", "--charset", "cp437", "f.ans"}, {"LANG=C.UTF-8", "LC_ALL="}).out,
            "\x1b[0;1;31;40m\xB0\x1b[0m\n");
  EXPECT_EQ(renderIn(dir, {"--terminal", "--charset", "utf-8", "f.ans"}, {"LANG=en_US.CP437", "LC_ALL="}).out,
            "\x1b[0;1;31;40m\u2591\x1b[0m\n");
  EXPECT_EQ(renderIn(dir, {"--terminal", "--charset", "latin1", "f.ans"}).status, 2);
  EXPECT_EQ(renderIn(dir, {"--terminal", "f.ans"}, {"LANG=C.UTF-8", "LC_ALL=", "NO_COLOR=1"}).out, "\u2591\n");
}

TEST(Render, ThePagesTitle) {
  TempDir dir;
  mkdir((dir / "sub").c_str(), 0755);
  writeFileBytes(dir / "sub/f.ans", "x");
  EXPECT_NE(renderIn(dir, {"--html", "sub/f.ans"}).out.find("<title>f.ans</title>"), std::string::npos)
      << "the file's name, not the path";
  EXPECT_NE(renderIn(dir, {"--html", "--title", "Top <10>", "sub/f.ans"}).out.find("<title>Top &lt;10&gt;</title>"),
            std::string::npos);
  EXPECT_NE(renderIn(dir, {"--html", "--title=T", "sub/f.ans"}).out.find("<title>T</title>"), std::string::npos);
}

}  // namespace

namespace {

// A SAUCE record as ANSI art carries it after its 1Ah: 128 bytes.
std::string sauce(const std::string& title, const std::string& author, bool ice, char pad = ' ', int comments = 0,
                  int flags = 0) {
  std::string r = "SAUCE00";
  r += (title + std::string(35, pad)).substr(0, 35);
  r += (author + std::string(20, pad)).substr(0, 20);
  r += std::string(20, ' ') + "20261222";  // group, date
  r += std::string(4, '\0');               // file size
  r += '\x01';                             // data type: character
  r += '\x01';                             // file type: ANSi
  r += std::string(8, '\0');               // TInfo1..4
  r += static_cast<char>(comments);         // comment lines before the record
  r += static_cast<char>(flags | (ice ? 1 : 0));  // TFlags: iCE colours, letter spacing
  r += std::string(22, '\0');
  return r;
}

TEST(Render, TheSauceRecordNamesThePageAndSaysIceColour) {
  TempDir dir;
  std::string art = "\x1b[5;44mX\x1b[0mY";
  writeFileBytes(dir / "art.ans", art + "\x1A" + sauce("Night <sky>", "Pixel & co", true));
  RunResult page = renderIn(dir, {"--html", "art.ans"});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_NE(page.out.find("<title>Night &lt;sky&gt;</title>"), std::string::npos) << page.out.substr(0, 400);
  EXPECT_NE(page.out.find("<meta name=\"author\" content=\"Pixel &amp; co\">"), std::string::npos);
  // iCE: the blink bit is the bright background, and nothing blinks.
  EXPECT_NE(page.out.find("<span class=\"f7 b9\">X</span>"), std::string::npos) << page.out;
  EXPECT_EQ(page.out.find(" k\""), std::string::npos);
  EXPECT_EQ(renderIn(dir, {"--text", "art.ans"}).out, "XY\n") << "the record after the 1Ah is not drawn";
  EXPECT_NE(renderIn(dir, {"--html", "--title", "Mine", "art.ans"}).out.find("<title>Mine</title>"), std::string::npos);
  EXPECT_EQ(renderIn(dir, {"--terminal", "art.ans"}, {"LANG=C.UTF-8", "LC_ALL="}).out,
            "\x1b[0;37;44;104mX\x1b[0;37;40mY\x1b[0m\n");
  // Without the flag blink stays blink, unless --ice asks.
  writeFileBytes(dir / "plain.ans", art + "\x1A" + sauce("Plain", "", false));
  RunResult blink = renderIn(dir, {"--html", "plain.ans"});
  EXPECT_NE(blink.out.find("<span class=\"f7 b1 k\">X</span>"), std::string::npos) << blink.out;
  EXPECT_EQ(blink.out.find("name=\"author\""), std::string::npos);
  EXPECT_NE(renderIn(dir, {"--html", "--ice", "plain.ans"}).out.find("<span class=\"f7 b9\">X</span>"),
            std::string::npos);
}

// An extended background colour takes the bright ones too under iCE
// colours, whether --ice or the record asks for them.
TEST(Render, IceColoursFromTheOptionOrTheRecord) {
  TempDir dir;
  const std::string art = "\x1b[48;2;255;255;255mX\x1b[0m";
  writeFileBytes(dir / "plain.ans", art);
  writeFileBytes(dir / "ice.ans", art + "\x1A" + sauce("", "", true));
  writeFileBytes(dir / "not.ans", art + "\x1A" + sauce("", "", false));
  std::string plain = renderIn(dir, {"--html", "--title", "t", "plain.ans"}).out;
  std::string option = renderIn(dir, {"--html", "--title", "t", "--ice", "plain.ans"}).out;
  EXPECT_NE(plain.find("b7\">X"), std::string::npos) << plain;
  EXPECT_NE(option.find("b15\">X"), std::string::npos) << option;
  EXPECT_EQ(renderIn(dir, {"--html", "--title", "t", "ice.ans"}).out, option);
  EXPECT_EQ(renderIn(dir, {"--html", "--title", "t", "--ice", "not.ans"}).out, option);
  EXPECT_EQ(renderIn(dir, {"--html", "--title", "t", "not.ans"}).out, plain);
}

// Fields padded with NULs are trimmed as blank-padded ones are, and the
// author, an attribute's value in the page's head, has its quote escaped.
TEST(Render, SauceFieldsPaddedWithNulsAndAQuoteInTheAuthor) {
  TempDir dir;
  writeFileBytes(dir / "nuls.ans", "X\x1A" + sauce("", "Ann \"Q\" <b>", false, '\0'));
  RunResult page = renderIn(dir, {"--html", "nuls.ans"});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_NE(page.out.find("<title>nuls.ans</title>"), std::string::npos) << page.out.substr(0, 400);
  EXPECT_NE(page.out.find("<meta name=\"author\" content=\"Ann &quot;Q&quot; &lt;b&gt;\">"), std::string::npos)
      << page.out.substr(0, 400);
  writeFileBytes(dir / "titled.ans", "X\x1A" + sauce("Dawn", "", false, '\0'));
  EXPECT_NE(renderIn(dir, {"--html", "titled.ans"}).out.find("<title>Dawn</title>"), std::string::npos);
}

// A title of all its 35 characters and an author of all its 20 are shown
// whole, up to the last character: the field after each is not part of it.
TEST(Render, SauceFieldsAtTheirFullRoom) {
  TempDir dir;
  const std::string title = "A title of thirty-five characters.Z", author = "An author of twenty!";
  ASSERT_EQ(title.size(), 35u);
  ASSERT_EQ(author.size(), 20u);
  writeFileBytes(dir / "full.ans", "X\x1A" + sauce(title, author, false));
  RunResult page = renderIn(dir, {"--html", "full.ans"});
  EXPECT_NE(page.out.find("<title>" + title + "</title>"), std::string::npos) << page.out.substr(0, 400);
  EXPECT_NE(page.out.find("<meta name=\"author\" content=\"" + author + "\">"), std::string::npos)
      << page.out.substr(0, 400);
}

}  // namespace

namespace {

// The example listing of forty users on a caller's 80 x 25 screen: its
// body ends in CR LF ESC[1A, so the list scrolls, one row a user; a body
// without a line end piles the users past the last row onto it.
TEST(Render, FortyUsersOnACallersScreen) {
  std::string source = SOURCE_DIR;
  std::string host = userLine("SYSOP");
  for (int i = 1; i <= 40; ++i) host += userLine("USER " + std::to_string(i));
  host += tenCallers() + historyLine("");
  TempDir dir;
  makeBoard(dir.path, host, {source + "/examples/templates"});
  writeFileBytes(dir / "top10.cfg", "\r\nx\r\noutput\\\r\ntemplates\\\r\n");
  writeFileBytes(dir / "templates/flat.ans", "\xF1");
  for (const char* body : {"userbody.ans", "flat.ans"}) {
    RunResult made = runProgram(bulletinProgram(), {"/us", "userhdr.ans", body, "userftr.ans", "l.ans"}, dir.path);
    ASSERT_EQ(made.status, 0) << body << made.out << made.err;
    RunResult r = renderIn(dir, {"--text", "--rows", "25", "--screen", "output/l.ans"});
    ASSERT_EQ(r.status, 0) << body << r.err;
    std::vector<std::string> rows = splitLines(r.out);
    ASSERT_LE(rows.size(), 25u) << body << r.out;
    int shown = 0;
    for (int i = 1; i <= 40; ++i) {
      std::regex user("USER " + std::to_string(i) + "( |$)");
      int found = static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                                 [&](const std::string& row) { return std::regex_search(row, user); }));
      EXPECT_LE(found, 1) << body << ": USER " << i << "\n" << r.out;
      shown += found;
    }
    if (std::string(body) == "userbody.ans") {
      // The last users, each on a row of its own, above the footer.
      EXPECT_NE(r.out.find("USER 40"), std::string::npos) << r.out;
      EXPECT_GE(shown, 18) << r.out;
    } else {
      EXPECT_EQ(r.out.find("USER 40"), std::string::npos) << "the flat body overwrites the last row\n" << r.out;
    }
  }
}

}  // namespace

namespace {

// The example screens use nothing that the two dialects read otherwise.
TEST(Render, TheExampleScreensLookTheSameInBothDialects) {
  std::string source = SOURCE_DIR;
  TempDir dir;
  makeBoard(dir.path, readFileBytes(source + "/examples/host.txt"), {source + "/examples/templates"});
  ASSERT_EQ(runProgram(bulletinProgram(), {"bulletin.ans", "bulletin.ans"}, dir.path).status, 0);
  ASSERT_EQ(runProgram(bulletinProgram(), {"/us", "userhdr.ans", "userbody.ans", "userftr.ans", "users.ans"}, dir.path)
                .status,
            0);
  for (const char* screen : {"output/bulletin.ans", "output/users.ans"}) {
    for (const char* form : {"--html", "--text"}) {
      RunResult caller = renderIn(dir, {form, screen});
      RunResult setup = renderIn(dir, {form, "--as", "setup", screen});
      ASSERT_EQ(caller.status, 0) << screen << caller.err;
      EXPECT_EQ(caller.out, setup.out) << screen << " " << form;
      EXPECT_EQ(renderIn(dir, {form, "--as", "caller", screen}).out, caller.out) << "the caller's is the default";
    }
  }
  EXPECT_EQ(renderIn(dir, {"--as", "modem", "output/users.ans"}).status, 2);
}

}  // namespace

namespace {

// The record from any input: a pipe as well as a file. Its comment block
// and the record itself are never drawn, with or without a 1Ah before them.
TEST(Render, SauceFromAPipeAndNoCommentBlockDrawn) {
  TempDir dir;
  std::string art = "\x1b[5;44mX\x1b[0mY";
  std::string comments = "COMNT" + std::string("first comment line") + std::string(64 - 18, ' ') +
                         std::string(64, 'c');
  std::string record = sauce("Night", "Pixel", true, ' ', 2);
  writeFileBytes(dir / "art.ans", art + "\x1A" + comments + record);
  writeFileBytes(dir / "bare.ans", art + comments + record);  // no 1Ah before the block
  for (const char* name : {"art.ans", "bare.ans"}) {
    std::string bytes = readFileBytes(dir / name);
    RunResult piped = runProgram(renderProgram(), {"--html", "-"}, dir.path, bytes);
    EXPECT_EQ(piped.status, 0) << name << piped.err;
    EXPECT_NE(piped.out.find("<title>Night</title>"), std::string::npos) << name << piped.out.substr(0, 300);
    EXPECT_NE(piped.out.find("<meta name=\"author\" content=\"Pixel\">"), std::string::npos) << name;
    EXPECT_NE(piped.out.find("<span class=\"f7 b9\">X</span>"), std::string::npos) << name << ": iCE from a pipe";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--text", "-"}, std::vector<std::string>{"--text", name}}) {
      RunResult text = runProgram(renderProgram(), args, dir.path, bytes);
      EXPECT_EQ(text.out, "XY\n") << name << " " << args[1] << ": only the art is drawn";
    }
  }
  // A pipe longer than what is held back keeps every byte of its art.
  std::string tall;
  for (int i = 0; i < 3000; ++i) tall += "row " + std::to_string(i) + "\r\n";
  RunResult r = runProgram(renderProgram(), {"--text", "-"}, dir.path, tall + "\x1A" + record);
  EXPECT_EQ(splitLines(r.out).size(), 3000u);
  EXPECT_EQ(splitLines(r.out).back(), "row 2999");
}

}  // namespace

namespace {

// For a board's site: the page's <pre> alone, and the CSS it needs, which
// touches nothing outside it; the whole page has a viewport for phones.
TEST(Render, AFragmentAndItsStylesheetInABrowser) {
  ExampleHost host;
  RunResult page = host.render({"--html", "output/bulletin.ans"});
  RunResult fragment = host.render({"--fragment", "output/bulletin.ans"});
  RunResult css = host.render({"--stylesheet"});
  ASSERT_EQ(fragment.status, 0) << fragment.err;
  ASSERT_EQ(css.status, 0) << css.err;
  EXPECT_NE(page.out.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  EXPECT_EQ(fragment.out.rfind("<pre class=\"bulletin\">", 0), 0u) << fragment.out.substr(0, 80);
  EXPECT_EQ(fragment.out.substr(fragment.out.size() - 7), "</pre>\n");
  EXPECT_EQ(fragment.out.find("<html"), std::string::npos);
  // The rows are the page's, span for span.
  std::string rows = page.out.substr(page.out.find("<pre>") + 5);
  rows = rows.substr(0, rows.find("</pre>"));
  EXPECT_EQ(fragment.out, "<pre class=\"bulletin\">" + rows + "</pre>\n");
  // Every rule stands under the fragment's class.
  for (const std::string& line : splitLines(css.out)) {
    if (!line.empty() && line.rfind("/*", 0) != 0 && line.rfind("@keyframes", 0) != 0) {
      EXPECT_EQ(line.rfind("pre.bulletin", 0), 0u) << line;
    }
  }
  EXPECT_EQ(host.render({"--stylesheet", "output/bulletin.ans"}).status, 2);

  std::string chromium = findChromium();
  if (chromium.empty()) SKIP_OR_FAIL("no chromium on PATH");
  // A site's page: its own <pre> beside the fragment keeps its own look.
  writeFileBytes(host.dir / "bulletin.css", css.out);
  std::string site = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"bulletin.css\">"
                     "</head><body><pre id=\"own\">site text</pre>" + fragment.out + R"(<p id="probe"></p><script>
const pre = document.querySelector("pre.bulletin"), own = document.getElementById("own");
const e = pre.querySelector("span.f15");
document.getElementById("probe").textContent = "@@" + getComputedStyle(pre).backgroundColor + "|" +
  getComputedStyle(e).color + "|" + getComputedStyle(own).backgroundColor + "@@";
</script></body></html>)";
  writeFileBytes(host.dir / "site.html", site);
  std::string dom;
  ASSERT_TRUE(domOf(chromium, host.dir.path, "site.html", &dom));
  size_t at = dom.find("@@");
  ASSERT_NE(at, std::string::npos) << dom.substr(0, 300);
  EXPECT_EQ(dom.substr(at, dom.find("@@", at + 2) + 2 - at), "@@rgb(0, 0, 0)|rgb(255, 255, 255)|rgba(0, 0, 0, 0)@@");
}

}  // namespace

namespace {

// The options as the usage shows them (it is made from the program's one
// table of them): every word starting with "-".
std::set<std::string> optionWords(const std::string& text, const std::regex& word) {
  std::set<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), word), end; i != end; ++i) found.insert((*i)[1]);
  return found;
}

// The manual and the shell completion name the options that the program
// takes, no more and no fewer.
TEST(Render, TheManualAndTheCompletionNameTheProgramsOptions) {
  std::string source = SOURCE_DIR;
  RunResult usage = runProgram(renderProgram(), {"--help"}, "/");
  ASSERT_EQ(usage.status, 0);
  std::set<std::string> taken = optionWords(usage.out, std::regex(R"((?:^|[\s\[(|,;])(--?[a-zA-Z][-a-zA-Z]*))"));
  taken.erase("-");
  ASSERT_GT(taken.size(), 15u) << usage.out;
  std::string manual = readFileBytes(source + "/man/bulletin-render.1");
  manual = manual.substr(manual.find(".SH OPTIONS"), manual.find(".SH ENVIRONMENT") - manual.find(".SH OPTIONS"));
  manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
  std::set<std::string> documented = optionWords(manual, std::regex(R"(^\.(?:B|BI|BR|TP)\s+(--?[a-zA-Z][-a-zA-Z]*))",
                                                                   std::regex::multiline));
  std::set<std::string> inText = optionWords(manual, std::regex(R"((?:^|\s)(--?[a-zA-Z][-a-zA-Z]*)(?=[\s,.]|$))"));
  documented.insert(inText.begin(), inText.end());
  for (const std::string& o : taken) EXPECT_TRUE(documented.count(o)) << o << " is not in the manual's OPTIONS";
  std::string completion = readFileBytes(source + "/packaging/bash-completion");
  size_t at = completion.find("_bulletin_screens_render()");
  std::string words = completion.substr(completion.find("compgen -W \"--terminal", at));
  words = words.substr(12, words.find('"', 12) - 12);
  std::set<std::string> completed = optionWords(words, std::regex(R"((--?[a-zA-Z][-a-zA-Z]*))"));
  completed.erase("--");
  EXPECT_EQ(completed, taken);
}

}  // namespace

namespace {

// A name of the system's longest (255 bytes) is walked and opened whole,
// as an input and as an output.
TEST(Renderer, TakesANameOfTheLongestLength) {
  TempDir dir;
  std::string name = std::string(251, 'n') + ".ans";
  writeFileBytes(dir / name, "long name");
  std::string out = std::string(251, 'o') + ".txt";
  RunResult r = runProgram(renderProgram(), {"--text", "-o", out, name}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFileBytes(dir / out).rfind("long name", 0), 0u);
}

}  // namespace
