// The terminal in any locale: bulletin-setup and bulletin-render
// --terminal write the screen's glyphs as UTF-8 unless the locale's
// character set is CP437, so an empty or POSIX LANG (a new Debian
// account's) still gives box lines on a UTF-8 terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/support.h"

namespace {

const std::string kDoubleLine = "\xe2\x95\x90";  // CDh as UTF-8

TEST(Locale, SetupDrawsItsMenuInUtf8UnlessTheLocaleIsCp437) {
  TempDir dir;
  writeFileBytes(dir / "top10.cfg", "a\\\r\n\r\n\r\n\r\n");
  writeFileBytes(dir / "install.ans", "\xC9\xCD\xCD\xBB\r\n");
  struct Case {
    const char* lang;
    bool utf8;
  } cases[] = {{"LANG=", true}, {"LANG=C", true}, {"LANG=POSIX", true}, {"LANG=C.UTF-8", true},
               {"LANG=en_US.IBM437", false}};
  for (const Case& c : cases) {
    // In a pseudo-terminal of 80 x 25; the key 5 saves and ends.
    Launch l{"/usr/bin/script", {"-qfec", "stty cols 80 rows 25; exec \"$SETUP\"", "/dev/null"}, dir.path, "5"};
    l.environment = {c.lang, "LC_ALL", "LC_CTYPE", "TERM=xterm", "SETUP=" + setupProgram()};
    RunResult r = run(l);
    EXPECT_EQ(r.status, 0) << c.lang << r.err;
    EXPECT_EQ(r.out.find(kDoubleLine) != std::string::npos, c.utf8) << c.lang;
    EXPECT_EQ(r.out.find("\xCD\xCD") != std::string::npos, !c.utf8) << c.lang;
  }
}

}  // namespace
